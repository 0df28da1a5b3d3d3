#include "run/seed_derivation.h"

#include <gtest/gtest.h>

#include <unordered_set>

// Figures worked out by an independent implementation of the documented
// hash (FNV-1a 64, SplitMix64's finalizer, modulo 2^31 - 2, plus 2).
TEST(DeriveSeed, FollowsTheDocumentedHash) {
  const struct {
    const char* point;
    int32_t grid_seed;
    uint32_t attempt;
    int32_t seed;
  } kRows[] = {
      {"simtime=25\n", 1, 0, 1688028795},
      {"simtime=25\n", 1, 1, 1758976791},
      {"", -7, 0, 662157512},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(derive_seed(row.point, row.grid_seed, row.attempt), row.seed)
        << row.point << " " << row.grid_seed << " " << row.attempt;
  }
}

TEST(DeriveSeed, StaysWithinTwoAndTheLargestSeed) {
  std::unordered_set<int32_t> seen;
  for (int32_t grid_seed = -1000; grid_seed < 1000; ++grid_seed) {
    const int32_t seed = derive_seed("n_nodes=10\n", grid_seed, 0);
    EXPECT_GE(seed, 2);
    seen.insert(seed);
  }
  EXPECT_EQ(seen.size(), 2000u);  // no collision among these
}
