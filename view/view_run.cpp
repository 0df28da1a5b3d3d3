#include "view_run.h"

#include <vector>

#include "node_collection.h"

bool run_view_command(const ViewCommand& command, std::FILE* in,
                      std::string* text, std::string* err) {
  if (command.action == ViewAction::kStats) {
    std::vector<StatsRow> rows;
    if (!collect_stats(in, &rows, err)) return false;
    *text = format_report(rows, command.format);
    return true;
  }
  PlotInput input;
  if (!collect_plot_input(in, command.plot.nodes, &input, err)) return false;
  *text = plot_timeline(input, command.plot);
  return true;
}
