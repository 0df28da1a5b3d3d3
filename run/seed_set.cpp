#include "run/seed_set.h"

SeedSet::SeedSet(size_t most) {
  // For most = 5000 the loop stops at 14 bits: 16384 slots.
  int bits = 4;
  while ((size_t{1} << bits) < 2 * most) ++bits;
  slots_.assign(size_t{1} << bits, kEmpty);
  shift_ = 64 - bits;
}

bool SeedSet::insert(int32_t seed) {
  if (seed == kEmpty) {
    const bool added = !holds_empty_;
    holds_empty_ = true;
    return added;
  }
  const size_t mask = slots_.size() - 1;
  // Ends at the seed or an empty slot; half the slots at least stay empty.
  for (size_t slot = first_slot(seed);; slot = (slot + 1) & mask) {
    if (slots_[slot] == seed) return false;
    if (slots_[slot] == kEmpty) {
      slots_[slot] = seed;
      return true;
    }
  }
}
