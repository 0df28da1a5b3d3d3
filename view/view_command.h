// The command line of scenario-view, read into one ViewCommand record.
#ifndef SCENARIOS_VIEW_VIEW_COMMAND_H_
#define SCENARIOS_VIEW_VIEW_COMMAND_H_

#include <string>

#include "stats_report.h"
#include "timeline_window.h"

enum class ViewAction { kHelp, kStats, kPlot };

// One parsed command line.
struct ViewCommand {
  ViewAction action = ViewAction::kHelp;
  ReportFormat format = ReportFormat::kTable;  // stats
  PlotOptions plot;                            // plot
  std::string path = "-";  // the document; "-" is standard input
};

// The usage text, line ends included.
extern const char kViewUsage[];

// Reads argv[1..argc-1] into *command. Returns false and fills *err ("unknown
// command 'x'") when the line is not a command; the caller answers that with
// the message and the usage text.
bool parse_view_command(int argc, const char* const* argv, ViewCommand* command,
                        std::string* err);

#endif  // SCENARIOS_VIEW_VIEW_COMMAND_H_
