// scenario-view: reads a scenario document and prints its stats or an SVG
// timeline of it, without changing it. Exit status: 0 done, 1 bad command
// line, 2 bad or unreadable input.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scenario_reader.h"
#include "stats_report.h"
#include "timeline_svg.h"
#include "wake_stats.h"

namespace {

const char kUsage[] =
    "Usage: scenario-view stats [--format table|csv|json] [FILE]\n"
    "       scenario-view plot [--nodes N] [--from T] [--until T] [FILE]\n"
    "FILE is a scenario document; '-' or none reads standard input.\n";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "scenario-view: %s\n%s", message.c_str(), kUsage);
  return 1;
}

int input_error(const std::string& source, const std::string& message) {
  std::fprintf(stderr, "scenario-view: %s: %s\n", source.c_str(),
               message.c_str());
  return 2;
}

bool write_out(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

bool parse_real(const char* text, double* value) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && errno == 0 && std::isfinite(*value);
}

// The stats rows in node order. Nodes before the sender wait for it; after
// it, each node's wake-ups are released as soon as its row is made.
bool collect_stats(std::FILE* in, std::vector<StatsRow>* rows,
                   std::string* err) {
  std::vector<Interval> sender;
  bool sender_seen = false;
  std::vector<NodeWakeups> waiting;
  std::vector<size_t> waiting_rows;
  const bool read = read_scenario(
      in,
      [&](NodeWakeups& node) {
        rows->push_back(StatsRow{node.key, node.is_sender, NodeStats()});
        if (node.is_sender && !sender_seen) {
          sender_seen = true;
          sender = merge_wakeups(node);
          for (size_t i = 0; i < waiting.size(); ++i) {
            (*rows)[waiting_rows[i]].stats = node_stats(waiting[i], sender);
          }
          waiting.clear();
          waiting_rows.clear();
        }
        if (sender_seen) {
          rows->back().stats = node_stats(node, sender);
        } else {
          waiting_rows.push_back(rows->size() - 1);
          waiting.push_back(std::move(node));
        }
      },
      err);
  for (size_t i = 0; i < waiting.size(); ++i) {  // no sender at all
    (*rows)[waiting_rows[i]].stats = node_stats(waiting[i], sender);
  }
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage_error("no command");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command != "stats" && command != "plot") {
    return usage_error("unknown command '" + command + "'");
  }
  ReportFormat format = ReportFormat::kTable;
  PlotOptions plot;
  const char* path = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (command == "stats" && arg == "--format" && has_value) {
      const std::string name = argv[++i];
      if (name == "table") {
        format = ReportFormat::kTable;
      } else if (name == "csv") {
        format = ReportFormat::kCsv;
      } else if (name == "json") {
        format = ReportFormat::kJson;
      } else {
        return usage_error("unknown format '" + name + "'");
      }
    } else if (command == "plot" && arg == "--nodes" && has_value) {
      char* end = nullptr;
      const char* text = argv[++i];
      errno = 0;
      const long long n = std::strtoll(text, &end, 10);
      if (end == text || *end != '\0' || errno != 0 || n < 1) {
        return usage_error(
            std::string("--nodes takes a whole number from 1: '") + text + "'");
      }
      plot.nodes = static_cast<size_t>(n);
    } else if (command == "plot" && (arg == "--from" || arg == "--until") &&
               has_value) {
      double value = 0;
      if (!parse_real(argv[++i], &value)) {
        return usage_error(arg + " takes a finite number: '" + argv[i] + "'");
      }
      if (arg == "--from") {
        plot.has_from = true;
        plot.from = value;
      } else {
        plot.has_until = true;
        plot.until = value;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option or missing value: '" + arg + "'");
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return usage_error("more than one file");
    }
  }
  if (plot.has_from && plot.has_until && !(plot.from < plot.until)) {
    return usage_error("--from must be below --until");
  }

  const bool from_stdin = path == nullptr || std::strcmp(path, "-") == 0;
  const std::string source = from_stdin ? "standard input" : path;
  std::FILE* in = from_stdin ? stdin : std::fopen(path, "rb");
  if (in == nullptr) return input_error(source, std::strerror(errno));

  std::string err;
  std::string text;
  if (command == "stats") {
    std::vector<StatsRow> rows;
    if (!collect_stats(in, &rows, &err)) return input_error(source, err);
    text = format_report(rows, format);
  } else {
    PlotInput input;
    const bool read = read_scenario(
        in,
        [&](NodeWakeups& node) {
          ++input.total_nodes;
          input.total_wakeups += node.starts.size();
          if (input.shown.size() < plot.nodes) {
            input.shown.push_back(std::move(node));
          }
        },
        &err);
    if (!read) return input_error(source, err);
    text = plot_timeline(input, plot);
  }
  if (!from_stdin) std::fclose(in);
  if (!write_out(text)) {
    std::fprintf(stderr, "scenario-view: cannot write standard output: %s\n",
                 std::strerror(errno));
    return 3;
  }
  return 0;
}
