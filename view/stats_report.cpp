#include "view/stats_report.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/display_width.h"
#include "common/shortest_real.h"
#include "common/text_escape.h"

namespace {

// What a figure is, which sets how each format shows it.
enum class Kind {
  kText,   // table: escaped; CSV: a field; JSON: a string
  kFlag,   // table: "*" or nothing; CSV and JSON: true or false
  kCount,  // a whole number
  kTime,   // table: to 15 digits; CSV: shortest; JSON: the library's digits
  kRatio,  // table: 4 decimals; otherwise as kTime
  kRate,   // table: 6 significant digits; otherwise as kTime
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
Figure count(uint64_t value, bool present = true) {
  return {Kind::kCount, present, {}, false, value};
}
Figure time(double value, bool present = true) {
  return {Kind::kTime, present, {}, false, 0, value};
}
Figure ratio(double value, bool present = true) {
  return {Kind::kRatio, present, {}, false, 0, value};
}
Figure rate(double value, bool present) {
  return {Kind::kRate, present, {}, false, 0, value};
}
Figure none() { return time(0, false); }

// A column of the per-node report: its name, whether it is text (aligned
// left in the table), its figure in a node's row (with its file's summary at
// hand) and in the table's total line.
struct NodeColumn {
  const char* name;
  bool left;
  Figure (*of_row)(const StatsRow&, const FileSummary&);
  Figure (*of_total)(const FileSummary&);
};

// The figures about meeting the sender belong to receivers: the sender's
// row has none.
using R = const StatsRow&;
using S = const FileSummary&;
const NodeColumn kNodeColumns[] = {
    {"node", true, [](R r, S) { return text(r.key); },
     [](S) { return text("total"); }},
    {"sender", true, [](R r, S) { return flag(r.sender); },
     [](S) { return text(""); }},
    {"wakeups", false, [](R r, S) { return count(r.stats.wakeups); },
     [](S s) { return count(s.wakeups); }},
    {"awake", false, [](R r, S) { return time(r.stats.awake); },
     [](S s) { return time(s.awake); }},
    {"duty_cycle", false, [](R r, S) { return ratio(r.stats.duty_cycle); },
     [](S s) { return ratio(s.mean_duty_cycle, s.nodes > 0); }},
    {"shared_with_sender", false,
     [](R r, S) { return time(r.stats.shared, !r.sender); },
     [](S s) { return time(s.shared); }},
    {"meetings", false,
     [](R r, S) { return count(r.stats.meetings, !r.sender); },
     [](S s) { return count(s.meetings); }},
    {"first_meeting", false,
     [](R r, S) {
       return time(r.stats.first_meeting, r.stats.met && !r.sender);
     },
     [](S) { return none(); }},
    {"longest_wait", false,
     [](R r, S) {
       return time(r.stats.longest_wait, r.stats.met && !r.sender);
     },
     [](S) { return none(); }},
    {"longest_wait_open", false,
     [](R r, S s) {
       return time(longest_wait_open(r.stats, s.span), !r.sender);
     },
     [](S) { return none(); }},
    {"span", false, [](R, S s) { return time(s.span); },
     [](S s) { return time(s.span); }},
    {"energy", false,
     [](R r, S s) { return time(node_energy(r, s.span), r.has_power); },
     [](S) { return none(); }},
    {"mean_power", false,
     [](R r, S s) {
       return rate(node_energy(r, s.span) / s.span, r.has_power && s.span > 0);
     },
     [](S) { return none(); }},
    {"energy_to_first_meeting", false,
     [](R r, S) {
       const bool present = !r.sender && has_energy_to_first_meeting(r);
       return time(present ? energy_to_first_meeting(r) : 0, present);
     },
     [](S) { return none(); }},
};

// A column of the summary, a row per file (and of the JSON report's total).
struct SummaryColumn {
  const char* name;
  Figure (*of)(const FileSummary&);
};

// A distribution's figure, present when some receiver met the sender.
Figure met(const FileSummary& s, double value) {
  return time(value, s.receivers_met > 0);
}

const SummaryColumn kSummaryColumns[] = {
    {"nodes", [](S s) { return count(s.nodes); }},
    {"receivers", [](S s) { return count(s.receivers); }},
    {"wakeups", [](S s) { return count(s.wakeups); }},
    {"awake", [](S s) { return time(s.awake); }},
    {"mean_duty_cycle",
     [](S s) { return ratio(s.mean_duty_cycle, s.nodes > 0); }},
    {"shared_with_sender", [](S s) { return time(s.shared); }},
    {"meetings", [](S s) { return count(s.meetings); }},
    {"receivers_met", [](S s) { return count(s.receivers_met); }},
    {"first_meeting_mean", [](S s) { return met(s, s.first_meeting.mean); }},
    {"first_meeting_median",
     [](S s) { return met(s, s.first_meeting.median); }},
    {"first_meeting_p95", [](S s) { return met(s, s.first_meeting.p95); }},
    {"first_meeting_max", [](S s) { return met(s, s.first_meeting.max); }},
    {"longest_wait_mean", [](S s) { return met(s, s.longest_wait.mean); }},
    {"longest_wait_median", [](S s) { return met(s, s.longest_wait.median); }},
    {"longest_wait_p95", [](S s) { return met(s, s.longest_wait.p95); }},
    {"longest_wait_max", [](S s) { return met(s, s.longest_wait.max); }},
    {"span", [](S s) { return time(s.span); }},
    {"mean_energy", [](S s) { return time(s.mean_energy, s.powered > 0); }},
    {"mean_power",
     [](S s) { return rate(s.mean_power, s.powered > 0 && s.span > 0); }},
    {"mean_energy_to_first_meeting",
     [](S s) {
       return time(s.mean_energy_to_first_meeting, s.powered_discovered > 0);
     }},
    {"receivers_powered", [](S s) { return count(s.powered); }},
    {"mean_energy_to_discovery",
     [](S s) { return time(s.mean_energy_to_discovery, s.powered > 0); }},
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
      if (!f.present) return table ? "-" : "";
      return std::to_string(f.count);
    case Kind::kTime:
      if (!f.present) return table ? "-" : "";
      return table ? printed("%.15g", f.real) : shortest_real(f.real);
    case Kind::kRatio:
      if (!f.present) return table ? "-" : "";
      return table ? printed("%.4f", f.real) : shortest_real(f.real);
    case Kind::kRate:
      if (!f.present) return table ? "-" : "";
      return table ? printed("%.6g", f.real) : shortest_real(f.real);
  }
  return "";
}

// Appends the figure as a JSON value: reals in their shortest text that
// reads back, as in CSV.
void append_json(const Figure& f, std::string* out) {
  if (!f.present) {
    *out += "null";
    return;
  }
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
    case Kind::kRate:
      *out += shortest_real(f.real);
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

std::vector<SummaryFigure> summary_figures(const FileSummary& summary) {
  std::vector<SummaryFigure> figures;
  for (const SummaryColumn& column : kSummaryColumns) {
    const Figure f = column.of(summary);
    const bool whole = f.kind == Kind::kCount;
    figures.push_back({column.name, f.present, whole,
                       whole ? static_cast<double>(f.count) : f.real});
  }
  return figures;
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

// Gathers text into pieces of about 1 MiB for a sink.
class StatsReport::PieceWriter {
 public:
  // With no sink, it gathers the whole text and never hands it over.
  PieceWriter(const TextSink* sink, std::string* err)
      : sink_(sink), err_(err) {}
  std::string& text() { return text_; }
  // Hands the text over once it is large enough, or when `all`.
  bool flush(bool all = false) {
    if (sink_ == nullptr || text_.empty() ||
        (!all && text_.size() < (size_t{1} << 20))) {
      return true;
    }
    const bool taken = (*sink_)(text_, err_);
    text_.clear();
    return taken;
  }

 private:
  const TextSink* sink_;
  std::string* err_;
  std::string text_;
};

// A file of the report: its rows until it is rendered, then its text (the
// table's cells escaped, each ended by a NUL, which escaping leaves none of).
struct StatsReport::File {
  std::string name;
  NodeKeys keys;
  std::vector<StatsRow> rows;  // none with --summary, none once rendered
  FileSummary summary;
  bool rendered = false;
  std::string text;
};

StatsReport::Part::Part() = default;
StatsReport::Part::Part(Part&&) noexcept = default;
StatsReport::Part& StatsReport::Part::operator=(Part&&) noexcept = default;
StatsReport::Part::~Part() = default;
StatsReport::~StatsReport() = default;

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
      cells.push_back(cell(column.of_row(row, file.summary), table));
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

StatsReport::Part StatsReport::prepare(std::string file,
                                       std::vector<StatsRow> rows,
                                       NodeKeys keys) const {
  auto prepared = std::make_unique<File>();
  prepared->name = std::move(file);
  prepared->summary = summarize(rows, options_.figures);
  if (!options_.summary) {
    prepared->keys = std::move(keys);
    prepared->rows = std::move(rows);
  }
  return finish_part(std::move(prepared));
}

StatsReport::Part StatsReport::prepare_summary(
    std::string file, const FileSummary& summary) const {
  auto prepared = std::make_unique<File>();
  prepared->name = std::move(file);
  prepared->summary = summary;
  return finish_part(std::move(prepared));
}

StatsReport::Part StatsReport::finish_part(std::unique_ptr<File> file) const {
  Part part;
  const bool table = options_.format == ReportFormat::kTable;
  const bool render = file->rows.size() <= options_.rendered_rows;
  if (table) part.widths_.assign(names_.size(), 0);
  // Cells as the table shows them: escaped, so that control bytes of a key
  // can neither break its line nor drive the terminal.
  if (options_.format == ReportFormat::kJson) {
    if (render) {
      PieceWriter out(nullptr, nullptr);
      write_json_file(*file, &out);
      file->text = std::move(out.text());
    }
  } else if (table || render) {
    for_each_line(*file, table, [&](const std::vector<std::string>& cells) {
      for (size_t c = 0; c < cells.size(); ++c) {
        if (!table) {
          if (c > 0) file->text += ',';
          file->text += cells[c];
          continue;
        }
        const std::string shown = escape_text(cells[c]);
        part.widths_[c] = std::max(part.widths_[c], display_width(shown));
        if (!render) continue;
        file->text += shown;
        file->text += '\0';
      }
      if (render) file->text += '\n';
    });
  }
  if (render) {
    file->rendered = true;
    std::vector<StatsRow>().swap(file->rows);
    NodeKeys().swap(file->keys);
  }
  part.file_ = std::move(file);
  return part;
}

void StatsReport::add(Part part) {
  for (size_t c = 0; c < part.widths_.size(); ++c) {
    widths_[c] = std::max(widths_[c], part.widths_[c]);
  }
  files_.push_back(std::move(part.file_));
}

void StatsReport::add_file(std::string file, std::vector<StatsRow> rows,
                           NodeKeys keys) {
  add(prepare(std::move(file), std::move(rows), std::move(keys)));
}

void StatsReport::add_summary(std::string file, const FileSummary& summary) {
  add(prepare_summary(std::move(file), summary));
}

bool StatsReport::write(const TextSink& sink, std::string* err) const {
  PieceWriter out(&sink, err);
  const bool ok = options_.format == ReportFormat::kJson ? write_json(&out)
                                                         : write_lines(&out);
  return ok && out.flush(true);
}

bool StatsReport::write_json(PieceWriter* out) const {
  std::string& piece = out->text();
  bool ok = true;
  piece += "{\n    \"files\": [";
  for (size_t f = 0; f < files_.size() && ok; ++f) {
    piece += f == 0 ? "\n        {" : ",\n        {";
    if (files_[f]->rendered) {
      piece += files_[f]->text;
      ok = out->flush();
    } else {
      ok = write_json_file(*files_[f], out);
    }
    piece += "\n        }";
  }
  piece += files_.empty() ? "]\n}\n" : "\n    ]\n}\n";
  return ok;
}

bool StatsReport::write_json_file(const File& file, PieceWriter* out) const {
  // A file's object is an entry of the "files" array, its members at 12
  // blanks, a node's at 20.
  std::string& piece = out->text();
  append_json_member("file", text(file.name), 12, true, &piece);
  if (options_.summary) {
    append_json_summary(file.summary, 12, false, &piece);
    return true;
  }
  bool ok = true;
  piece += ",\n            \"nodes\": [";
  for (size_t r = 0; r < file.rows.size() && ok; ++r) {
    piece += r == 0 ? "\n                {" : ",\n                {";
    bool first = true;
    for (const NodeColumn& column : kNodeColumns) {
      append_json_member(column.name, column.of_row(file.rows[r], file.summary),
                         20, first, &piece);
      first = false;
    }
    piece += "\n                }";
    ok = out->flush();
  }
  piece += file.rows.empty() ? "]" : "\n            ]";
  piece += ",\n            \"total\": {";
  append_json_summary(file.summary, 16, true, &piece);
  piece += "\n            }";
  return ok;
}

template <typename Cells>
void StatsReport::append_line(const Cells& cells, bool escaped,
                              std::string* out) const {
  // A table's line: text columns align left, figures right, and the line
  // ends without blanks; a CSV line joins its fields with commas.
  const bool table = options_.format == ReportFormat::kTable;
  const size_t begin = out->size();
  for (size_t c = 0; c < cells.size(); ++c) {
    if (!table) {
      if (c > 0) *out += ',';
      *out += cells[c];
      continue;
    }
    std::string escaping;
    std::string_view shown = cells[c];
    if (!escaped) {
      escaping = escape_text(shown);
      shown = escaping;
    }
    const size_t pad = widths_[c] - display_width(shown);
    if (c > 0) *out += "  ";
    if (!left_[c]) out->append(pad, ' ');
    *out += shown;
    if (left_[c]) out->append(pad, ' ');
  }
  if (table) {
    const size_t end = out->find_last_not_of(' ');
    out->resize(end == std::string::npos || end < begin ? begin : end + 1);
  }
  *out += '\n';
}

bool StatsReport::write_lines(PieceWriter* out) const {
  std::string& piece = out->text();
  bool ok = true;
  const bool table = options_.format == ReportFormat::kTable;
  auto line = [&](const std::vector<std::string>& cells) {
    if (!ok) return;
    append_line(cells, false, &piece);
    ok = out->flush();
  };
  if (table || options_.header) {
    std::vector<std::string> header(names_.begin(), names_.end());
    line(header);
  }
  std::vector<std::string_view> cells;
  for (size_t f = 0; f < files_.size() && ok; ++f) {
    const File& file = *files_[f];
    if (!file.rendered) {
      for_each_line(file, table, line);
    } else if (!table) {
      piece += file.text;
      ok = out->flush();
    } else {
      // Lines of cells, each cell ended by a NUL.
      std::string_view rest = file.text;
      while (!rest.empty() && ok) {
        const size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        cells.clear();
        for (size_t nul; (nul = text.find('\0')) != std::string_view::npos;) {
          cells.push_back(text.substr(0, nul));
          text.remove_prefix(nul + 1);
        }
        append_line(cells, true, &piece);
        ok = out->flush();
      }
    }
  }
  return ok;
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
