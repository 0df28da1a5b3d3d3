/*
 * Checks the text escapers by tables: each row pairs a raw text with the exact bytes expected for
 * one output format, whether a message line, shell word, CSV field, JSON string or XML text. The
 * loops compare whole strings, so a change to quoting, hex case or the treatment of invalid UTF-8
 * shows as a failed row. The rows share no state and may stand in any order.
 */
#include "common/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each offending byte becomes a backslash, x and two uppercase hex digits, so the 0 after a line
// feed stays apart in \x0A0. In the last check 9 bytes grow to 21: three stay, \xff takes 4, the
// two of U+00E9 stay, and the three surrogate bytes take 4 each.
TEST(EscapeText, OneLineOfValidText) {
  const struct {
    // A std::string with an explicit length, because a plain literal would end at its first NUL.
    std::string text;
    const char* shown;
  } rows[] = {
      {"on0", "on0"},
      {"on\n0", "on\\x0A0"},
      {"\x1b[2J", "\\x1B[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\t\r", "\\x7F\\x09\\x0D"},
      {"caf\xc3\xa9 / ~", "caf\xc3\xa9 / ~"},  // UTF-8 passes unchanged
      {"250\xff"
       "kbps",
       "250\\xFFkbps"},
      {"\xed\xb0\x80", "\\xED\\xB0\\x80"},  // a surrogate is no text
      {"\xc0\xaf", "\\xC0\\xAF"},           // overlong
      {"\xe2\x82", "\\xE2\\x82"},           // cut short
      {"\xef\xbf\xbf", "\xef\xbf\xbf"},     // U+FFFF is text
  };
  for (const auto& row : rows) {
    EXPECT_EQ(escape_text(row.text), row.shown) << row.shown;
    EXPECT_EQ(quote_text(row.text), std::string("'") + row.shown + "'");
  }
  // Only what is not UTF-8, for formats that escape control bytes their way.
  EXPECT_EQ(
      escape_invalid_utf8(std::string("a\n\0\xff\xc3\xa9\xed\xb0\x80", 9)),
      std::string("a\n\0\\xFF\xc3\xa9\\xED\\xB0\\x80", 21));
}

// Three forms: bare, single-quoted, and $'...' once a control or invalid byte needs an escape. An
// inner quote closes the quoting, adds \' and reopens it (row 2). An empty text needs '' or the
// argument would vanish.
TEST(ShellWord, AShellReadsItBackAsItIs) {
  const struct {
    std::string text;
    const char* word;
  } rows[] = {
      {"/data/sweep_1.0/job.sbatch", "/data/sweep_1.0/job.sbatch"},  // 0
      {"x y.sbatch", "'x y.sbatch'"},                                // 1
      {"it's", "'it'\\''s'"},                                        // 2
      {"", "''"},                                                    // 3
      {"$HOME;`x`*", "'$HOME;`x`*'"},                                // 4
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},                              // 5
      {"a\nb'\\", "$'a\\x0Ab\\'\\\\'"},                              // 6
      {"\x1b[2J\xff", "$'\\x1B[2J\\xFF'"},                           // 7
  };
  // The index names the failing row, matching the numbers beside the table.
  for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
    EXPECT_EQ(shell_word(rows[row].text), rows[row].word) << "row " << row;
  }
}

TEST(CsvField, QuotedOnlyWhenNeeded) {
  const struct {
    const char* field;
    const char* line;
  } rows[] = {
      {"on0", "on0"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(csv_field(row.field), row.line) << row.field;
  }
}

// A control byte that became an escape no longer calls for quotes (row 5), but a comma beside it
// still does (row 7).
TEST(CsvText, LineBreaksQuotedAsTheyAreOtherControlsEscaped) {
  const struct {
    std::string text;
    const char* field;
  } rows[] = {
      {"plain", "plain"},                            // 0
      {"two\nlines", "\"two\nlines\""},              // 1
      {"cr\r\n,\"q\"", "\"cr\r\n,\"\"q\"\"\""},      // 2
      {"tab\there", "tab\there"},                    // 3
      {"\\x0A as written", "\\x0A as written"},      // 4
      {"\x1b[2J\a", "\\x1B[2J\\x07"},                // 5
      {std::string("n\0l\xff", 4), "n\\x00l\\xFF"},  // 6
      {"\x7f,\xc3\xa9", "\"\\x7F,\xc3\xa9\""},       // 7
  };
  for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
    EXPECT_EQ(csv_text(rows[row].text), rows[row].field) << "row " << row;
  }
}

// The DEL row's literals are split because c, a and f are hex digits and would join the \x7f
// escape.
TEST(AppendJsonString, EscapesAsTheLibrarysWriter) {
  const struct {
    std::string text;
    const char* json;
  } rows[] = {
      {"on0", "\"on0\""},
      {"", "\"\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001F\""},
      {"\x7f"
       "caf\xc3\xa9",
       "\"\x7f"
       "caf\xc3\xa9\""},
  };
  for (const auto& row : rows) {
    // Starts non-empty to show that the text is appended, not assigned.
    std::string out = "x";
    append_json_string(row.text, &out);
    EXPECT_EQ(out, std::string("x") + row.json) << row.json;
  }
}

// A valid but refused character gives one '?' however many bytes it has; invalid UTF-8 gives one
// per byte.
TEST(XmlText, OnlyWhatAnXmlDocumentMayCarry) {
  const struct {
    std::string text;
    const char* xml;
  } rows[] = {
      {"on0", "on0"},
      {"a<&>\"b", "a&lt;&amp;&gt;&quot;b"},
      {"tab\there", "tab\there"},
      {"line\nbreak\r", "line?break?"},
      {std::string("nul\0", 4), "nul?"},
      {"\x1b\x7f", "??"},
      {"\xef\xbf\xbe\xef\xbf\xbf", "??"},  // U+FFFE and U+FFFF
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},    // U+FFFD is allowed
      {"\xed\xa0\x80", "???"},             // a surrogate, byte by byte
      {"\xff"
       "a",
       "?a"},
      {"\xc2\x85", "\xc2\x85"},  // U+0085: allowed in XML 1.0
      {"\xf0\x9f\x93\xa1", "\xf0\x9f\x93\xa1"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(xml_text(row.text), row.xml) << row.xml;
  }
}

}  // namespace
