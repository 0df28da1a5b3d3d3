#include "view_run.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "node_collection.h"
#include "timeline_svg.h"

namespace {

// Reads one document with `read`, naming it in *err when that fails.
template <typename Read>
bool read_file(const std::string& path, std::FILE* standard_input, Read read,
               std::string* err) {
  const bool from_stdin = path == "-";
  const std::string name = from_stdin ? "standard input" : path;
  std::FILE* in = from_stdin ? standard_input : std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *err = name + ": " + std::strerror(errno);
    return false;
  }
  std::string why;
  const bool done = read(in, &why);
  if (!from_stdin) std::fclose(in);
  if (!done) *err = name + ": " + why;
  return done;
}

}  // namespace

bool run_view_command(const ViewCommand& command, std::FILE* standard_input,
                      std::string* text, std::string* err) {
  text->clear();
  if (command.action == ViewAction::kPlot) {
    Timeline timeline;
    if (!read_file(
            command.paths.front(), standard_input,
            [&](std::FILE* in, std::string* why) {
              return collect_timeline(in, command.plot, &timeline, why);
            },
            err)) {
      return false;
    }
    *text = plot_timeline(timeline);
    return true;
  }
  ReportOptions options = command.report;
  if (command.paths.size() > 1) options.with_filename = true;
  StatsReport report(options);
  for (const std::string& path : command.paths) {
    std::vector<StatsRow> rows;
    if (!read_file(
            path, standard_input,
            [&](std::FILE* in, std::string* why) {
              return collect_stats(in, &rows, why);
            },
            err)) {
      return false;
    }
    report.add_file(path, rows);
  }
  *text = report.finish();
  return true;
}
