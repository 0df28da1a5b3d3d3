#include "generator/document_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "generator/document_memory.h"
#include "generator/scenario_document.h"
#include "generator/scenario_parameters.h"

namespace {

// A base allocator for the pool that records the sizes asked of it.
struct RecordingAllocator {
  static const bool kNeedFree = true;
  static std::vector<size_t>* sizes;
  void* Malloc(size_t size) {
    sizes->push_back(size);
    return std::malloc(size);
  }
  void* Realloc(void* original, size_t, size_t size) {
    return std::realloc(original, size);
  }
  static void Free(void* pointer) { std::free(pointer); }
};
std::vector<size_t>* RecordingAllocator::sizes = nullptr;

// The pool takes chunks of its capacity behind a header of the size the
// layout says, and a first member gives an object the room it says.
TEST(DocumentLayout, ThePoolsChunksAndAnObjectsFirstRoom) {
  std::vector<size_t> sizes;
  RecordingAllocator::sizes = &sizes;
  {
    using Pool = rapidjson::MemoryPoolAllocator<RecordingAllocator>;
    using Value = rapidjson::GenericValue<rapidjson::UTF8<>, Pool>;
    rapidjson::GenericDocument<rapidjson::UTF8<>, Pool> document;
    document.SetObject();
    document.AddMember("a", 1, document.GetAllocator());
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], kPoolChunkHeader + kPoolChunkCapacity);
    EXPECT_EQ(document.GetAllocator().Size(),
              kFirstMemberRoom * 2 * sizeof(Value));
    // A longer string than the value holds takes its bytes and a NUL.
    const size_t before = document.GetAllocator().Size();
    Value inline_string(std::string(kInlineStringBytes, 'x').c_str(),
                        document.GetAllocator());
    EXPECT_EQ(document.GetAllocator().Size(), before);
    Value pooled(std::string(kInlineStringBytes + 1, 'x').c_str(),
                 document.GetAllocator());
    // (the pool hands out multiples of 8 bytes)
    EXPECT_EQ(document.GetAllocator().Size(),
              before + ((kInlineStringBytes + 2 + 7) & ~size_t{7}));
  }
  RecordingAllocator::sizes = nullptr;
}

// A node of the built document has its members in the layout's order.
TEST(DocumentLayout, NodeMembersInOrder) {
  ScenarioParameters p;
  p.n_nodes = 1;
  const ScenarioDocument document = build_scenario_document(p);
  std::vector<std::string> root;
  for (auto m = document.MemberBegin(); m != document.MemberEnd(); ++m) {
    root.push_back(m->name.GetString());
  }
  EXPECT_EQ(root, std::vector<std::string>(std::begin(kRootMembers),
                                           std::end(kRootMembers)));
  const ScenarioValue& node = document["nodes"]["on0"];
  ASSERT_EQ(node.MemberCount(), kNodeMemberCount);
  for (size_t i = 0; i < kNodeMemberCount; ++i) {
    EXPECT_STREQ(node.MemberBegin()[i].name.GetString(), kNodeMembers[i]);
  }
  EXPECT_STREQ(kNodeMembers[kWakeTsMember], "wake_ts");
  EXPECT_STREQ(kNodeMembers[kWakeDurationMember], "wake_duration");
}

}  // namespace
