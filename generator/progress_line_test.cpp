/*
 * Checks that fit_to_width leaves the last column free, by a table of texts, widths and expected
 * cuts.
 */
#include "generator/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FitToWidth, ALineThatNeverWraps) {
  // A width of 0 means unknown and cuts nothing. A text of 3 fits in 4 columns but loses a
  // character in 3.
  const struct {
    const char* text;
    unsigned columns;
    const char* fitted;
  } rows[] = {
      {"scenarios: rendering the text", 0, "scenarios: rendering the text"},
      {"scenarios: rendering the text", 80, "scenarios: rendering the text"},
      {"scenarios: rendering the text", 24, "scenarios: rendering th"},
      {"abc", 4, "abc"},
      {"abc", 3, "ab"},
      {"abc", 1, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fit_to_width(row.text, row.columns), row.fitted) << row.columns;
  }
}

}  // namespace
