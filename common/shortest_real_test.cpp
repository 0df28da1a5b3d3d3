#include "common/shortest_real.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ShortestReal, ReadsBackTheSameDouble) {
  const double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } rows[] = {{12, "12"},
              {0.4, "0.4"},
              {0.40001336060563086, "0.40001336060563086"},
              {1.0 / 3, "0.3333333333333333"},
              {1e21, "1e+21"},
              {397630, "397630"},
              {1e16, "10000000000000000"},
              {1.5e-7, "1.5e-07"},
              {0.00002, "0.00002"},
              {-0.0, "-0"},
              // 2^-24: 16 digits read back, though the 16 nearest do not
              // (the gap below a power of two is half the one above).
              {5.9604644775390625e-08, "5.960464477539063e-08"},
              {5e-324, "5e-324"},
              // The ends of the range written without an exponent; in it a
              // whole number keeps all its digits, though fewer read back.
              {1e-5, "0.00001"},
              {9.5e-6, "9.5e-06"},
              {99999999999999984.0, "99999999999999984"},
              {1e17, "1e+17"},
              {kInf, "inf"},
              {-kInf, "-inf"},
              {std::numeric_limits<double>::quiet_NaN(), "nan"}};
  for (const auto& row : rows) {
    EXPECT_EQ(shortest_real(row.value), row.text) << row.text;
  }
}

}  // namespace
