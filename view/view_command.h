// The command line of scenario-view, read into one ViewCommand record.
#ifndef SCENARIOS_VIEW_VIEW_COMMAND_H_
#define SCENARIOS_VIEW_VIEW_COMMAND_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "view/stats_report.h"
#include "view/timeline_page.h"
#include "view/timeline_window.h"

enum class ViewAction { kHelp, kVersion, kStats, kPlot, kHtml };

// One parsed command line.
struct ViewCommand {
  ViewAction action = ViewAction::kHelp;
  // For kHelp: the command whose usage is asked for; empty for all.
  std::string help_topic;
  ReportOptions report;  // stats
  PlotOptions plot;      // plot; html takes its min_overlap
  // stats: leave out the files that cannot be read or are bad, naming them,
  // instead of stopping at the first; and how many files to read at a time.
  bool keep_going = false;
  size_t jobs = 1;
  // html: the most wake-ups the page holds in full.
  uint64_t max_wakeups = kPageWakeupBudget;
  // The documents, in order; "-" is standard input. plot takes one.
  std::vector<std::string> paths = {"-"};
};

// Returns the commands, stats, plot and html, each with its table of
// options: what the parser reads and the usage shows.
const std::vector<Command<ViewCommand>>& view_commands();

// Returns the usage text of `command` ("stats", "plot", "html"), or of the
// whole program for any other; line ends included. Made from the commands'
// option tables.
std::string view_usage(const std::string& command);

// Reads argv[1..argc-1] into *command. Returns false and fills *err with one
// line ("unknown command 'x'", "--span needs a value") when the line is not
// a command, and *topic with the command whose usage should follow (empty:
// the whole program's).
bool parse_view_command(int argc, const char* const* argv, ViewCommand* command,
                        std::string* err, std::string* topic);

#endif  // SCENARIOS_VIEW_VIEW_COMMAND_H_
