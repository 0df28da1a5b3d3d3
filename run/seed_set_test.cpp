#include "run/seed_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_set>

TEST(SeedSet, HoldsEveryValueOnceTheEmptyMarkAmongThem) {
  // Each row adds its seeds in turn: whether each was new.
  const struct {
    std::vector<int32_t> seeds;
    std::vector<bool> added;
  } kRows[] = {
      {{0, 0, 1, 0}, {true, false, true, false}},
      {{INT32_MIN, INT32_MAX, -1, INT32_MIN, 0, -1},
       {true, true, true, false, true, false}},
      {{5, 6, 5, 7, 6}, {true, true, false, true, false}},
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    SeedSet set(kRows[r].seeds.size());
    for (size_t i = 0; i < kRows[r].seeds.size(); ++i) {
      EXPECT_EQ(set.insert(kRows[r].seeds[i]), kRows[r].added[i])
          << "row " << r << ", seed " << i;
    }
  }
}

TEST(SeedSet, AgreesWithAHashSetWhenFull) {
  // Filled up to the most it was made for, from values that come again
  // often (few distinct) and that share their low or their high bits.
  const size_t kMost = 5000;
  std::mt19937 random(7);
  const struct {
    uint32_t mask;
    int shift;
  } kRows[] = {{0xFFFFFFFF, 0}, {0x3FF, 0}, {0xFFF, 20}, {0x7FF, 11}};
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    SeedSet set(kMost);
    std::unordered_set<int32_t> reference;
    for (size_t tries = 0; tries < 4 * kMost && reference.size() < kMost;
         ++tries) {
      const int32_t seed =
          static_cast<int32_t>((random() & kRows[r].mask) << kRows[r].shift);
      const bool expected = reference.insert(seed).second;
      ASSERT_EQ(set.insert(seed), expected) << "row " << r << ": " << seed;
    }
  }
}
