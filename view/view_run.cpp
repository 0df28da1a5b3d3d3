#include "view_run.h"

#include <cerrno>
#include <cstring>
#include <utility>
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

RunOutcome run_view_command(const ViewCommand& command,
                            std::FILE* standard_input, const TextSink& sink,
                            std::string* err) {
  if (command.action == ViewAction::kPlot) {
    Timeline timeline;
    if (!read_file(
            command.paths.front(), standard_input,
            [&](std::FILE* in, std::string* why) {
              return collect_timeline(in, command.plot, &timeline, why);
            },
            err)) {
      return RunOutcome::kBadInput;
    }
    return sink(plot_timeline(timeline), err) ? RunOutcome::kDone
                                              : RunOutcome::kNotWritten;
  }
  ReportOptions options = command.report;
  if (command.paths.size() > 1) options.with_filename = true;
  StatsReport report(options);
  for (const std::string& path : command.paths) {
    std::vector<StatsRow> rows;
    NodeKeys keys;
    if (!read_file(
            path, standard_input,
            [&](std::FILE* in, std::string* why) {
              return collect_stats(in, &rows, &keys, why);
            },
            err)) {
      return RunOutcome::kBadInput;
    }
    report.add_file(path, std::move(rows), std::move(keys));
  }
  return report.write(sink, err) ? RunOutcome::kDone : RunOutcome::kNotWritten;
}

bool run_view_command(const ViewCommand& command, std::FILE* standard_input,
                      std::string* text, std::string* err) {
  text->clear();
  const RunOutcome outcome = run_view_command(
      command, standard_input,
      [text](std::string_view piece, std::string*) {
        *text += piece;
        return true;
      },
      err);
  if (outcome != RunOutcome::kDone) text->clear();
  return outcome == RunOutcome::kDone;
}
