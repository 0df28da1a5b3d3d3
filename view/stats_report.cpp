#include "stats_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display_text.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {

const char* const kNodeColumns[] = {
    "node",     "sender",        "wakeups",
    "awake",    "duty_cycle",    "shared_with_sender",
    "meetings", "first_meeting", "longest_wait"};
const char* const kSummaryColumns[] = {"nodes",
                                       "wakeups",
                                       "awake",
                                       "mean_duty_cycle",
                                       "shared_with_sender",
                                       "meetings",
                                       "nodes_met",
                                       "worst_first_meeting",
                                       "worst_longest_wait"};

// A figure in the table: whole numbers as such, others to 15 digits.
std::string time_text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string ratio_text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void json_string(Writer& w, const std::string& text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// A figure that may be missing: null then.
void json_real(Writer& w, bool present, double value) {
  if (present) {
    w.Double(value);
  } else {
    w.Null();
  }
}

void json_summary(Writer& w, const FileSummary& s) {
  w.Key("nodes");
  w.Uint64(s.nodes);
  w.Key("wakeups");
  w.Uint64(s.wakeups);
  w.Key("awake");
  w.Double(s.awake);
  w.Key("mean_duty_cycle");
  w.Double(s.mean_duty_cycle);
  w.Key("shared_with_sender");
  w.Double(s.shared);
  w.Key("meetings");
  w.Uint64(s.meetings);
  w.Key("nodes_met");
  w.Uint64(s.nodes_met);
  w.Key("worst_first_meeting");
  json_real(w, s.nodes_met > 0, s.worst_first_meeting);
  w.Key("worst_longest_wait");
  json_real(w, s.nodes_met > 0, s.worst_longest_wait);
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
  if (options_.with_filename) columns_.push_back("file");
  if (options_.summary) {
    columns_.insert(columns_.end(), std::begin(kSummaryColumns),
                    std::end(kSummaryColumns));
  } else {
    columns_.insert(columns_.end(), std::begin(kNodeColumns),
                    std::end(kNodeColumns));
  }
  widths_.assign(columns_.size(), 0);
  if (options_.format != ReportFormat::kJson) {
    add_line(std::vector<std::string>(columns_.begin(), columns_.end()));
  }
}

void StatsReport::add_line(const std::vector<std::string>& cells) {
  if (options_.format == ReportFormat::kTable) {
    for (size_t c = 0; c < cells.size(); ++c) {
      // Control bytes of a key would break its line or drive the terminal.
      const std::string shown = escape_control_bytes(cells[c]);
      widths_[c] = std::max(widths_[c], display_width(shown));
      cells_ += shown;
      cells_ += '\0';
    }
    cells_ += '\n';
    return;
  }
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) text_ += ',';
    text_ += csv_field(cells[c]);
  }
  text_ += '\n';
}

void StatsReport::add_file(const std::string& file,
                           const std::vector<StatsRow>& rows) {
  const bool table = options_.format == ReportFormat::kTable;
  const FileSummary summary = summarize(rows);
  if (options_.format == ReportFormat::kJson) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    w.Key("file");
    json_string(w, file);
    if (options_.summary) {
      json_summary(w, summary);
    } else {
      w.Key("nodes");
      w.StartArray();
      for (const StatsRow& row : rows) {
        const NodeStats& s = row.stats;
        w.StartObject();
        w.Key("node");
        json_string(w, row.key);
        w.Key("sender");
        w.Bool(row.sender);
        w.Key("wakeups");
        w.Uint64(s.wakeups);
        w.Key("awake");
        w.Double(s.awake);
        w.Key("duty_cycle");
        w.Double(s.duty_cycle);
        w.Key("shared_with_sender");
        w.Double(s.shared);
        w.Key("meetings");
        w.Uint64(s.meetings);
        w.Key("first_meeting");
        json_real(w, s.met, s.first_meeting);
        w.Key("longest_wait");
        json_real(w, s.met, s.longest_wait);
        w.EndObject();
      }
      w.EndArray();
      w.Key("total");
      w.StartObject();
      json_summary(w, summary);
      w.EndObject();
    }
    w.EndObject();
    // Each file's object, indented as an entry of the "files" array.
    std::string entry(buffer.GetString(), buffer.GetSize());
    std::string indented = "        ";
    for (char c : entry) {
      indented += c;
      if (c == '\n') indented += "        ";
    }
    text_ += (first_file_ ? "\n" : ",\n") + indented;
    first_file_ = false;
    return;
  }
  auto real = [&](double value) {
    return table ? time_text(value) : shortest_real(value);
  };
  auto ratio = [&](double value) {
    return table ? ratio_text(value) : shortest_real(value);
  };
  auto maybe = [&](bool present, double value) {
    return present ? real(value) : std::string(table ? "-" : "");
  };
  auto line = [&](std::vector<std::string> cells) {
    if (options_.with_filename) cells.insert(cells.begin(), file);
    add_line(std::move(cells));
  };
  const FileSummary& s = summary;
  if (options_.summary) {
    line({std::to_string(s.nodes), std::to_string(s.wakeups), real(s.awake),
          ratio(s.mean_duty_cycle), real(s.shared), std::to_string(s.meetings),
          std::to_string(s.nodes_met),
          maybe(s.nodes_met > 0, s.worst_first_meeting),
          maybe(s.nodes_met > 0, s.worst_longest_wait)});
    return;
  }
  for (const StatsRow& row : rows) {
    const NodeStats& n = row.stats;
    line({row.key, row.sender ? (table ? "*" : "true") : (table ? "" : "false"),
          std::to_string(n.wakeups), real(n.awake), ratio(n.duty_cycle),
          real(n.shared), std::to_string(n.meetings),
          maybe(n.met, n.first_meeting), maybe(n.met, n.longest_wait)});
  }
  // The table's total line; CSV leaves totals to --summary.
  if (table) {
    line({"total", "", std::to_string(s.wakeups), real(s.awake),
          ratio(s.mean_duty_cycle), real(s.shared), std::to_string(s.meetings),
          "-", "-"});
  }
}

std::string StatsReport::finish() {
  if (options_.format == ReportFormat::kJson) {
    return "{\n    \"files\": [" + text_ +
           (first_file_ ? "]\n}\n" : "\n    ]\n}\n");
  }
  if (options_.format == ReportFormat::kCsv) return text_;
  // Text columns (file, node, sender) align left, figures right.
  const size_t text_columns =
      options_.summary ? 1 : (options_.with_filename ? 3 : 2);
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
    if (c >= text_columns) out.append(pad, ' ');
    out += cell;
    if (c < text_columns) out.append(pad, ' ');
    ++c;
    begin = end + 1;
  }
  return text;
}
