#include "generator/random_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The next `count` draws of the C library's rand() after srand(seed).
std::vector<int32_t> c_library_draws(unsigned seed, size_t count) {
  std::srand(seed);
  std::vector<int32_t> draws(count);
  for (int32_t& draw : draws) draw = std::rand();
  return draws;
}

// Enough draws to go round the 31-word state hundreds of times.
constexpr size_t kDraws = 10000;

}  // namespace

TEST(RandomSource, DrawsTheCLibrarySequenceOfItsSeed) {
  // Seed 0 is taken as 1 by glibc; the seed is unsigned, so 2^32 - 1 is -1
  // of the program's signed seed, 2^31 its lowest.
  const unsigned kSeeds[] = {0u,          1u,          2u,         2147483647u,
                             2147483648u, 4294967295u, 12345u,     2654435769u,
                             3141592653u, 271828182u,  4294967291u};
  for (unsigned seed : kSeeds) {
    const std::vector<int32_t> expected = c_library_draws(seed, kDraws);
    RandomSource source(seed);
    size_t differ = 0;
    for (size_t i = 0; i < kDraws; ++i) differ += source.next() != expected[i];
    EXPECT_EQ(differ, 0u) << "seed " << seed;
  }
}

TEST(RandomSource, SourcesDrawApartFromEachOtherAndFromRand) {
  const std::vector<int32_t> a = c_library_draws(5, 100);
  const std::vector<int32_t> b = c_library_draws(6, 100);
  const std::vector<int32_t> c = c_library_draws(99, 2);
  std::srand(99);
  RandomSource first(5), second(6);
  for (size_t i = 0; i < 100; ++i) {
    ASSERT_EQ(first.next(), a[i]) << i;
    ASSERT_EQ(second.next(), b[i]) << i;
  }
  // Neither moved rand()'s own sequence; the shared source draws from it.
  RandomSource shared = RandomSource::c_library();
  EXPECT_EQ(shared.next(), c[0]);
  EXPECT_EQ(shared.next(), c[1]);
}
