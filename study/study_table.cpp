#include "study/study_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/display_width.h"
#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "common/text_wrap.h"
#include "generator/scenario_parameters.h"
#include "run/grid_tasks.h"
#include "study/energy_discovery.h"
#include "study/plot_labels.h"

namespace {

StudyCell text_cell(std::string text) {
  return {StudyCell::kText, std::move(text), 0};
}
StudyCell real_cell(double value) { return {StudyCell::kReal, "", value}; }
StudyCell whole_cell(double value) { return {StudyCell::kWhole, "", value}; }
// The default kind of a StudyCell is kAbsent; task_table() relies on the same default when it pads
// a row with resize().
StudyCell absent() { return {}; }

}  // namespace

// Finds the value through the task's choice index for `p`, then lets the parameter's kind decide
// the cell's. Reals and flags carry their text along with the number, so they are later written
// from that text and not formatted again from the double.
StudyCell parameter_cell(const SweepGrid& grid, const SweepTask& task,
                         size_t p) {
  const ParameterValue& value = grid.values[p][task.choice[p]];
  switch (kParameters[p].kind) {
    case ValueKind::kText:
      return text_cell(value.text);
    case ValueKind::kFlag:
      return {StudyCell::kFlag, value.text, value.number};
    case ValueKind::kReal:
      return {StudyCell::kGivenNumber, value.text, value.number};
    default:
      // Parameter 0 is the seed, and the task holds its own; the grid's value for it appears
      // apart, as grid_seed in task_table().
      return whole_cell(p == 0 ? task.seed : value.number);
  }
}

