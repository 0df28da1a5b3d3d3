/*
 * Checks tick labels row by row against the exact text expected, covering plain decimals, a common
 * factor, powers of ten and the 17-digit fallback, then where a factor lands in an axis label.
 */
#include "study/tick_text.h"

#include <gtest/gtest.h>

#include <cmath>

// Row 1 has its largest tick at 1e6, so all are divided by that and 0.25 forces two decimals on
// every label. Row 3 has 0.004 as its largest magnitude, hence e = -3 and -0.004 becomes -4. Row 7
// can never be told apart and reaches the fallback. Row 9 differs only in the sixteenth decimal,
// the last that is tried.
TEST(TickText, OneNotationPerAxis) {
  const struct {
    std::vector<double> ticks;
    bool log;
    std::vector<std::string> labels;
    std::string factor;
  } kRows[] = {
      {{0, 0.2, 0.4, 0.6}, false, {"0.0", "0.2", "0.4", "0.6"}, ""},  // 0
      {{0, 250000, 500000, 750000, 1e6},
       false,
       {"0.00", "0.25", "0.50", "0.75", "1.00"},
       "×10⁶"},                                                           // 1
      {{0, 2500, 5000, 7500}, false, {"0", "2500", "5000", "7500"}, ""},  // 2
      {{-0.004, -0.002, 0, 0.002},
       false,
       {"-4", "-2", "0", "2"},
       "×10⁻³"},  // 3
      {{1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12},
       true,
       {"10⁻⁹", "10⁻⁶", "10⁻³", "10⁰", "10³", "10⁶", "10⁹", "10¹²"},
       ""},                                                        // 4
      {{1, 2, 5, 10, 20}, true, {"1", "2", "5", "10", "20"}, ""},  // 5
      {{2e5, 5e5, 1e6}, true, {"2×10⁵", "5×10⁵", "10⁶"}, ""},      // 6
      {{5, 5}, false, {"5", "5"}, ""},  // 7: alike, as given
      {{-0.5, 0, 0.5},
       false,
       {"-0.5", "0.0", "0.5"},
       ""},  // 8: zero as its neighbours
      {{1, std::nextafter(1.0, 2.0)},
       false,
       {"1.0000000000000000", "1.0000000000000002"},
       ""},  // 9
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const TickText text = tick_text(kRows[r].ticks, kRows[r].log);
    EXPECT_EQ(text.labels, kRows[r].labels) << "row " << r;
    EXPECT_EQ(text.factor, kRows[r].factor) << "row " << r;
  }
}

TEST(TickText, TheFactorGoesWithTheUnit) {
  EXPECT_EQ(label_with_factor("first meeting (time units)", "×10³"),
            "first meeting (×10³ time units)");
  EXPECT_EQ(label_with_factor("energy", "×10³"), "energy (×10³)");
  EXPECT_EQ(label_with_factor("energy", ""), "energy");
}
