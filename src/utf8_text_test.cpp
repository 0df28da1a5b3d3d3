/*
 * Runs the character length over a table of valid characters of one to four bytes and of malformed
 * ones that must give 0, such as a stray continuation byte or a lead byte without its followers.
 */
#include "utf8_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8CharacterLength, ValidAndInvalidCharacters) {
  const struct {
    const char* text;
    size_t length;
  } rows[] = {
      {"a", 1},
      {"\x7f", 1},
      {"\xc3\xa9", 2},
      {"\xe2\x82\xac", 3},
      {"\xf0\x9f\x93\xa1", 4},
      {"\xff", 0},
      {"\x80", 0},
      {"\xc3", 0},
      {"\xc0\xaf", 0},          // overlong
      {"\xe0\x80\xaf", 0},      // overlong
      {"\xed\xa0\x80", 0},      // surrogate
      {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xe2\x82", 0},          // cut short
  };
  for (const auto& row : rows) {
    EXPECT_EQ(utf8_character_length(row.text), row.length) << row.length;
  }
}

}  // namespace