namespace {

// A finite real's significant digits and the power of ten of the first:
// 8.142e4 as "8142" and 4 (no zeros at the end; "" for 0), to `digits`
// significant digits, or with 0 those of the shortest text that reads
// back.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal decimal_of(double value, int digits) {
  char text[64];
  if (digits == 0) {
    std::snprintf(text, sizeof text, "%s", shortest_real(value).c_str());
  } else {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  }
  Decimal d;
  const char* at = text;
  d.negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  int point = -1;  // where the point is among the digits
  for (; *at != '\0' && *at != 'e' && *at != 'E'; ++at) {
    if (*at == '.') {
      point = static_cast<int>(d.digits.size());
    } else {
      d.digits += *at;
    }
  }
  const int given = *at == '\0' ? 0 : std::atoi(at + 1);
  if (point < 0) point = static_cast<int>(d.digits.size());
  const size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return {};  // 0
  d.exponent = point - static_cast<int>(first) - 1 + given;
  d.digits.erase(0, first);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// The powers of ten of the first digit that a column writes plainly
// (0.00001 to 99999999999999999): beyond, the whole column is in
// scientific notation.
constexpr int kPlainLeast = -5, kPlainMost = 16;

// `d` without an exponent: "81420", "0.00123", "-7.5".
std::string plain_text(const Decimal& d) {
  if (d.digits.empty()) return "0";
  const int count = static_cast<int>(d.digits.size());
  std::string text = d.negative ? "-" : "";
  if (d.exponent < 0) {
    text += "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') +
            d.digits;
  } else if (d.exponent + 1 >= count) {
    text += d.digits +
            std::string(static_cast<size_t>(d.exponent + 1 - count), '0');
  } else {
    text += d.digits.substr(0, static_cast<size_t>(d.exponent) + 1) + "." +
            d.digits.substr(static_cast<size_t>(d.exponent) + 1);
  }
  return text;
}

// `d` in scientific notation as C writes it: "8.142e+04", "1e-07", "0".
std::string scientific_text(const Decimal& d) {
  if (d.digits.empty()) return "0";
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d",
                d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return (d.negative ? "-" : "") + d.digits.substr(0, 1) +
         (d.digits.size() > 1 ? "." + d.digits.substr(1) : "") + exponent;
}

// A number cell's text: a whole number in full; a real to `digits`
// significant digits (0: those of the shortest text that reads back),
// plainly or, in a `scientific` column, with an exponent; inf, -inf, nan.
std::string number_text(const StudyCell& cell, int digits,
                        bool scientific = false) {
  if (cell.kind == StudyCell::kWhole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", cell.number);
    return text;
  }
  if (!std::isfinite(cell.number)) return shortest_real(cell.number);
  const Decimal d = decimal_of(cell.number, digits);
  return scientific ? scientific_text(d) : plain_text(d);
}

// A number cell as LaTeX sets it: without e-notation, $8.142\times10^{4}$
// in a `scientific` column; a minus as math's ($-2.5$); $\infty$.
std::string latex_number(const StudyCell& cell, int digits, bool scientific) {
  if (std::isnan(cell.number)) return "nan";
  if (std::isinf(cell.number))
    return cell.number < 0 ? "$-\\infty$" : "$\\infty$";
  if (cell.kind == StudyCell::kWhole || !scientific) {
    const std::string text = number_text(cell, digits);
    return text[0] == '-' ? "$" + text + "$" : text;
  }
  const Decimal d = decimal_of(cell.number, digits);
  if (d.digits.empty()) return "0";
  return std::string("$") + (d.negative ? "-" : "") + d.digits.substr(0, 1) +
         (d.digits.size() > 1 ? "." + d.digits.substr(1) : "") + "\\times10^{" +
         std::to_string(d.exponent) + "}$";
}

// A parameter's number as the grid gave it ("1.5e-7", "-2"), its digits
// kept, as LaTeX sets it: $1.5\times10^{-7}$, $-2$.
std::string latex_given(const std::string& text) {
  const size_t e = text.find_first_of("eE");
  std::string mantissa = text.substr(0, e);
  if (!mantissa.empty() && mantissa[0] == '+') mantissa.erase(0, 1);
  if (e == std::string::npos) {
    return mantissa[0] == '-' ? "$" + mantissa + "$" : mantissa;
  }
  const int exponent = std::atoi(text.c_str() + e + 1);
  return "$" + mantissa + "\\times10^{" + std::to_string(exponent) + "}$";
}

// A decimal real as the grid reads it ("+1.", ".5", "007.50e3") as a JSON
// number of the same digits: no '+', no leading zeros, a digit on each side
// of a point, no point without digits after it.
std::string json_number(std::string_view given) {
  std::string json;
  size_t at = 0;
  if (at < given.size() && (given[at] == '+' || given[at] == '-')) {
    if (given[at] == '-') json += '-';
    ++at;
  }
  // When the text ends in digits the search gives npos, which min() turns into the text's length,
  // so that the substr() calls here stay in range.
  const size_t digits =
      std::min(given.find_first_not_of("0123456789", at), given.size());
  std::string_view whole = given.substr(at, digits - at);
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  // The loop above leaves one digit standing, so "000" becomes "0"; in ".5" there is no whole part
  // at all and the "0" is supplied here.
  json += whole.empty() ? "0" : std::string(whole);
  at = digits;
  if (at < given.size() && given[at] == '.') {
    const size_t end =
        std::min(given.find_first_not_of("0123456789", at + 1), given.size());
    // The point is copied only along with digits after it, so "+1." becomes "1". Zeros at the end
    // of the fraction stay: "007.50e3" becomes "7.50e3".
    if (end > at + 1) json += given.substr(at, end - at);
    at = end;
  }
  json += given.substr(at);  // the exponent, which JSON takes as it is
  return json;
}

// Appends the cell as a JSON value; a real that JSON cannot hold is null,
// with a note naming it by `pointer`.
void append_json_cell(const StudyCell& cell, const std::string& pointer,
                      int digits, std::string* out,
                      std::vector<std::string>* notes) {
  switch (cell.kind) {
    case StudyCell::kAbsent:
      *out += "null";
      return;
    case StudyCell::kText:
      append_json_string(escape_invalid_utf8(cell.text), out);
      return;
    case StudyCell::kFlag:
      *out += cell.text;
      return;
    case StudyCell::kGivenNumber:
      *out += json_number(cell.text);
      return;
    default:
      break;
  }
  if (std::isfinite(cell.number) && cell.kind == StudyCell::kWhole) {
    *out += number_text(cell, digits);
    return;
  }
  if (std::isfinite(cell.number)) {
    // JSON has no columns to keep in one notation: C's shortest form.
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", digits, cell.number);
    *out += digits == 0 ? shortest_real(cell.number) : text;
    return;
  }
  *out += "null";
  notes->push_back(pointer + ": " + shortest_real(cell.number) +
                   (std::isnan(cell.number)
                        ? " (not a number)"
                        : " (beyond the range of a double)") +
                   " is written as null");
}

std::string render_json(const StudyTable& table, int digits,
                        std::vector<std::string>* notes) {
  // The bracket has no line feed of its own; the row separators carry the breaks, so a table
  // without rows is written as "[]".
  std::string out = "[";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    out += r == 0 ? "\n  {" : ",\n  {";
    for (size_t c = 0; c < table.names.size(); ++c) {
      if (c > 0) out += ", ";
      append_json_string(table.names[c], &out);
      out += ": ";
      append_json_cell(table.rows[r][c],
                       "/" + std::to_string(r) + "/" + table.names[c], digits,
                       &out, notes);
    }
    out += "}";
  }
  return out + (table.rows.empty() ? "]\n" : "\n]\n");
}

