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
  if (options_.with_filename) {
    names_.push_back("file");
    left_.push_back(true);
  }
  if (options_.summary) {
    for (const SummaryColumn& column : kSummaryColumns) {
      names_.push_back(column.name);
      left_.push_back(false);
    }
  } else {
    for (const NodeColumn& column : kNodeColumns) {
      names_.push_back(column.name);
      left_.push_back(column.left);
    }
  }
  widths_.assign(names_.size(), 0);
  for (size_t c = 0; c < names_.size(); ++c) {
    widths_[c] = display_width(names_[c]);
  }
}

template <typename Line>
void StatsReport::for_each_line(const File& file, bool table, Line line) const {
  std::vector<std::string> cells;
  auto start = [&] {
    cells.clear();
    if (options_.with_filename) {
      cells.push_back(table ? file.name : csv_field(escape_text(file.name)));
    }
  };
  if (options_.summary) {
    start();
    for (const SummaryColumn& column : kSummaryColumns) {
      cells.push_back(cell(column.of(file.summary), table));
    }
    line(cells);
    return;
  }
  for (const StatsRow& row : file.rows) {
    start();
    for (const NodeColumn& column : kNodeColumns) {
      cells.push_back(cell(column.of_row(row), table));
    }
    line(cells);
  }
  // The table's total line; CSV leaves totals to --summary.
  if (table) {
    start();
    for (const NodeColumn& column : kNodeColumns) {
      cells.push_back(cell(column.of_total(file.summary), table));
    }
    line(cells);
  }
}

void StatsReport::add_file(std::string file, std::vector<StatsRow> rows,
                           NodeKeys keys) {
  File added{std::move(file), {}, {}, summarize(rows)};
  if (!options_.summary) {
    added.keys = std::move(keys);
    added.rows = std::move(rows);
  }
  if (options_.format == ReportFormat::kTable) {
    // Control bytes of a key would break its line or drive the terminal.
    for_each_line(added, true, [this](const std::vector<std::string>& cells) {
      for (size_t c = 0; c < cells.size(); ++c) {
        widths_[c] = std::max(widths_[c], display_width(escape_text(cells[c])));
      }
    });
  }
  files_.push_back(std::move(added));
}

namespace {

// Gathers text into pieces of about 1 MiB for a sink.
class PieceWriter {
 public:
  PieceWriter(const TextSink& sink, std::string* err)
      : sink_(sink), err_(err) {}
  std::string& text() { return text_; }
  // Hands the text over once it is large enough, or when `all`.
  bool flush(bool all = false) {
    if (text_.empty() || (!all && text_.size() < (size_t{1} << 20))) {
      return true;
    }
    const bool taken = sink_(text_, err_);
    text_.clear();
    return taken;
  }

 private:
  const TextSink& sink_;
  std::string* err_;
  std::string text_;
};

}  // namespace

bool StatsReport::write(const TextSink& sink, std::string* err) const {
  PieceWriter out(sink, err);
  std::string& piece = out.text();
  bool ok = true;
  if (options_.format == ReportFormat::kJson) {
    piece += "{\n    \"files\": [";
    for (size_t f = 0; f < files_.size() && ok; ++f) {
      // Each file's object is an entry of the "files" array, its members at
      // 12 blanks, a node's at 20.
      const File& file = files_[f];
      piece += f == 0 ? "\n        {" : ",\n        {";
      append_json_member("file", text(file.name), 12, true, &piece);
      if (options_.summary) {
        append_json_summary(file.summary, 12, false, &piece);
      } else {
        piece += ",\n            \"nodes\": [";
        for (size_t r = 0; r < file.rows.size() && ok; ++r) {
          piece += r == 0 ? "\n                {" : ",\n                {";
          bool first = true;
          for (const NodeColumn& column : kNodeColumns) {
            append_json_member(column.name, column.of_row(file.rows[r]), 20,
                               first, &piece);
            first = false;
          }
          piece += "\n                }";
          ok = out.flush();
        }
        piece += file.rows.empty() ? "]" : "\n            ]";
        piece += ",\n            \"total\": {";
        append_json_summary(file.summary, 16, true, &piece);
        piece += "\n            }";
      }
      piece += "\n        }";
    }
    piece += files_.empty() ? "]\n}\n" : "\n    ]\n}\n";
    return ok && out.flush(true);
  }
  const bool table = options_.format == ReportFormat::kTable;
  // A table's line: text columns align left, figures right, and the line
  // ends without blanks; a CSV line joins its fields with commas.
  auto line = [&](const std::vector<std::string>& cells) {
    if (!ok) return;
    const size_t begin = piece.size();
    for (size_t c = 0; c < cells.size(); ++c) {
      if (!table) {
        if (c > 0) piece += ',';
        piece += cells[c];
        continue;
      }
      const std::string shown = escape_text(cells[c]);
      const size_t pad = widths_[c] - display_width(shown);
      if (c > 0) piece += "  ";
      if (!left_[c]) piece.append(pad, ' ');
      piece += shown;
      if (left_[c]) piece.append(pad, ' ');
    }
    if (table) {
      const size_t end = piece.find_last_not_of(' ');
      piece.resize(end == std::string::npos || end < begin ? begin : end + 1);
    }
    piece += '\n';
    ok = out.flush();
  };
  std::vector<std::string> header(names_.begin(), names_.end());
  line(header);
  for (const File& file : files_) for_each_line(file, table, line);
  return ok && out.flush(true);
}

std::string StatsReport::finish() const {
  std::string text;
  std::string err;
  write(
      [&text](std::string_view piece, std::string*) {
        text += piece;
        return true;
      },
      &err);
  return text;
}
