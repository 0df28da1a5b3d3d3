#include "view_run.h"

#include <vector>

#include "node_collection.h"
#include "timeline_svg.h"

bool run_view_command(const ViewCommand& command, std::FILE* in,
                      std::string* text, std::string* err) {
  if (command.action == ViewAction::kStats) {
    std::vector<StatsRow> rows;
    if (!collect_stats(in, &rows, err)) return false;
    *text = format_report(rows, command.format);
    return true;
  }
  Timeline timeline;
  if (!collect_timeline(in, command.plot, &timeline, err)) return false;
  *text = plot_timeline(timeline);
  return true;
}