// A cell's text in `format` (not JSON), its reals to `digits`, in a
// `scientific` column with an exponent.
std::string cell_text(const StudyCell& cell, ReportFormat format, int digits,
                      bool scientific) {
  switch (cell.kind) {
    case StudyCell::kAbsent:
      return format == ReportFormat::kCsv ? "" : "-";
    case StudyCell::kText:
      switch (format) {
        case ReportFormat::kCsv:
          return csv_text(cell.text);
        case ReportFormat::kMarkdown:
          return markdown_text(cell.text);
        case ReportFormat::kLatex:
          return latex_text(cell.text);
        default:
          return escape_text(cell.text);
      }
    case StudyCell::kGivenNumber:
      return format == ReportFormat::kLatex ? latex_given(cell.text)
                                            : cell.text;
    case StudyCell::kFlag:
      return cell.text;
    default:
      break;
  }
  if (format == ReportFormat::kLatex)
    return latex_number(cell, digits, scientific);
  return number_text(cell, digits, scientific);
}

// Whether a column's cells align left: it holds text or flags.
std::vector<bool> left_columns(const StudyTable& table) {
  std::vector<bool> left(table.names.size(), false);
  for (const auto& row : table.rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      // One such cell is enough to turn the whole column left. Absent cells do not count, so a
      // column with nothing but absent cells stays right.
      if (row[c].kind == StudyCell::kText || row[c].kind == StudyCell::kFlag) {
        left[c] = true;
      }
    }
  }
  return left;
}

// Returns the table as a Markdown pipe table: text to the left, numbers to
// the right.
template <typename Line>
TableText render_markdown(const StudyTable& table, Line line_of) {
  // The head depends on the rows through this alignment: made from a table without rows, it would
  // mark every column as right-aligned.
  const std::vector<bool> left = left_columns(table);
  TableText out;
  out.head = "|";
  for (const std::string& name : table.names) {
    out.head += " " + markdown_text(name) + " |";
  }
  out.head += "\n|";
  for (size_t c = 0; c < table.names.size(); ++c) {
    out.head += left[c] ? " :--- |" : " ---: |";
  }
  out.head += "\n";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    out.rows += "|";
    // The cells come from cell_text() already escaped for the format, so only the names are
    // escaped in this function; escaping the cells again would double the marks. render_latex()
    // divides the work in the same way.
    for (const std::string& cell : line_of(r)) out.rows += " " + cell + " |";
    out.rows += "\n";
  }
  return out;
}

// Returns `fields` joined by `between`, ending with `end`.
std::string joined_line(const std::vector<std::string>& fields,
                        const char* between, const char* end) {
  std::string out;
  for (size_t c = 0; c < fields.size(); ++c) {
    out += (c > 0 ? between : "") + fields[c];
  }
  return out + end;
}

// Returns `cells` as a tabular's row: a first cell that begins with [ or *
// after {}, or the \\ that ends the row before would read it as its
// optional argument or its star.
std::string latex_row(std::vector<std::string> cells) {
  if (!cells.empty() && !cells[0].empty() &&
      (cells[0][0] == '[' || cells[0][0] == '*')) {
    cells[0].insert(0, "{}");
  }
  return joined_line(cells, " & ", " \\\\\n");
}

// The characters of a LaTeX heading's line at most, but for a longer word.
constexpr size_t kHeadingColumns = 18;

// Returns column `name`'s heading for LaTeX: column_heading() in lines
// broken after its commas and colon, before its unit and at blanks beyond
// kHeadingColumns, stacked in a tabular of their own where there are
// several, so that a column is no wider than its longest piece.
std::string latex_heading(const std::string& name, bool left) {
  const std::string heading = column_heading(name);
  std::vector<std::string> lines(1);
  for (size_t at = 0; at < heading.size(); ++at) {
    const bool unit =
        heading[at] == ' ' && at + 1 < heading.size() && heading[at + 1] == '(';
    if (unit && !lines.back().empty()) {
      lines.emplace_back();
      continue;
    }
    lines.back() += heading[at];
    if ((heading[at] == ',' || heading[at] == ':') && at + 1 < heading.size() &&
        heading[at + 1] == ' ') {
      lines.emplace_back();
      ++at;
    }
  }
  // Long pieces wrapped at blanks too.
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    for (std::string& piece : wrap_text(line, kHeadingColumns)) {
      wrapped.push_back(std::move(piece));
    }
  }
  lines = std::move(wrapped);
  if (lines.size() == 1) return latex_text(lines[0]);
  std::string out =
      std::string("\\begin{tabular}[b]{@{}") + (left ? "l" : "r") + "@{}}";
  for (size_t i = 0; i < lines.size(); ++i) {
    out += (i == 0 ? "" : "\\\\ ") + latex_text(lines[i]);
  }
  return out + "\\end{tabular}";
}

