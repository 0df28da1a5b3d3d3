// The forms a report takes: an aligned table, CSV, JSON, and for the study's
// tables also Markdown and LaTeX; their names, and text escaped for the two.
#ifndef SCENARIOS_COMMON_REPORT_FORMAT_H_
#define SCENARIOS_COMMON_REPORT_FORMAT_H_

#include <string>
#include <string_view>

enum class ReportFormat { kTable, kCsv, kJson, kMarkdown, kLatex };

// The formats' names in the order of ReportFormat, joined by '|', as an
// option's usage shows them: every report's three, and all five, which the
// study's tables take.
extern const char kReportFormatNames[];
extern const char kTableFormatNames[];

// Reads a format's name (any of kTableFormatNames) into *format. Returns
// false when it names none.
bool read_report_format(std::string_view name, ReportFormat* format);

// Returns one line of text for a cell of a Markdown (GitHub's) pipe table:
// control bytes and bytes that are no valid UTF-8 as escape_text() has
// them, then each character that Markdown could read as markup within a
// cell, \ ` * _ [ ] < > | ~ & $ !, after a backslash.
std::string markdown_text(std::string_view text);

// Returns one line of text for a LaTeX tabular cell: as escape_text() has
// it, with & % $ # _ { } as \&..., and \ ~ ^ < > | as \textbackslash{} and
// their kin. UTF-8 stays as it is, but for the characters that pdflatex
// cannot set and that would break the line, C1 controls (U+0080 to U+009F)
// and U+2028 and U+2029 (line and paragraph separators): these as
// \textbackslash{}u2028 and their kin, a backslash, u and four
// hexadecimal digits.
std::string latex_text(std::string_view text);

#endif  // SCENARIOS_COMMON_REPORT_FORMAT_H_
