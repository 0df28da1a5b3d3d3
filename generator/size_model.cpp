#include "generator/size_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generator/document_layout.h"
#include "generator/document_memory.h"
#include "generator/json_text.h"
#include "generator/scenario_document.h"
#include "generator/wake_schedule.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// The model follows the tree's layout (document_layout.h: the nodes
// object's members first, then node after node its members and its two
// schedule arrays, all of their exact size, in the pool's chunks on slabs
// that double) and the text's shape (json_text.cpp: four blanks of indent a
// level, a line an entry, whole reals as digits and ".0"). Whoever changes
// the text's shape changes the model with it.

constexpr uint64_t kMember = 2 * sizeof(ScenarioValue);  // name and value
constexpr uint64_t kChunkCapacity = kPoolChunkCapacity;
constexpr uint64_t kChunkHeader = kPoolChunkHeader;
constexpr uint64_t kFirstSlab = kFirstSlabBytes;
constexpr uint64_t kLargestSlab = kLargestSlabBytes;
constexpr uint64_t kPage = 4096;
// What a slab's mapping may cost beyond its pages, and the run's own small
// allocations (stdio, the document's stack, the slab list): a bound.
constexpr double kBlockOverhead = 2 * kPage;
constexpr double kRunSlack = 0.5 * kMiB;
// Simulated node by node up to this many nodes, in a few milliseconds; past
// it, by their average.
constexpr uint64_t kSimulatedNodes = uint64_t{1} << 21;

uint64_t align8(uint64_t size) { return (size + 7) & ~uint64_t{7}; }
uint64_t round_to_page(uint64_t size) {
  return (size + kPage - 1) & ~(kPage - 1);
}

// The pool and the slabs under it, as allocations go, without memory.
class PoolModel {
 public:
  // An allocation from the pool.
  void malloc(uint64_t size) {
    size = align8(size);
    if (!has_chunk_ || used_ + size > capacity_) {
      add_chunk(std::max(kChunkCapacity, size));
    }
    used_ += size;
  }
  // Bytes of the slabs taken so far, as mapped memory.
  double slab_bytes() const { return slab_bytes_; }
  uint64_t requested() const { return requested_; }
  uint64_t largest_request() const { return largest_; }

  // Pours `bytes` more of chunk requests of at most `largest` bytes each into
  // slabs, each slab losing at most one request's worth at its end.
  void pour(double bytes, uint64_t largest) {
    bytes -= static_cast<double>(slab_left_);  // the current slab's rest first
    slab_left_ = 0;
    // Slabs that still double, then as many of the largest as it takes.
    while (bytes > 0 && next_slab_ < kLargestSlab) {
      const uint64_t slab = std::max(next_slab_, largest);
      take_slab(slab);
      bytes -= std::max(static_cast<double>(slab - std::min(slab, largest)),
                        static_cast<double>(largest));
    }
    if (bytes > 0) {
      const uint64_t slab = std::max(kLargestSlab, largest);
      const double each =
          std::max(static_cast<double>(slab - std::min(slab, largest)),
                   static_cast<double>(largest));
      const double slabs = std::ceil(bytes / each);
      slab_bytes_ +=
          slabs * (static_cast<double>(round_to_page(slab)) + kBlockOverhead);
    }
  }

 private:
  void add_chunk(uint64_t capacity) {
    has_chunk_ = true;
    capacity_ = capacity;
    used_ = 0;
    uint64_t request = (kChunkHeader + capacity + 15) & ~uint64_t{15};
    requested_ += request;
    largest_ = std::max(largest_, request);
    if (request > slab_left_) take_slab(std::max(request, next_slab_));
    slab_left_ -= request;
  }
  void take_slab(uint64_t size) {
    slab_bytes_ += static_cast<double>(round_to_page(size)) + kBlockOverhead;
    slab_left_ = size;
    if (next_slab_ < kLargestSlab) next_slab_ *= 2;
  }

  bool has_chunk_ = false;
  uint64_t capacity_ = 0;
  uint64_t used_ = 0;
  uint64_t slab_left_ = 0;
  uint64_t next_slab_ = kFirstSlab;
  double slab_bytes_ = 0;
  uint64_t requested_ = 0;
  uint64_t largest_ = 0;
};

// Returns the mapped bytes of the tree of `nodes` nodes with `periods`
// periods each, and of the bitrate's copy of `bitrate` bytes.
double tree_bytes(uint64_t nodes, uint64_t periods, uint64_t bitrate) {
  PoolModel pool;
  pool.malloc(kFirstMemberRoom * kMember);  // the root's members
  if (bitrate > kInlineStringBytes) pool.malloc(bitrate + 1);
  if (nodes > 0) pool.malloc(nodes * kMember);  // the nodes object's members
  const uint64_t array = periods * sizeof(ScenarioValue);
  auto add_node = [&] {
    pool.malloc(kNodeMemberCount * kMember);  // exactly its members
    if (array > 0) {
      pool.malloc(array);  // wake_ts
      pool.malloc(array);  // wake_duration
    }
  };
  const uint64_t simulated = std::min(nodes, kSimulatedNodes);
  uint64_t half_requested = 0;
  for (uint64_t i = 0; i < simulated; ++i) {
    if (i == simulated / 2) half_requested = pool.requested();
    add_node();
  }
  if (nodes > simulated) {
    // The rest: the average request of the second half of the simulated
    // nodes, which repeat one pattern.
    const double per_node =
        static_cast<double>(pool.requested() - half_requested) /
        static_cast<double>(simulated - simulated / 2);
    pool.pour(1.005 * per_node * static_cast<double>(nodes - simulated),
              std::min(pool.largest_request(), kLargestSlab));
  }
  return pool.slab_bytes();
}

