/*
 * Checks the grouping on both sides of the first comma, with leading groups of one to three
 * digits, and at the largest 64-bit value.
 */
#include "common/digit_groups.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupDigits, CommasBetweenThousands) {
  const struct {
    uint64_t value;
    const char* text;
  } rows[] = {{0, "0"},
              {999, "999"},
              {1000, "1,000"},
              {20000, "20,000"},
              {1234567, "1,234,567"},
              {UINT64_MAX, "18,446,744,073,709,551,615"}};
  for (const auto& row : rows) {
    EXPECT_EQ(group_digits(row.value), row.text) << row.text;
  }
}

}  // namespace
