#include "stats_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display_width.h"
#include "rapidjson/internal/dtoa.h"
#include "text_escape.h"

namespace {

// What a figure is, which sets how each format shows it.
enum class Kind {
  kText,   // table: escaped; CSV: a field; JSON: a string
  kFlag,   // table: "*" or nothing; CSV and JSON: true or false
  kCount,  // a whole number
  kTime,   // table: to 15 digits; CSV: shortest; JSON: the library's digits
  kRatio,  // table: 4 decimals; otherwise as kTime
};

// One figure of a row. An absent one (the meeting figures of a node that
// never meets the sender) is "-" in the table, empty in CSV, null in JSON.
struct Figure {
  Kind kind;
  bool present = true;
  std::string_view text = {};
  bool flag = false;
  uint64_t count = 0;
  double real = 0;
};

Figure text(std::string_view value) { return {Kind::kText, true, value}; }
Figure flag(bool value) { return {Kind::kFlag, true, {}, value}; }
Figure count(uint64_t value) { return {Kind::kCount, true, {}, false, value}; }
Figure time(double value, bool present = true) {
  return {Kind::kTime, present, {}, false, 0, value};
}
Figure ratio(double value) { return {Kind::kRatio, true, {}, false, 0, value}; }

// A column of the per-node report: its name, whether it is text (aligned
// left in the table), its figure in a node's row and in the table's total
// line.
struct NodeColumn {
  const char* name;
  bool left;
  Figure (*of_row)(const StatsRow&);
  Figure (*of_total)(const FileSummary&);
};

using R = const StatsRow&;
using S = const FileSummary&;
const NodeColumn kNodeColumns[] = {
    {"node", true, [](R r) { return text(r.key); },
     [](S) { return text("total"); }},
    {"sender", true, [](R r) { return flag(r.sender); },
     [](S) { return text(""); }},
    {"wakeups", false, [](R r) { return count(r.stats.wakeups); },
     [](S s) { return count(s.wakeups); }},
    {"awake", false, [](R r) { return time(r.stats.awake); },
     [](S s) { return time(s.awake); }},
    {"duty_cycle", false, [](R r) { return ratio(r.stats.duty_cycle); },
     [](S s) { return ratio(s.mean_duty_cycle); }},
    {"shared_with_sender", false, [](R r) { return time(r.stats.shared); },
     [](S s) { return time(s.shared); }},
    {"meetings", false, [](R r) { return count(r.stats.meetings); },
     [](S s) { return count(s.meetings); }},
    {"first_meeting", false,
     [](R r) { return time(r.stats.first_meeting, r.stats.met); },
     [](S) { return time(0, false); }},
    {"longest_wait", false,
     [](R r) { return time(r.stats.longest_wait, r.stats.met); },
     [](S) { return time(0, false); }},
};

// A column of the summary, a row per file (and of the JSON report's total).
struct SummaryColumn {
  const char* name;
  Figure (*of)(const FileSummary&);
};

const SummaryColumn kSummaryColumns[] = {
    {"nodes", [](S s) { return count(s.nodes); }},
    {"wakeups", [](S s) { return count(s.wakeups); }},
    {"awake", [](S s) { return time(s.awake); }},
    {"mean_duty_cycle", [](S s) { return ratio(s.mean_duty_cycle); }},
    {"shared_with_sender", [](S s) { return time(s.shared); }},
    {"meetings", [](S s) { return count(s.meetings); }},
    {"nodes_met", [](S s) { return count(s.nodes_met); }},
    {"worst_first_meeting",
     [](S s) { return time(s.worst_first_meeting, s.nodes_met > 0); }},
    {"worst_longest_wait",
     [](S s) { return time(s.worst_longest_wait, s.nodes_met > 0); }},
};

std::string printed(const char* format, double value) {
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The figure as a table cell (before escape_text) or a CSV field.
std::string cell(const Figure& f, bool table) {
  switch (f.kind) {
    case Kind::kText:
      // CSV shows what the table shows: one line of valid text, no NUL.
      return table ? std::string(f.text) : csv_field(escape_text(f.text));
    case Kind::kFlag:
      return table ? (f.flag ? "*" : "") : (f.flag ? "true" : "false");
    case Kind::kCount:
      return std::to_string(f.count);
    case Kind::kTime:
      if (!f.present) return table ? "-" : "";
      return table ? printed("%.15g", f.real) : shortest_real(f.real);
    case Kind::kRatio:
      return table ? printed("%.4f", f.real) : shortest_real(f.real);
  }
  return "";
}

// Appends the figure as a JSON value, as the JSON library's writer would.
void append_json(const Figure& f, std::string* out) {
  switch (f.kind) {
    case Kind::kText:
      append_json_string(escape_invalid_utf8(f.text), out);
      return;
    case Kind::kFlag:
      *out += f.flag ? "true" : "false";
      return;
    case Kind::kCount:
      *out += std::to_string(f.count);
      return;
    case Kind::kTime:
    case Kind::kRatio:
      if (!f.present) {
        *out += "null";
        return;
      }
      char digits[32];
      *out += std::string_view(
          digits, static_cast<size_t>(
                      rapidjson::internal::dtoa(f.real, digits) - digits));
      return;
  }
}

// Appends `"name": value` on a line of its own at `indent` blanks, after a
// comma unless it is the object's first member.
void append_json_member(const char* name, const Figure& f, size_t indent,
                        bool first, std::string* out) {
  *out += first ? "\n" : ",\n";
  out->append(indent, ' ');
  append_json_string(name, out);
  *out += ": ";
  append_json(f, out);
}

// Appends the summary's members of an object at `indent` blanks.
void append_json_summary(const FileSummary& s, size_t indent, bool first,
                         std::string* out) {
  for (const SummaryColumn& column : kSummaryColumns) {
    append_json_member(column.name, column.of(s), indent, first, out);
    first = false;
  }
}

}  // namespace

std::string shortest_real(double value) {
  // The fewest significant digits that read back as the value, then those
  // digits without an exponent where that stays readable.
  char text[400];
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  const char* e = std::strchr(text, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  if (std::isfinite(value) && exponent >= -5 && exponent < 17) {
    std::snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - exponent),
                  value);
  }
  return text;
}

