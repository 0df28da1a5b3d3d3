/*
 * Checks wrap_text against whole expected results, from empty text to words wider than a line.
 */
#include "common/text_wrap.h"

#include <gtest/gtest.h>

TEST(WrapText, BreaksAtBlanksAndKeepsEveryCharacter) {
  const struct {
    const char* text;
    size_t columns;
    // At 9 columns "one two" takes 7 and "three" would make it 13, so it moves down.
    std::vector<std::string> lines;
  } kRows[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"exactly nine", 12, {"exactly nine"}},
      {"abcdefghij klm", 4, {"abcd", "efgh", "ij", "klm"}},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC x",
       2,
       {"\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC", "x"}},
      {"a  b", 10, {"a b"}},  // a run of blanks is one
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(wrap_text(row.text, row.columns), row.lines)
        << row.text << " / " << row.columns;
  }
}
