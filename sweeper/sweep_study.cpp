/*
 * Turns a finished sweep folder into a summary or a plot on the descriptor `out`. study_sweep
 * reads the grid back from the folder, plans the same tasks, reads their results and renders them
 * into one text; messages go to the console, apart from that output.
 */
#include "sweeper/sweep_study.h"

#include <unistd.h>

#include "common/memory_limit.h"
#include "common/write_all.h"
#include "study/picture_render.h"
#include "study/study_results.h"
#include "study/study_views.h"
#include "sweeper/sweep_folder.h"

std::string study_usage(const std::string& topic) {
  return sweep_usage(topic) + (topic == "plot" ? plot_figures_help() : "");
}

SweepOutcome study_sweep(const SweepCommand& command, size_t jobs, int out,
                         SweepConsole* console) {
  if (command.action == SweepAction::kPlot) {
    // Checked before the documents are read, which may take long.
    std::string refusal;
    const bool binary = command.look.picture != "svg";
    // When the format cannot be rendered, `refusal` comes from renders_format; the terminal check
    // applies only to formats other than svg, which is text.
    if (renders_format(command.look.picture, &refusal) && binary &&
        isatty(out) == 1) {
      refusal = "a " + command.look.picture +
                " picture is not for a terminal: send it to a file";
    }
    if (!refusal.empty()) {
      console->message(refusal);
      return {2, 0};
    }
  }
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::vector<TaskResult> results;
  std::string err, text, svg;
  std::vector<std::string> notes;  // numbers that JSON has as null
  // The steps depend on each other in this order, and the first to fail ends the chain with its
  // reason in `err`, before anything is written to `out`.
  const bool made =
      read_sweep_folder(command.out_dir, &grid, &err) &&
      plan_sweep(grid, memory_limit(), &tasks, &err) &&
      read_results(command.out_dir, grid, tasks, command.min_overlap, jobs,
                   &results, &err) &&
      (command.action == SweepAction::kSummary
           ? make_summary(command, grid, results, &text, &notes, &err)
           : make_plot(command, grid, results, &svg, &err) &&
                 render_picture(svg, command.look.picture, command.look.dpi,
                                &text, &err));
  if (!made) {
    console->message(err);
    return {2, 0};
  }
  for (const std::string& note : notes) console->message(note);
  if (!write_all(out, text.data(), text.size(), &err)) {
    console->message(err);
    return {3, 0};
  }
  // Checked after the output is written: tasks without figures do not withhold the result, but
  // they change the status to 2.
  const std::vector<std::string> without = tasks_without_figures(grid, results);
  for (const std::string& line : without)
    console->message("no figures: " + line);
  if (without.empty()) return {0, 0};
  console->message(std::to_string(without.size()) + " of " +
                   std::to_string(tasks.size()) + " tasks have no figures");
  return {2, 0};
}
