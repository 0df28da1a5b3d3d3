#include "display_text.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeControlBytes, KeepsTextOnOneLine) {
  const struct {
    std::string text;
    const char* shown;
  } rows[] = {
      {"on0", "on0"},
      {"on\n0", "on\\x0A0"},
      {"\x1b[2J", "\\x1B[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\t\r", "\\x7F\\x09\\x0D"},
      {"caf\xc3\xa9 / ~", "caf\xc3\xa9 / ~"},  // UTF-8 passes unchanged
  };
  for (const auto& row : rows) {
    EXPECT_EQ(escape_control_bytes(row.text), row.shown) << row.shown;
  }
}

TEST(DisplayWidth, CountsColumnsNotBytes) {
  const struct {
    std::string text;
    size_t width;
  } rows[] = {
      {"", 0},
      {"on0", 3},
      {"caf\xc3\xa9", 4},               // a two-byte letter
      {"e\xcc\x81", 1},                 // e and a combining accent
      {"\xe6\x97\xa5\xe6\x9c\xac", 4},  // two wide characters
      {"a\xff" "b", 3},                    // a byte that is not UTF-8
      {"\xe6\x97", 2},                  // a character cut short
  };
  for (const auto& row : rows) {
    EXPECT_EQ(display_width(row.text), row.width) << row.text;
  }
}

}  // namespace
