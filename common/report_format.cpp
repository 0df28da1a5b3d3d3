/*
 * Maps format names to ReportFormat by their position in a list, and escapes text for Markdown and
 * LaTeX cells. Both escapers run escape_text first and then treat its output as ordinary
 * characters, so a backslash that it added is escaped again for the target format.
 */
#include "common/report_format.h"

#include <cstdio>
#include <cstring>

#include "common/text_escape.h"
#include "common/utf8_text.h"

const char kReportFormatNames[] = "table|csv|json";
const char kTableFormatNames[] = "table|csv|json|markdown|latex";

// The position of the matching name is the enum's value: "json" is found at index 2, which is
// kJson. When nothing matches, *format is left as it was.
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
    // strchr also finds the terminating NUL of its string, so a NUL character has to be ruled out
    // first.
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
  const std::string escaped = escape_text(text);
  for (size_t at = 0; at < escaped.size(); ++at) {
    const char c = escaped[at];
    char32_t code = 0;
    // An ASCII byte leaves `code` at 0 and so passes the range test below.
    const size_t length = static_cast<unsigned char>(c) < 0x80
                              ? 1
                              : utf8_decode(escaped, at, &code);
    if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
      // A C1 control or a line or paragraph separator, which pdflatex
      // cannot set (and a cell is one line): as its code point, escaped.
      char hex[8];
      std::snprintf(hex, sizeof hex, "u%04X", static_cast<unsigned>(code));
      out += "\\textbackslash{}";
      out += hex;
      // The loop's own ++at steps over the last byte: for the two bytes of U+0085 this adds 1.
      at += length - 1;
      continue;
    }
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
