/*
 * Checks the bins in three steps: how intervals are split over them, how the sums become bytes,
 * and how many bins a row may have. The interval tests share one layout of four bins, and each
 * case starts from zeroed bins, so no case sees the time of another. The last test also adds up
 * many rows to show that their bins stay within the budget together.
 */
#include "view/occupancy_bins.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Four bins of width 2 from 10: [10,12) [12,14) [14,16) [16,18).
constexpr double kFrom = 10, kWidth = 2;

// Starts outside the span are clamped to an end bin. [0,30) computes bin -5 and begins at bin 0;
// [18,19) computes bin 4 and begins at bin 3, where its overlap is [18,18) and adds nothing.
TEST(OccupancyBins, AddsEachIntervalsTimeToTheBinsItSpans) {
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> intervals;
    std::vector<double> expected;
  } rows[] = {
      {"inside one bin", {{11, 11.5}}, {0.5, 0, 0, 0}},
      // 1 of the first bin, all of the second, 1 of the third.
      {"across three bins", {{11, 15}}, {1, 2, 1, 0}},
      {"edge to edge of one bin", {{12, 14}}, {0, 2, 0, 0}},
      {"two in one bin add up", {{12, 12.5}, {13, 14}}, {0, 1.5, 0, 0}},
      {"over the whole span and beyond it", {{0, 30}}, {2, 2, 2, 2}},
      {"from before the span", {{8, 11}}, {1, 0, 0, 0}},
      {"on past the span", {{17, 30}}, {0, 0, 0, 1}},
      {"before the span", {{5, 9}}, {0, 0, 0, 0}},
      {"ending where the span starts", {{8, 10}}, {0, 0, 0, 0}},
      {"starting where the span ends", {{18, 19}}, {0, 0, 0, 0}},
      {"after the span", {{20, 25}}, {0, 0, 0, 0}},
      {"empty", {{13, 13}}, {0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> bins(4);
    for (const auto& [begin, end] : row.intervals) {
      add_to_bins(begin, end, kFrom, kWidth, &bins);
    }
    ASSERT_EQ(bins.size(), row.expected.size());
    for (size_t b = 0; b < bins.size(); ++b) {
      EXPECT_DOUBLE_EQ(bins[b], row.expected[b]) << "bin " << b;
    }
  }
}

// The interval [11,15) would reach three bins at width 2, so zeros here come from the width alone.
TEST(OccupancyBins, AddsNothingWithoutAWidth) {
  for (double width : {0.0, -2.0}) {
    SCOPED_TRACE(width);
    std::vector<double> bins(4);
    add_to_bins(11, 15, kFrom, width, &bins);
    EXPECT_EQ(bins, std::vector<double>(4));
  }
}

TEST(OccupancyBins, EncodesSharesIn16BitsLittleEndian) {
  const struct {
    const char* name;
    double covered;  // of a bin of width 2
    double width;
    // Values holding a zero byte are built with an explicit length, because a plain literal would
    // end at that byte.
    std::string expected;
  } rows[] = {
      {"full", 2, 2, "\xFF\xFF"},
      {"more than full", 3, 2, "\xFF\xFF"},
      {"empty", 0, 2, std::string(2, '\0')},
      // 0.5 * 65535 = 32767.5, rounded away from 0: 0x8000.
      {"half", 1, 2, std::string("\x00\x80", 2)},
      // 0.25 * 65535 = 16383.75: 0x4000.
      {"a quarter", 0.5, 2, std::string("\x00\x40", 2)},
      // 0.99995 * 65535 = 65531.72: 0xFFFC, its low byte first.
      {"all but a sliver", 1.9999, 2, "\xFC\xFF"},
      // 5e-7 * 65535 = 0.03: nothing.
      {"a sliver", 1e-6, 2, std::string(2, '\0')},
      {"no width", 1, 0, std::string(2, '\0')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out = "x";  // appended to, not replaced
    append_bins({row.covered}, row.width, &out);
    EXPECT_EQ(out, "x" + row.expected);
  }
}

// A row's bins: the least of its wake-ups, its equal share of the budget
// and the most a row holds.
TEST(OccupancyBins, SharesTheBudgetByCountNeverPastAWakeUpABin) {
  const struct {
    const char* name;
    uint64_t wakeups, nodes, budget;
    size_t most, expected;
  } rows[] = {
      {"few wake-ups", 100, 10, 1000000, 4096, 100},
      {"many wake-ups, budget to spare", 100000, 10, 1000000, 4096, 4096},
      {"the share is the least", 100000, 1000, 1000000, 4096, 1000},
      {"a share rounds down", 100000, 3, 1000, 4096, 333},
      {"no wake-ups", 0, 10, 1000000, 4096, 0},
      {"a budget below one a row", 50, 100, 99, 4096, 0},
      {"no rows", 50, 0, 1000, 4096, 0},
      {"a share of exactly the wake-ups", 250, 100000, 25000000, 4096, 250},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row_bins(row.wakeups, row.nodes, row.budget, row.most),
              row.expected)
        << row.name;
  }
  // However the wake-ups are spread, the rows together within the budget
  // and none past its wake-ups.
  const uint64_t budget = 25000000;
  // The shares run from ample to nothing: for 1 and 7 nodes the cap of 4096 is the limit, 30000
  // nodes get at most 833 bins each, 100000 get 250, and 30000000 get 0.
  for (uint64_t nodes : {1, 7, 30000, 100000, 30000000}) {
    uint64_t total = 0;
    for (uint64_t k = 0; k < nodes && k < 2000; ++k) {
      // 7919 and 9000 have no common factor, so the wake-up counts tried are all different and lie
      // between 0 and 8999.
      const uint64_t wakeups = (k * 7919) % 9000;
      const size_t bins = row_bins(wakeups, nodes, budget, 4096);
      EXPECT_LE(bins, wakeups) << nodes << " nodes, row " << k;
      total += bins;
    }
    const uint64_t rows_seen = nodes < 2000 ? nodes : 2000;
    // At most 2000 rows are summed, and the sum is scaled up to all nodes. For 100000 nodes that
    // is at most 2000 * 250 * 50 = 25000000, exactly the budget.
    EXPECT_LE(total * (nodes / rows_seen), budget) << nodes << " nodes";
  }
}

}  // namespace