// Returns the table as a LaTeX tabular with booktabs' rules and headings
// for a reader, in a box scaled down to \textwidth where it is wider
// (graphicx's \resizebox), a comment before it saying what it needs.
template <typename Line>
TableText render_latex(const StudyTable& table, Line line_of) {
  TableText out;
  const std::vector<bool> left = left_columns(table);
  out.head =
      "% Needs \\usepackage{booktabs,graphicx}; scaled down to \\textwidth "
      "where wider (--columns keeps fewer columns).\n"
      "\\sbox0{\\begin{tabular}{";
  for (bool l : left) out.head += l ? 'l' : 'r';
  std::vector<std::string> names;
  for (size_t c = 0; c < table.names.size(); ++c) {
    names.push_back(latex_heading(table.names[c], left[c]));
  }
  out.head += "}\n\\toprule\n" + latex_row(std::move(names)) + "\\midrule\n";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    out.rows += latex_row(line_of(r));
  }
  out.foot =
      "\\bottomrule\n\\end{tabular}}%\n"
      "\\ifdim\\wd0>\\textwidth\\resizebox{\\textwidth}{!}{\\usebox0}"
      "\\else\\usebox0\\fi\n";
  return out;
}

// Returns the CSV of the names and the rows.
template <typename Line>
TableText render_csv(const StudyTable& table, Line line_of) {
  TableText out;
  out.head = joined_line(table.names, ",", "\n");
  for (size_t r = 0; r < table.rows.size(); ++r) {
    out.rows += joined_line(line_of(r), ",", "\n");
  }
  return out;
}

// Returns the width of each column: its widest cell or name.
std::vector<size_t> column_widths(
    const StudyTable& table,
    const std::vector<std::vector<std::string>>& cells) {
  std::vector<size_t> widths;
  for (const std::string& name : table.names) widths.push_back(name.size());
  for (const auto& line : cells) {
    for (size_t c = 0; c < line.size(); ++c) {
      widths[c] = std::max(widths[c], display_width(line[c]));
    }
  }
  return widths;
}

// Returns `line` padded to `widths`, two spaces apart, with a line feed:
// text and flags to the left, numbers to the right; all of a heading
// (`row` null) to the left.
std::string aligned_line(const std::vector<std::string>& line,
                         const std::vector<StudyCell>* row,
                         const std::vector<size_t>& widths) {
  std::string text;
  for (size_t c = 0; c < line.size(); ++c) {
    // For a row's cells the difference cannot be negative, because column_widths() took its
    // maximum over these same cells. With an unsigned type, a width too small would wrap to a huge
    // pad.
    const size_t pad = widths[c] - display_width(line[c]);
    // The cell itself decides here, not its column as in left_columns(), so the "-" of an absent
    // cell goes to the right even among texts.
    const bool left = row == nullptr || (*row)[c].kind == StudyCell::kText ||
                      (*row)[c].kind == StudyCell::kFlag;
    if (c > 0) text += "  ";
    if (!left) text.append(pad, ' ');
    text += line[c];
    // The last column gets no padding after left-aligned text, which keeps spaces off the end of
    // the line.
    if (left && c + 1 < line.size()) text.append(pad, ' ');
  }
  return text + "\n";
}

// Returns the table of the names and the rows' `cells` in aligned columns.
std::string render_aligned(const StudyTable& table,
                           const std::vector<std::vector<std::string>>& cells) {
  const std::vector<size_t> widths = column_widths(table, cells);
  std::string out = aligned_line(table.names, nullptr, widths);
  for (size_t r = 0; r < cells.size(); ++r) {
    out += aligned_line(cells[r], &table.rows[r], widths);
  }
  return out;
}

// The discovery columns of a group, over all its receivers, with those not
// met by the span's end censored there.
struct DiscoveryColumn {
  const char* name;
  StudyCell (*of)(const StudyGroup& group);
};

StudyCell count_cell(size_t count) {
  return whole_cell(static_cast<double>(count));
}

