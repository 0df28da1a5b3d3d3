/*
 * Checks the name lookup and the two cell escapers against tables of inputs and exact expected
 * outputs. Each escaping row feeds one text to both markdown_text and latex_text, so the
 * differences between the formats stand side by side.
 */
#include "common/report_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReportFormat, NamesReadInTheirOrder) {
  const struct {
    const char* name;
    bool ok;
    // For a rejected name this is the value that the variable held before the call.
    ReportFormat format;
  } rows[] = {
      {"table", true, ReportFormat::kTable},
      {"csv", true, ReportFormat::kCsv},
      {"json", true, ReportFormat::kJson},
      {"markdown", true, ReportFormat::kMarkdown},
      {"latex", true, ReportFormat::kLatex},
      {"", false, ReportFormat::kTable},
      {"CSV", false, ReportFormat::kTable},
      {"table|csv", false, ReportFormat::kTable},
      {"jso", false, ReportFormat::kTable},
      {"jsonl", false, ReportFormat::kTable},
  };
  for (const auto& row : rows) {
    // Set afresh for each row, so that a rejected name can be seen to leave it untouched and no
    // result carries over from the row before.
    ReportFormat format = ReportFormat::kTable;
    EXPECT_EQ(read_report_format(row.name, &format), row.ok) << row.name;
    EXPECT_EQ(format, row.format) << row.name;
  }
  // Pins both strings in full, since the lookup depends on the order of the names in the longer
  // one.
  EXPECT_EQ(std::string(kReportFormatNames), "table|csv|json");
  EXPECT_EQ(std::string(kTableFormatNames), "table|csv|json|markdown|latex");
}

TEST(ReportFormat, HostileTextEscapedForMarkdownAndLatex) {
  const struct {
    const char* name;
    std::string text;
    // In "specials" Markdown escapes &, $ and _ but leaves % and # alone, while LaTeX escapes all
    // five. In "separators" Markdown keeps the bytes that LaTeX replaces by code points.
    const char* markdown;
    const char* latex;
  } rows[] = {
      {"plain", "on12", "on12", "on12"},
      {"pipe", "a|b", "a\\|b", "a\\textbar{}b"},
      {"specials", "50% & $x_1#", "50% \\& \\$x\\_1#", "50\\% \\& \\$x\\_1\\#"},
      {"backslash", "a\\b", "a\\\\b", "a\\textbackslash{}b"},
      {"braces and kin", "{~^<>}", "{\\~^\\<\\>}",
       "\\{\\textasciitilde{}\\textasciicircum{}\\textless{}"
       "\\textgreater{}\\}"},
      {"markup", "*a* [b](c) `d`", "\\*a\\* \\[b\\](c) \\`d\\`",
       "*a* [b](c) `d`"},
      // A line feed stays one line: \x0A, whose backslash is escaped too.
      {"newline", "a\nb", "a\\\\x0Ab", "a\\textbackslash{}x0Ab"},
      {"utf-8", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
      {"not utf-8", "\xff", "\\\\xFF", "\\textbackslash{}xFF"},
      // What pdflatex cannot set: a line separator, a paragraph separator
      // and a C1 control (NEL), each as its code point; U+2027 beside it
      // stays.
      {"separators",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9"
       "c\xc2\x85"
       "d\xe2\x80\xa7",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9"
       "c\xc2\x85"
       "d\xe2\x80\xa7",
       "a\\textbackslash{}u2028b\\textbackslash{}u2029c"
       "\\textbackslash{}u0085d\xe2\x80\xa7"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(markdown_text(row.text), row.markdown) << row.name;
    EXPECT_EQ(latex_text(row.text), row.latex) << row.name;
  }
}

}  // namespace
