// The scenario document's layout in memory, said once for the unit that
// builds the tree, the allocator under it and the model that sizes it: the
// members and their places, the pool's chunks and the slabs they lie in.
// Each figure is rapidjson 1.1.0's, which the build requires.
#ifndef SCENARIOS_GENERATOR_DOCUMENT_LAYOUT_H_
#define SCENARIOS_GENERATOR_DOCUMENT_LAYOUT_H_

#include <cstddef>

#include "rapidjson/rapidjson.h"

static_assert(RAPIDJSON_MAJOR_VERSION == 1 && RAPIDJSON_MINOR_VERSION == 1 &&
                  RAPIDJSON_PATCH_VERSION == 0,
              "the document's layout is that of rapidjson 1.1.0");

// The root object's members, in order; AddMember gives an object room for
// kFirstMemberRoom of them at its first member.
constexpr const char* kRootMembers[] = {"seed",     "bitrate",   "latency",
                                        "extended", "hint_size", "nodes"};
constexpr size_t kFirstMemberRoom = 16;

// A node object's members, in order, built to exactly their number; the two
// schedule arrays are the last two.
constexpr const char* kNodeMembers[] = {
    "use_hint",  "power_off", "power_on", "power_rx",     "power_tx",
    "is_sender", "data_size", "wake_ts",  "wake_duration"};
constexpr size_t kNodeMemberCount =
    sizeof kNodeMembers / sizeof kNodeMembers[0];
constexpr size_t kWakeTsMember = 7;
constexpr size_t kWakeDurationMember = 8;

// A string of at most this many bytes lies inside its value; a longer one
// takes its bytes and a NUL from the pool.
constexpr size_t kInlineStringBytes = 13;

// The pool's chunks: this many bytes of room each (more for a larger
// request), behind a header of kPoolChunkHeader bytes.
constexpr size_t kPoolChunkCapacity = 64 * 1024;
constexpr size_t kPoolChunkHeader = 24;

// The slabs under the pool double from the first size up to the largest.
constexpr size_t kFirstSlabBytes = size_t{256} << 10;
constexpr size_t kLargestSlabBytes = size_t{64} << 20;

#endif  // SCENARIOS_GENERATOR_DOCUMENT_LAYOUT_H_