// The share of receivers discovered, or an end of its interval.
StudyCell share_cell(const StudyGroup& g, int end) {
  // Without receivers the share would be 0 / 0, and wilson_interval() requires n > 0. The sign of
  // `end` picks the figure: negative the low end, positive the high end, 0 the share itself.
  if (g.receivers == 0) return absent();
  const ShareInterval s = wilson_interval(g.discovered, g.receivers);
  return real_cell(end < 0   ? s.low
                   : end > 0 ? s.high
                             : static_cast<double>(g.discovered) / g.receivers);
}

StudyCell quantile_cell(const StudyGroup& g, double share) {
  double time = 0;
  // Absent when too few were discovered: a curve that levels off at 0.6 has no median, as it never
  // falls to 0.5.
  return survival_quantile(g.discovery, share, &time) ? real_cell(time)
                                                      : absent();
}

// group_table() walks this array once for the names and once for the cells, so a column added here
// appears in both at the same place. The lambdas capture nothing, which is what lets them convert
// to plain function pointers.
const DiscoveryColumn kDiscovery[] = {
    {"pooled_n",
     [](const StudyGroup& g) { return count_cell(g.first_meetings.size()); }},
    {"receivers", [](const StudyGroup& g) { return count_cell(g.receivers); }},
    {"discovered",
     [](const StudyGroup& g) { return count_cell(g.discovered); }},
    {"discovered_share", [](const StudyGroup& g) { return share_cell(g, 0); }},
    {"discovered_low95", [](const StudyGroup& g) { return share_cell(g, -1); }},
    {"discovered_high95", [](const StudyGroup& g) { return share_cell(g, 1); }},
    {"first_meeting_km_median",
     [](const StudyGroup& g) { return quantile_cell(g, 0.5); }},
    {"first_meeting_km_p95",
     [](const StudyGroup& g) { return quantile_cell(g, 0.95); }},
    {"first_meeting_rmst",
     [](const StudyGroup& g) {
       // The area stops at the group's shortest span, since beyond it not every receiver was
       // followed and the curve would rest on the longer spans alone.
       return g.receivers == 0
                  ? absent()
                  : real_cell(restricted_mean(g.discovery, g.least_span));
     }},
};

// The share discovered by `time`, when the group's every span reaches it.
StudyCell discovered_by_cell(const StudyGroup& g, double time) {
  // With spans of 100 and 200, a time of 100 still gives a share, while 150 gives an absent cell.
  if (g.receivers == 0 || time > g.least_span) return absent();
  return real_cell(1 - survival_at(g.discovery, time));
}

// A censoring-aware figure of the group table and how its intervals are
// made: the time by which a share is discovered (`share` > 0, the request's
// quantile `index`), the restricted mean, the share discovered by a time
// (the request's time `index`), or the energy by which a share is
// discovered (the request's energy quantile `index`).
struct IntervalFigure {
  std::string name;
  enum { kQuantile, kMean, kByTime, kEnergyQuantile } kind;
  double value = 0;  // the share or the time
  size_t index = 0;  // into the resampled intervals' lists
};

std::vector<IntervalFigure> interval_figures(const DiscoveryColumns& columns) {
  std::vector<IntervalFigure> figures = {
      {"first_meeting_km_median", IntervalFigure::kQuantile, 0.5, 0},
      {"first_meeting_km_p95", IntervalFigure::kQuantile, 0.95, 1},
      {"first_meeting_rmst", IntervalFigure::kMean, 0, 0}};
  for (size_t t = 0; t < columns.by_times.size(); ++t) {
    figures.push_back({"discovered_by_" + shortest_real(columns.by_times[t]),
                       IntervalFigure::kByTime, columns.by_times[t], t});
  }
  for (size_t q = 0; q < columns.shares.size(); ++q) {
    figures.push_back({time_to_name(columns.shares[q]),
                       IntervalFigure::kQuantile, columns.shares[q], q + 2});
  }
  figures.push_back({"energy_to_discovery_km_median",
                     IntervalFigure::kEnergyQuantile, 0.5, 0});
  figures.push_back(
      {"energy_to_discovery_km_p95", IntervalFigure::kEnergyQuantile, 0.95, 1});
  return figures;
}

void push_ends(bool has_low, double low, bool has_high, double high,
               std::vector<StudyCell>* row) {
  row->push_back(has_low ? real_cell(low) : absent());
  row->push_back(has_high ? real_cell(high) : absent());
}

