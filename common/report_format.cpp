/*
 * Maps a format's name to its ReportFormat by its place in a joined list, and escapes cell text
 * for Markdown and LaTeX. Both escapers run escape_text() first and then replace single characters
 * of its result, so a backslash that it adds is escaped as well.
 */
#include "common/report_format.h"

#include <cstring>

#include "common/text_escape.h"

const char kReportFormatNames[] = "table|csv|json";
// The order must follow ReportFormat, as read_report_format() casts a name's position to it:
// "json" has index 2, which is kJson.
const char kTableFormatNames[] = "table|csv|json|markdown|latex";

bool read_report_format(std::string_view name, ReportFormat* format) {
  const std::string_view names = kTableFormatNames;
  size_t at = 0;
  for (int index = 0;; ++index) {
    const size_t bar = names.find('|', at);
    if (names.substr(at, bar == std::string_view::npos ? bar : bar - at) ==
        name) {
      *format = static_cast<ReportFormat>(index);
      return true;
    }
    if (bar == std::string_view::npos) return false;
    at = bar + 1;
  }
}

std::string markdown_text(std::string_view text) {
  std::string out;
  for (char c : escape_text(text)) {
    // strchr also finds the terminating NUL, hence the test before it.
    if (c != '\0' && std::strchr("\\`*_[]<>|~&$!", c) != nullptr) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

namespace {

// A LaTeX character and how a cell writes it.
struct LatexEscape {
  char c;
  const char* as;
};

// The closing {} ends a command's name, so that a following letter does not join it.
const LatexEscape kLatexEscapes[] = {
    {'&', "\\&"},
    {'%', "\\%"},
    {'$', "\\$"},
    {'#', "\\#"},
    {'_', "\\_"},
    {'{', "\\{"},
    {'}', "\\}"},
    {'\\', "\\textbackslash{}"},
    {'~', "\\textasciitilde{}"},
    {'^', "\\textasciicircum{}"},
    {'<', "\\textless{}"},
    {'>', "\\textgreater{}"},
    {'|', "\\textbar{}"},
};

}  // namespace

std::string latex_text(std::string_view text) {
  std::string out;
  for (char c : escape_text(text)) {
    const char* as = nullptr;
    for (const LatexEscape& escape : kLatexEscapes) {
      if (escape.c == c) as = escape.as;
    }
    if (as != nullptr) {
      out += as;
    } else {
      out += c;
    }
  }
  return out;
}
