#include "stats_report.h"

#include <algorithm>
#include <cstdio>

#include "display_text.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {

const char* const kColumns[] = {"node",    "sender",     "wakeups",
                                "awake",   "duty_cycle", "shared_with_sender",
                                "meetings"};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

struct Totals {
  NodeStats sum;  // duty_cycle holds the mean
  size_t nodes = 0;
};

Totals totals(const std::vector<StatsRow>& rows) {
  Totals t;
  t.nodes = rows.size();
  for (const StatsRow& row : rows) {
    t.sum.wakeups += row.stats.wakeups;
    t.sum.awake += row.stats.awake;
    t.sum.duty_cycle += row.stats.duty_cycle;
    t.sum.shared += row.stats.shared;
    t.sum.meetings += row.stats.meetings;
  }
  if (t.nodes > 0) t.sum.duty_cycle /= static_cast<double>(t.nodes);
  return t;
}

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

// The cells of one line, in column order.
std::vector<std::string> cells(const std::string& key, const char* sender,
                               const NodeStats& s) {
  return {key,
          sender,
          std::to_string(s.wakeups),
          time_text(s.awake),
          ratio_text(s.duty_cycle),
          time_text(s.shared),
          std::to_string(s.meetings)};
}

std::vector<std::vector<std::string>> lines(const std::vector<StatsRow>& rows,
                                            const char* sender_mark,
                                            const char* other_mark) {
  std::vector<std::vector<std::string>> result;
  for (const StatsRow& row : rows) {
    result.push_back(
        cells(row.key, row.sender ? sender_mark : other_mark, row.stats));
  }
  result.push_back(cells("total", "", totals(rows).sum));
  return result;
}

std::string table(const std::vector<StatsRow>& rows) {
  std::vector<std::vector<std::string>> body = lines(rows, "*", "");
  // A key's control bytes would break its line or drive the terminal.
  for (auto& line : body) line[0] = escape_control_bytes(line[0]);
  body.insert(body.begin(),
              std::vector<std::string>(kColumns, kColumns + kColumnCount));
  size_t width[kColumnCount] = {};
  for (const auto& line : body) {
    for (size_t c = 0; c < kColumnCount; ++c) {
      width[c] = std::max(width[c], line[c].size());
    }
  }
  std::string text;
  for (const auto& line : body) {
    std::string out;
    for (size_t c = 0; c < kColumnCount; ++c) {
      const std::string pad(width[c] - line[c].size(), ' ');
      if (c > 0) out += "  ";
      // Text columns align left, figures right.
      out += c < 2 ? line[c] + pad : pad + line[c];
    }
    out.erase(out.find_last_not_of(' ') + 1);
    text += out + "\n";
  }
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

std::string csv(const std::vector<StatsRow>& rows) {
  std::vector<std::vector<std::string>> body = lines(rows, "true", "false");
  body.insert(body.begin(),
              std::vector<std::string>(kColumns, kColumns + kColumnCount));
  std::string text;
  for (const auto& line : body) {
    for (size_t c = 0; c < kColumnCount; ++c) {
      if (c > 0) text += ',';
      text += csv_field(line[c]);
    }
    text += "\n";
  }
  return text;
}

template <typename Writer>
void json_figures(Writer& w, const NodeStats& s, const char* duty_key) {
  w.Key("wakeups");
  w.Uint64(s.wakeups);
  w.Key("awake");
  w.Double(s.awake);
  w.Key(duty_key);
  w.Double(s.duty_cycle);
  w.Key("shared_with_sender");
  w.Double(s.shared);
  w.Key("meetings");
  w.Uint64(s.meetings);
}

std::string json(const std::vector<StatsRow>& rows) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("nodes");
  w.StartArray();
  for (const StatsRow& row : rows) {
    w.StartObject();
    w.Key("node");
    w.String(row.key.data(), static_cast<rapidjson::SizeType>(row.key.size()));
    w.Key("sender");
    w.Bool(row.sender);
    json_figures(w, row.stats, "duty_cycle");
    w.EndObject();
  }
  w.EndArray();
  const Totals t = totals(rows);
  w.Key("total");
  w.StartObject();
  w.Key("nodes");
  w.Uint64(t.nodes);
  json_figures(w, t.sum, "mean_duty_cycle");
  w.EndObject();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace

std::string format_report(const std::vector<StatsRow>& rows,
                          ReportFormat format) {
  switch (format) {
    case ReportFormat::kCsv:
      return csv(rows);
    case ReportFormat::kJson:
      return json(rows);
    case ReportFormat::kTable:
      break;
  }
  return table(rows);
}