FileSummary summarize(const std::vector<StatsRow>& rows) {
  FileSummary s;
  s.nodes = rows.size();
  for (const StatsRow& row : rows) {
    s.wakeups += row.stats.wakeups;
    s.awake += row.stats.awake;
    s.mean_duty_cycle += row.stats.duty_cycle;
    s.shared += row.stats.shared;
    s.meetings += row.stats.meetings;
    if (row.sender || !row.stats.met) continue;
    ++s.nodes_met;
    s.worst_first_meeting =
        s.nodes_met == 1
            ? row.stats.first_meeting
            : std::max(s.worst_first_meeting, row.stats.first_meeting);
    s.worst_longest_wait =
        std::max(s.worst_longest_wait, row.stats.longest_wait);
  }
  if (s.nodes > 0) s.mean_duty_cycle /= static_cast<double>(s.nodes);
  return s;
}

StatsReport::StatsReport(const ReportOptions& options) : options_(options) {
  if (options_.summary) options_.with_filename = true;
  std::vector<std::string> names;
  if (options_.with_filename) left_.push_back(true);
  if (options_.summary) {
    for (const SummaryColumn& column : kSummaryColumns) {
      names.push_back(column.name);
      left_.push_back(false);
    }
  } else {
    for (const NodeColumn& column : kNodeColumns) {
      names.push_back(column.name);
      left_.push_back(column.left);
    }
  }
  widths_.assign(left_.size(), 0);
  if (options_.format != ReportFormat::kJson) add_line("file", names);
}

