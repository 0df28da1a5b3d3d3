#include "view_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const char kViewUsage[] =
    "Usage: scenario-view stats [--format table|csv|json] [FILE]\n"
    "       scenario-view plot [--nodes N] [--from T] [--until T] [FILE]\n"
    "FILE is a scenario document; '-' or none reads standard input.\n";

namespace {

// Reads a finite real; subnormal numbers are finite too, though strtod
// reports them as a range error. Fills *why when it refuses.
bool parse_real(const char* text, double* value, std::string* why) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(*value)) {
    *why = "";
    return false;
  }
  if (errno == ERANGE && *value == 0) {
    *why = " underflows to 0";
    return false;
  }
  return true;
}

bool parse_format(const std::string& name, ReportFormat* format) {
  if (name == "table") {
    *format = ReportFormat::kTable;
  } else if (name == "csv") {
    *format = ReportFormat::kCsv;
  } else if (name == "json") {
    *format = ReportFormat::kJson;
  } else {
    return false;
  }
  return true;
}

bool parse_count(const char* text, size_t* count) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || n < 1) return false;
  *count = static_cast<size_t>(n);
  return true;
}

}  // namespace

bool parse_view_command(int argc, const char* const* argv, ViewCommand* command,
                        std::string* err) {
  if (argc < 2) {
    *err = "no command";
    return false;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h") {
    command->action = ViewAction::kHelp;
    return true;
  }
  if (name != "stats" && name != "plot") {
    *err = "unknown command '" + name + "'";
    return false;
  }
  const bool stats = name == "stats";
  command->action = stats ? ViewAction::kStats : ViewAction::kPlot;
  bool has_path = false;
  PlotOptions& plot = command->plot;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (stats && arg == "--format" && has_value) {
      const std::string format = argv[++i];
      if (!parse_format(format, &command->format)) {
        *err = "unknown format '" + format + "'";
        return false;
      }
    } else if (!stats && arg == "--nodes" && has_value) {
      const char* text = argv[++i];
      if (!parse_count(text, &plot.nodes)) {
        *err =
            std::string("--nodes takes a whole number from 1: '") + text + "'";
        return false;
      }
    } else if (!stats && (arg == "--from" || arg == "--until") && has_value) {
      const char* text = argv[++i];
      const bool from = arg == "--from";
      std::string why;
      if (!parse_real(text, from ? &plot.from : &plot.until, &why)) {
        *err = arg + " takes a finite number: '" + text + "'" + why;
        return false;
      }
      (from ? plot.has_from : plot.has_until) = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      *err = "unknown option or missing value: '" + arg + "'";
      return false;
    } else if (!has_path) {
      has_path = true;
      command->path = arg;
    } else {
      *err = "more than one file";
      return false;
    }
  }
  if (plot.has_from && plot.has_until && !(plot.from < plot.until)) {
    *err = "--from must be below --until";
    return false;
  }
  return true;
}