// Appends Greenwood's ends of `f` for `g` to *row.
void push_greenwood(const StudyGroup& g, const IntervalFigure& f,
                    std::vector<StudyCell>* row) {
  if (g.receivers == 0 ||
      (f.kind == IntervalFigure::kByTime && f.value > g.least_span)) {
    return push_ends(false, 0, false, 0, row);
  }
  if (f.kind == IntervalFigure::kQuantile ||
      f.kind == IntervalFigure::kEnergyQuantile) {
    const TimeInterval t = greenwood_quantile(
        f.kind == IntervalFigure::kQuantile ? g.discovery : g.energy_discovery,
        f.value);
    return push_ends(t.has_low, t.low, t.has_high, t.high, row);
  }
  if (f.kind == IntervalFigure::kMean) {
    const ShareInterval m =
        greenwood_restricted_mean(g.discovery, g.least_span);
    return push_ends(true, m.low, true, m.high, row);
  }
  const ShareInterval s = greenwood_survival(g.discovery, f.value);
  push_ends(true, 1 - s.high, true, 1 - s.low, row);
}

// Appends the ends of `f` for `g` by resampling its documents to *row.
void push_boot(const StudyGroup& g, const IntervalFigure& f,
               std::vector<StudyCell>* row) {
  if (g.receivers == 0 || !g.resampled ||
      (f.kind == IntervalFigure::kByTime && f.value > g.least_span)) {
    return push_ends(false, 0, false, 0, row);
  }
  const ResampledIntervals& r = g.resampled_intervals;
  if (f.kind == IntervalFigure::kQuantile ||
      f.kind == IntervalFigure::kEnergyQuantile) {
    const TimeInterval& t = f.kind == IntervalFigure::kQuantile
                                ? r.quantiles[f.index]
                                : r.energy_quantiles[f.index];
    return push_ends(t.has_low, t.low, t.has_high, t.high, row);
  }
  const ShareInterval& s =
      f.kind == IntervalFigure::kMean ? r.restricted_mean : r.by_time[f.index];
  push_ends(true, s.low, true, s.high, row);
}

// The parts of longest_wait_open's distribution over a task's receivers.
const char* const kOpenWaitColumns[] = {
    "longest_wait_open_mean", "longest_wait_open_median",
    "longest_wait_open_p95", "longest_wait_open_max"};

// Appends the cells of kOpenWaitColumns for `result`: absent without a
// receiver.
void add_open_wait_cells(const TaskResult& result,
                         std::vector<StudyCell>* row) {
  // distribution_of() takes a pointer it may write through, so it gets a copy and the const result
  // stays as it is.
  std::vector<double> values = result.longest_waits_open;
  const Distribution d = distribution_of(&values);
  // The parts must follow the order of kOpenWaitColumns, which names them by position.
  for (double part : {d.mean, d.median, d.p95, d.max}) {
    row->push_back(values.empty() ? absent() : real_cell(part));
  }
}

// The Kaplan-Meier median and p95 of the energy to discovery, of a task's
// receivers or a group's.
const char* const kEnergyColumns[] = {"energy_to_discovery_km_median",
                                      "energy_to_discovery_km_p95"};

// Appends the cells of kEnergyColumns from `steps`: absent where the
// estimate does not fall that far (or there is no receiver with power).
void add_energy_cells(const std::vector<SurvivalStep>& steps,
                      std::vector<StudyCell>* row) {
  for (double share : {0.5, 0.95}) {
    double energy = 0;
    row->push_back(energy_quantile(steps, share, &energy) ? real_cell(energy)
                                                          : absent());
  }
}

}  // namespace

StudyTable task_table(const SweepGrid& grid,
                      const std::vector<TaskResult>& results) {
  // An empty vector gives an empty range, and so a table with its names and no rows.
  return task_table(grid, results.data(), results.data() + results.size());
}

