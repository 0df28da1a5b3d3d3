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

}  // namespace
