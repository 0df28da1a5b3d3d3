/*
 * Checks utf8_decode and is_utf8 on one table of single characters, then decodes from the middle
 * of a longer text. The valid rows include the last code point, U+10FFFF, and the invalid ones the
 * first value past it.
 */
#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Decode, ValidAndInvalidCharacters) {
  const struct {
    std::string text;
    size_t length;
    char32_t code_point;
  } rows[] = {
      {"a", 1, U'a'},
      {"\x7f", 1, 0x7F},
      {std::string("\0", 1), 1, 0},
      {"\xc3\xa9", 2, 0xE9},
      {"\xe2\x82\xac", 3, 0x20AC},
      {"\xef\xbf\xbf", 3, 0xFFFF},
      {"\xf0\x9f\x93\xa1", 4, 0x1F4E1},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"\xff", 0, 0},
      {"\x80", 0, 0},
      {"\xc3", 0, 0},
      {"\xc0\xaf", 0, 0},          // overlong
      {"\xe0\x80\xaf", 0, 0},      // overlong
      {"\xed\xa0\x80", 0, 0},      // surrogate
      {"\xed\xb0\x80", 0, 0},      // surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xe2\x82", 0, 0},          // cut short by the end
      {"\xe2\x82"
       "a",
       0, 0},  // cut short by another character
  };
  for (const auto& row : rows) {
    char32_t code_point = 0;
    EXPECT_EQ(utf8_decode(row.text, 0, &code_point), row.length) << row.text;
    // The code point is compared only on success; invalid rows hold a 0 that is not checked.
    if (row.length > 0) {
      EXPECT_EQ(code_point, row.code_point) << row.text;
    }
    // Each row is at most one character, so the text is valid exactly when the decoded length
    // covers it.
    EXPECT_EQ(is_utf8(row.text), row.length == row.text.size()) << row.text;
  }
  // Within a longer text, from a given place.
  char32_t code_point = 0;
  EXPECT_EQ(utf8_decode("ab\xc3\xa9", 2, &code_point), 2u);
  EXPECT_EQ(code_point, 0xE9u);
}

}  // namespace