void StatsReport::add_table_cell(const std::string& cell, size_t column) {
  // Control bytes of a key would break its line or drive the terminal.
  const std::string shown = escape_text(cell);
  widths_[column] = std::max(widths_[column], display_width(shown));
  cells_ += shown;
  cells_ += '\0';
}

void StatsReport::add_line(const std::string& file,
                           const std::vector<std::string>& cells) {
  if (options_.format == ReportFormat::kTable) {
    size_t column = 0;
    if (options_.with_filename) add_table_cell(file, column++);
    for (const std::string& c : cells) add_table_cell(c, column++);
    cells_ += '\n';
    return;
  }
  if (options_.with_filename) text_ += csv_field(escape_text(file));
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c > 0 || options_.with_filename) text_ += ',';
    text_ += cells[c];
  }
  text_ += '\n';
}

void StatsReport::add_json_file(const std::string& file,
                                const std::vector<StatsRow>& rows,
                                const FileSummary& summary) {
  // Each file's object is an entry of the "files" array, its members at 12
  // blanks, a node's at 20.
  text_ += first_file_ ? "\n        {" : ",\n        {";
  first_file_ = false;
  append_json_member("file", text(file), 12, true, &text_);
  if (options_.summary) {
    append_json_summary(summary, 12, false, &text_);
  } else {
    text_ += ",\n            \"nodes\": [";
    for (size_t r = 0; r < rows.size(); ++r) {
      text_ += r == 0 ? "\n                {" : ",\n                {";
      bool first = true;
      for (const NodeColumn& column : kNodeColumns) {
        append_json_member(column.name, column.of_row(rows[r]), 20, first,
                           &text_);
        first = false;
      }
      text_ += "\n                }";
    }
    text_ += rows.empty() ? "]" : "\n            ]";
    text_ += ",\n            \"total\": {";
    append_json_summary(summary, 16, true, &text_);
    text_ += "\n            }";
  }
  text_ += "\n        }";
}

void StatsReport::add_file(const std::string& file,
                           const std::vector<StatsRow>& rows) {
  const FileSummary summary = summarize(rows);
  if (options_.format == ReportFormat::kJson) {
    add_json_file(file, rows, summary);
    return;
  }
  const bool table = options_.format == ReportFormat::kTable;
  std::vector<std::string> cells;
  if (options_.summary) {
    for (const SummaryColumn& column : kSummaryColumns) {
      cells.push_back(cell(column.of(summary), table));
    }
    add_line(file, cells);
    return;
  }
  for (const StatsRow& row : rows) {
    cells.clear();
    for (const NodeColumn& column : kNodeColumns) {
      cells.push_back(cell(column.of_row(row), table));
    }
    add_line(file, cells);
  }
  // The table's total line; CSV leaves totals to --summary.
  if (table) {
    cells.clear();
    for (const NodeColumn& column : kNodeColumns) {
      cells.push_back(cell(column.of_total(summary), table));
    }
    add_line(file, cells);
  }
}

std::string StatsReport::finish() {
  if (options_.format == ReportFormat::kJson) {
    return "{\n    \"files\": [" + text_ +
           (first_file_ ? "]\n}\n" : "\n    ]\n}\n");
  }
  if (options_.format == ReportFormat::kCsv) return text_;
  // Text columns align left, figures right.
  std::string text;
  std::string out;
  size_t c = 0;
  for (size_t begin = 0; begin < cells_.size();) {
    if (cells_[begin] == '\n') {  // the line is complete
      out.erase(out.find_last_not_of(' ') + 1);
      text += out;
      text += '\n';
      out.clear();
      c = 0;
      ++begin;
      continue;
    }
    const size_t end = cells_.find('\0', begin);
    const std::string_view cell(cells_.data() + begin, end - begin);
    const size_t pad = widths_[c] - display_width(cell);
    if (c > 0) out += "  ";
    if (!left_[c]) out.append(pad, ' ');
    out += cell;
    if (left_[c]) out.append(pad, ' ');
    ++c;
    begin = end + 1;
  }
  return text;
}