// Returns the length of the text of the numbers 0 to n - 1 together.
double digits_of_indices(uint64_t n) {
  // 0 to 9 have one digit, 10 to 99 two, and so on.
  double total = 0;
  uint64_t low = 0;
  uint64_t high = 10;
  for (int digits = 1; low < n; ++digits) {
    const uint64_t end = std::min(n, high);
    total += static_cast<double>(end - low) * digits;
    low = end;
    high = high > UINT64_MAX / 10 ? UINT64_MAX : high * 10;
  }
  return total;
}

// Returns a seed whose text is as long as that of `seed`: the sample's size
// depends on the seed through its digits and sign alone.
int32_t seed_of_its_length(int32_t seed) {
  if (seed == 0) return 0;
  int32_t same = 1;
  for (int64_t rest = seed < 0 ? -int64_t{seed} : seed; rest >= 10;
       rest /= 10) {
    same *= 10;
  }
  return seed < 0 ? -same : same;
}

bool same_sample(const ScenarioParameters& a, const ScenarioParameters& b) {
  return a.seed == b.seed && a.wakeupevery == b.wakeupevery &&
         a.wakeupfor == b.wakeupfor && a.extended == b.extended &&
         a.hint == b.hint && a.poff == b.poff && a.pon == b.pon &&
         a.prx == b.prx && a.ptx == b.ptx && a.datasize == b.datasize &&
         a.bitrate == b.bitrate && a.hintsize == b.hintsize &&
         a.latency == b.latency;
}

// The text's sizes of `sample` (no schedule) with no node and with one,
// rendered once for a run of tasks that differ in simtime, node count or
// the seed's digits alone: a sweep plans a million of them.
// REQUIRES: sample.simtime == 0 and sample.n_nodes == 0.
void sample_sizes(ScenarioParameters sample, double* without_nodes,
                  double* one_node) {
  struct Last {
    bool known = false;
    ScenarioParameters sample;
    double without_nodes = 0, one_node = 0;
  };
  thread_local Last last;
  sample.seed = seed_of_its_length(sample.seed);
  if (!last.known || !same_sample(last.sample, sample)) {
    ScenarioText text;
    render_scenario(build_scenario_document(sample), &text);
    last.without_nodes = static_cast<double>(text.size);
    sample.n_nodes = 1;
    render_scenario(build_scenario_document(sample), &text);
    last.one_node = static_cast<double>(text.size);
    sample.n_nodes = 0;
    last.sample = sample;
    last.known = true;
  }
  *without_nodes = last.without_nodes;
  *one_node = last.one_node;
}

}  // namespace

double estimate_text_bytes(const ScenarioParameters& params, uint64_t periods) {
  // A node's part measured on a sample without schedule, then what
  // the keys, the roles and the schedules add.
  ScenarioParameters sample = params;
  sample.simtime = 0;  // no schedule, and so no draw
  sample.n_nodes = 0;
  double without_nodes = 0, one_node = 0;
  sample_sizes(sample, &without_nodes, &one_node);
  const double n = static_cast<double>(params.n_nodes);
  double text_bytes = without_nodes;
  if (params.n_nodes > 0) {
    // "nodes": {} opens into a line per node and a closing line of 5 bytes;
    // each further node adds a comma, "false" for "true" and its key's
    // digits beyond the one of "0".
    const double first_node = one_node - without_nodes - 5;
    text_bytes += 5 + n * first_node + 2 * (n - 1) +
                  (digits_of_indices(params.n_nodes) - n);
  }
  if (periods > 0) {
    // A start is below the period's start, itself below simtime, plus the
    // largest offset, and never above 2^32 - 1.
    uint64_t highest_start = 0xFFFFFFFFu;
    if (params.simtime > 0 && params.simtime < 4294967296.0) {
      const uint32_t range = offset_range(params.wakeupevery, params.wakeupfor);
      const uint64_t largest_offset =
          range == 0 ? 0 : std::min<uint64_t>(range - 1, RAND_MAX);
      highest_start = std::min<uint64_t>(
          highest_start, static_cast<uint64_t>(std::ceil(params.simtime)) - 1 +
                             largest_offset);
    }
    // "[]" opens into a line per entry, its indent, digits and ".0", the
    // commas, and a closing line: 18 bytes an entry and 12 more an array.
    const double p = static_cast<double>(periods);
    const double arrays = 2 * (18 * p + 12) +
                          p * (decimal_digits(highest_start) + 2) +
                          p * (decimal_digits(params.wakeupfor) + 2);
    text_bytes += n * arrays;
  }
  return text_bytes;
}

double estimate_scenario_bytes(const ScenarioParameters& params,
                               uint64_t periods) {
  const double text_bytes = estimate_text_bytes(params, periods);
  // One node's schedule while it is built, released before the text.
  const double schedule = 2.0 * sizeof(double) * static_cast<double>(periods);
  return tree_bytes(params.n_nodes, periods, params.bitrate.size()) +
         std::max(text_bytes, schedule) + schedule + 2 * kBlockOverhead +
         kRunSlack;
}
