/*
 * Runs distribution_of() over a table of samples, from empty to twenty values, and compares its
 * four figures exactly.
 */
#include "view/file_summary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Percentiles by nearest rank: the value at rank ceil(p * n), in order.
TEST(DistributionOf, NearestRank) {
  std::vector<double> twenty;
  // Descending, so the ranks come out right only if the values get ordered: median at rank 10, p95
  // at rank 19.
  for (int v = 20; v >= 1; --v) twenty.push_back(v);
  const struct {
    std::vector<double> values;
    Distribution expected;
  } rows[] = {
      {{}, {0, 0, 0, 0}},
      {{5}, {5, 5, 5, 5}},
      {{4, 1, 3, 2}, {2.5, 2, 4, 4}},
      {{7, 7, 1}, {5, 7, 7, 7}},
      {twenty, {10.5, 10, 19, 20}},
  };
  for (const auto& row : rows) {
    // A copy, as the rows are const and the call reorders its argument.
    std::vector<double> values = row.values;
    const Distribution d = distribution_of(&values);
    EXPECT_EQ(d.mean, row.expected.mean) << row.values.size();
    EXPECT_EQ(d.median, row.expected.median) << row.values.size();
    EXPECT_EQ(d.p95, row.expected.p95) << row.values.size();
    EXPECT_EQ(d.max, row.expected.max) << row.values.size();
  }
}

}  // namespace
