#include "common/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
      {"a\xff"
       "b",
       3},              // a byte that is not UTF-8
      {"\xe6\x97", 2},  // a character cut short
  };
  for (const auto& row : rows) {
    EXPECT_EQ(display_width(row.text), row.width) << row.text;
  }
}

}  // namespace
