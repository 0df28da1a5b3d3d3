#include "common/stable_hash.h"

#include <gtest/gtest.h>

#include <string>

// The published test vectors of 64-bit FNV-1a.
TEST(Fnv1a, GivesThePublishedHashes) {
  const struct {
    std::string bytes;
    uint64_t hash;
  } kRows[] = {
      {"", 0xcbf29ce484222325ULL},
      {"a", 0xaf63dc4c8601ec8cULL},
      {"foobar", 0x85944171f73967e8ULL},
      {std::string(1, '\0'), 0xaf63bd4c8601b7dfULL},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE("'" + row.bytes + "'");
    EXPECT_EQ(fnv1a(row.bytes), row.hash);
  }
  // Continued over pieces, the hash of their joining.
  EXPECT_EQ(fnv1a("bar", fnv1a("foo")), fnv1a("foobar"));
  EXPECT_EQ(fnv1a("", fnv1a("a")), fnv1a("a"));
}

// SplitMix64 by its definition: the state advances by the golden gamma and
// each output is the mix of the state; from seed 0 its published first
// outputs.
TEST(Splitmix64Mix, GivesSplitMix64sPublishedOutputs) {
  const uint64_t kOutputs[] = {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL,
                               0x06c45d188009454fULL};
  uint64_t state = 0;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("output " + std::to_string(i));
    state += 0x9e3779b97f4a7c15ULL;
    EXPECT_EQ(splitmix64_mix(state), kOutputs[i]);
  }
  EXPECT_EQ(splitmix64_mix(0), 0u);
}
