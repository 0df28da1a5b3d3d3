#include "sweeper/sweep_study.h"

#include "common/memory_limit.h"
#include "common/text_escape.h"
#include "common/write_all.h"
#include "study/study_results.h"
#include "study/study_views.h"
#include "sweeper/sweep_folder.h"

std::string study_usage(const std::string& topic) {
  return sweep_usage(topic) + (topic == "plot" ? plot_figures_help() : "");
}

namespace {

// Fills *results with the figures of `tasks` from the folder's figure
// records when they hold what `command` asks, else from its documents.
// Returns false and fills *err when neither can be read.
bool read_figures(const SweepCommand& command, const SweepGrid& grid,
                  const std::vector<SweepTask>& tasks, size_t jobs,
                  std::vector<TaskResult>* results, std::string* err) {
  const std::string& dir = command.out_dir;
  if (!grid.keep_documents && command.from_documents) {
    *err = quote_text(dir) + " keeps no documents (documents = none)";
    return false;
  }
  bool held = false;
  if (!command.from_documents &&
      !read_recorded_results(dir, grid, tasks, command.min_overlap, results,
                             &held, err)) {
    return false;
  }
  if (held) return true;
  if (!grid.keep_documents) {
    *err = quote_text(dir) + " keeps no documents, and " + *err;
    return false;
  }
  return read_results(dir, grid, tasks, command.min_overlap, jobs, results,
                      err);
}

}  // namespace

SweepOutcome study_sweep(const SweepCommand& command, size_t jobs, int out,
                         SweepConsole* console) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::vector<TaskResult> results;
  std::string err, text;
  std::vector<std::string> notes;  // numbers that JSON has as null
  const bool made =
      read_sweep_folder(command.out_dir, &grid, &err) &&
      plan_sweep(grid, memory_limit(), &tasks, &err) &&
      read_figures(command, grid, tasks, jobs, &results, &err) &&
      (command.action == SweepAction::kSummary
           ? make_summary(command, grid, results, &text, &notes, &err)
           : make_plot(command, grid, results, &text, &err));
  if (!made) {
    console->message(err);
    return {2, 0};
  }
  for (const std::string& note : notes) console->message(note);
  if (!write_all(out, text.data(), text.size(), &err)) {
    console->message(err);
    return {3, 0};
  }
  const std::vector<std::string> without = tasks_without_figures(grid, results);
  for (const std::string& line : without)
    console->message("no figures: " + line);
  if (without.empty()) return {0, 0};
  console->message(std::to_string(without.size()) + " of " +
                   std::to_string(tasks.size()) + " tasks have no figures");
  return {2, 0};
}