StudyTable task_table(const SweepGrid& grid, const TaskResult* first,
                      const TaskResult* last) {
  StudyTable table;
  table.names = {"file", "status", "grid_seed"};
  for (const GridParameter& parameter : kParameters)
    table.names.push_back(parameter.name);
  table.names.push_back("duty_cycle");
  for (const SummaryFigure& f : summary_figures(FileSummary())) {
    table.names.push_back(f.name);
  }
  for (const char* name : kOpenWaitColumns) table.names.push_back(name);
  for (const char* name : kEnergyColumns) table.names.push_back(name);
  table.names.push_back("message");
  for (const TaskResult* at = first; at != last; ++at) {
    const TaskResult& result = *at;
    const SweepTask& task = *result.task;
    std::vector<StudyCell> row = {
        text_cell(task.file), text_cell(result.status),
        whole_cell(
            grid.values[param::kSeed][task.choice[param::kSeed]].number)};
    for (size_t p = 0; p < kParameterCount; ++p) {
      row.push_back(parameter_cell(grid, task, p));
    }
    row.push_back(real_cell(nominal_duty_cycle(grid, task)));
    if (result.status == "ok") {
      for (const SummaryFigure& f : summary_figures(result.summary)) {
        row.push_back(!f.present ? absent()
                      : f.whole  ? whole_cell(f.value)
                                 : real_cell(f.value));
      }
      add_open_wait_cells(result, &row);
      add_energy_cells(energy_discovery_steps(result), &row);
    } else {
      row.resize(table.names.size() - 1);
    }
    row.push_back(result.message.empty() ? absent()
                                         : text_cell(result.message));
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::string time_to_name(double share) {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.12g", 100 * share);
  return std::string("time_to_") + percent + "pct";
}

ResampleRequest table_resample_request(const DiscoveryColumns& columns) {
  ResampleRequest request;
  request.shares = {0.5, 0.95};
  request.shares.insert(request.shares.end(), columns.shares.begin(),
                        columns.shares.end());
  request.times = columns.by_times;
  request.energy_shares = {0.5, 0.95};
  return request;
}

StudyTable group_table(const SweepGrid& grid,
                       const std::vector<StudyGroup>& groups,
                       const std::vector<size_t>& params,
                       const DiscoveryColumns& columns) {
  StudyTable table;
  for (size_t p : params) table.names.push_back(kParameters[p].name);
  for (const char* name : {"duty_cycle", "documents", "without_figures"}) {
    table.names.push_back(name);
  }
  for (const SummaryFigure& f : summary_figures(FileSummary())) {
    for (const char* part : {"_n", "_mean", "_sd", "_ci95"}) {
      table.names.push_back(std::string(f.name) + part);
    }
  }
  for (const char* name :
       {"first_meeting_pooled_median", "first_meeting_pooled_p95",
        "longest_wait_pooled_median", "longest_wait_pooled_p95",
        "longest_wait_open_pooled_median", "longest_wait_open_pooled_p95"}) {
    table.names.push_back(name);
  }
  for (const DiscoveryColumn& column : kDiscovery) {
    table.names.push_back(column.name);
  }
  for (const char* name : kEnergyColumns) table.names.push_back(name);
  for (double time : columns.by_times) {
    table.names.push_back("discovered_by_" + shortest_real(time));
  }
  for (double share : columns.shares) {
    table.names.push_back(time_to_name(share));
  }
  const bool boot = columns.intervals == IntervalKind::kBoot;
  const std::vector<IntervalFigure> figures =
      columns.intervals == IntervalKind::kNone ? std::vector<IntervalFigure>()
                                               : interval_figures(columns);
  if (boot) {
    table.names.push_back("discovered_share_boot_low95");
    table.names.push_back("discovered_share_boot_high95");
  }
  for (const IntervalFigure& f : figures) {
    for (const char* end : {"_greenwood_low95", "_greenwood_high95"}) {
      table.names.push_back(f.name + end);
    }
    if (!boot) continue;
    for (const char* end : {"_boot_low95", "_boot_high95"}) {
      table.names.push_back(f.name + end);
    }
  }
  for (const StudyGroup& group : groups) {
    std::vector<StudyCell> row;
    SweepTask task;  // the group's values, for parameter_cell
    for (size_t i = 0; i < params.size(); ++i) {
      task.choice[params[i]] = static_cast<uint32_t>(group.values[i]);
      task.seed = static_cast<int32_t>(
          grid.values[param::kSeed][task.choice[param::kSeed]].number);
      row.push_back(parameter_cell(grid, task, params[i]));
    }
    row.push_back(group.duty_cycle_fixed ? real_cell(group.duty_cycle)
                                         : absent());
    row.push_back(whole_cell(static_cast<double>(group.documents)));
    row.push_back(whole_cell(static_cast<double>(group.without_figures)));
    for (const FigureStats& f : group.figures) {
      row.push_back(count_cell(f.n));
      row.push_back(f.n > 0 ? real_cell(f.mean) : absent());
      row.push_back(f.n > 1 ? real_cell(f.sd) : absent());
      row.push_back(f.n > 1 ? real_cell(f.ci95) : absent());
    }
    for (const std::vector<double>* pooled :
         {&group.first_meetings, &group.longest_waits,
          &group.longest_waits_open}) {
      for (unsigned percent : {50u, 95u}) {
        row.push_back(pooled->empty()
                          ? absent()
                          : real_cell(nearest_rank(*pooled, percent)));
      }
    }
    for (const DiscoveryColumn& column : kDiscovery) {
      row.push_back(column.of(group));
    }
    add_energy_cells(group.energy_discovery, &row);
    for (double time : columns.by_times) {
      row.push_back(discovered_by_cell(group, time));
    }
    for (double share : columns.shares) {
      row.push_back(quantile_cell(group, share));
    }
    if (boot) {
      const bool share = group.receivers > 0 && group.resampled &&
                         group.resampled_intervals.has_share;
      const ShareInterval& s = group.resampled_intervals.share;
      push_ends(share, s.low, share, s.high, &row);
    }
    for (const IntervalFigure& f : figures) {
      push_greenwood(group, f, &row);
      if (boot) push_boot(group, f, &row);
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::vector<bool> scientific_columns(const StudyTable& table,
                                     ReportFormat format, int digits) {
  if (digits == 0 && format != ReportFormat::kCsv) digits = 6;
  std::vector<bool> scientific(table.names.size(), false);
  for (const auto& row : table.rows) {
    for (size_t c = 0; c < row.size() && c < scientific.size(); ++c) {
      if (row[c].kind != StudyCell::kReal || !std::isfinite(row[c].number) ||
          row[c].number == 0) {
        continue;
      }
      const int e = decimal_of(row[c].number, digits).exponent;
      if (e < kPlainLeast || e > kPlainMost) scientific[c] = true;
    }
  }
  return scientific;
}

TableText render_table_parts(const StudyTable& table, ReportFormat format,
                             int digits, const std::vector<bool>* scientific) {
  const std::vector<bool> own = scientific != nullptr
                                    ? *scientific
                                    : scientific_columns(table, format, digits);
  if (digits == 0 && format != ReportFormat::kCsv) digits = 6;
  // Each row's cells as text, made as the row is written.
  auto line_of = [&](size_t r) {
    std::vector<std::string> line;
    for (size_t c = 0; c < table.rows[r].size(); ++c) {
      line.push_back(cell_text(table.rows[r][c], format, digits,
                               c < own.size() && own[c]));
    }
    return line;
  };
  switch (format) {
    case ReportFormat::kMarkdown:
      return render_markdown(table, line_of);
    case ReportFormat::kLatex:
      return render_latex(table, line_of);
    default:
      return render_csv(table, line_of);
  }
}

std::string render_study_table(const StudyTable& table, ReportFormat format,
                               std::vector<std::string>* notes, int digits) {
  if (format == ReportFormat::kJson) return render_json(table, digits, notes);
  if (format != ReportFormat::kTable) {
    TableText text = render_table_parts(table, format, digits);
    return text.head + text.rows + text.foot;
  }
  const std::vector<bool> scientific =
      scientific_columns(table, format, digits);
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : table.rows) {
    std::vector<std::string> line;
    for (size_t c = 0; c < row.size(); ++c) {
      line.push_back(
          cell_text(row[c], format, digits == 0 ? 6 : digits, scientific[c]));
    }
    cells.push_back(std::move(line));
  }
  return render_aligned(table, cells);
}

bool select_columns(const std::string& names, StudyTable* table,
                    std::string* err) {
  std::vector<size_t> chosen;
  size_t at = 0;
  while (true) {
    const size_t comma = names.find(',', at);
    // Without a further comma the count is npos and substr() takes the rest. An empty name, as in
    // "a,,b" or after a trailing comma, is looked up like the others.
    const std::string name =
        names.substr(at, comma == std::string::npos ? comma : comma - at);
    const auto found =
        std::find(table->names.begin(), table->names.end(), name);
    if (found == table->names.end()) {
      std::string known;
      for (const std::string& one : table->names) {
        known += (known.empty() ? "" : ",") + one;
      }
      *err = "--columns: not a column of this table: " + quote_text(name) +
             " (the columns: " + known + ")";
      // Returns before *table is changed: all names are resolved to indexes first, and the new
      // table is built only afterwards.
      return false;
    }
    chosen.push_back(static_cast<size_t>(found - table->names.begin()));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  StudyTable picked;
  for (size_t c : chosen) picked.names.push_back(table->names[c]);
  for (const auto& row : table->rows) {
    std::vector<StudyCell> cells;
    // Cells are copied, not moved, because a name may be given twice: "a,b,a" yields column a at
    // both ends, and a moved cell would have lost its text by the second time.
    for (size_t c : chosen) cells.push_back(row[c]);
    picked.rows.push_back(std::move(cells));
  }
  *table = std::move(picked);
  return true;
}
