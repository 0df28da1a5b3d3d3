// A set of generator seeds for planning a sweep: a flat table sized once
// for the most seeds it will hold, with open addressing and linear probing.
#ifndef SCENARIOS_RUN_SEED_SET_H_
#define SCENARIOS_RUN_SEED_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

class SeedSet {
 public:
  // An empty set with room for `most` seeds. Throws std::bad_alloc.
  // REQUIRES: most <= 2^30.
  explicit SeedSet(size_t most);

  // Adds `seed`, any int32 value. Returns false when it was already there.
  // REQUIRES: fewer than `most` seeds were added before.
  bool insert(int32_t seed);

  // Starts to load where `seed` would go, for an insert of it soon after.
  void prefetch(int32_t seed) const {
    __builtin_prefetch(&slots_[first_slot(seed)]);
  }

 private:
  // The mark of an empty slot; the seed of that value is kept aside.
  static constexpr int32_t kEmpty = 0;

  // Returns the slot where the look-up of `seed` starts: Fibonacci hashing,
  // the top bits of its product.
  size_t first_slot(int32_t seed) const {
    return static_cast<uint32_t>(seed) * uint64_t{0x9E3779B97F4A7C15} >> shift_;
  }

  std::vector<int32_t> slots_;  // a power of two, at most half of them full
  int shift_ = 0;               // 64 minus the slots' bits
  bool holds_empty_ = false;    // whether kEmpty itself was added
};

#endif  // SCENARIOS_RUN_SEED_SET_H_
