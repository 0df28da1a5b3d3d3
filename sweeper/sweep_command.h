// The command line of scenario-sweep, read into one SweepCommand record.
#ifndef SCENARIOS_SWEEPER_SWEEP_COMMAND_H_
#define SCENARIOS_SWEEPER_SWEEP_COMMAND_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/report_format.h"
#include "sweeper/sweep_grid.h"
#include "sweeper/sweep_run.h"

enum class SweepAction {
  kHelp,
  kVersion,
  kInit,
  kRun,
  kSlurm,
  kMerge,
  kStatus,
  kSummary,
  kPlot,
  kReceivers
};

// What plot's picture says and how it is made, beyond what it shows.
struct PlotLook {
  bool title_given = false, x_label_given = false, y_label_given = false;
  std::string title, x_label, y_label;  // --title, --x-label, --y-label
  std::string legend;                   // --legend KEY:NAME,...
  std::string reference;                // --reference FILE.csv
  double width = 504, height = 0;       // --size, pixels of 1/72 inch
  double font_size = 9;                 // --font-size, points
  std::string picture = "svg";          // --picture svg|pdf|png
  unsigned dpi = 300;                   // --dpi, for png
};

struct SweepCommand {
  SweepAction action = SweepAction::kHelp;
  std::string help_topic;  // kHelp: the command asked about; empty for all
  std::string init_file;   // kInit: where to write; empty for standard output
  std::string grid_file;   // --grid
  SweepGrid settings;      // --same-seeds, --compress, --no-documents
  std::vector<std::string> words;  // NAME=VALUES, read by read_setting
  std::string out_dir = "sweep";
  bool out_given = false;  // --out: merge, summary and plot take no DIR then
  // summary, plot and receivers: their folders, the operands or --out's
  std::vector<std::string> dirs;
  size_t jobs = 0;  // -j; 0: the processors this process may use
  std::string generator;
  Slice slice;
  // slurm
  uint32_t slices = 0;       // 0: as many as tasks, at most 100
  uint32_t max_running = 0;  // --max-running; 0: no cap
  uint32_t cpus_per_task = 1;
  uint32_t time_minutes = 0;  // 0: from the estimate
  std::string partition;
  std::string script;  // empty: OUT/sweep.sbatch
  bool submit = false;
  bool wait = false;  // --wait: submit, wait for the array, merge
  // summary, plot and status
  ReportFormat format = ReportFormat::kTable;
  bool grouped = false;  // --group-by
  std::string group_by;  // its parameters; empty: all but the seed
  double min_overlap = 0;
  bool has_by_time = false;  // --by-time: summary's discovered_by_T
  double by_time = 0;
  std::string columns;  // --columns: the table's columns; empty for all
  int digits = 0;       // --digits: significant digits; 0 for the format's
  std::string x, y, by, cdf;  // plot
  bool log_x = false, log_y = false;
  bool weigh_documents = false;  // --weigh documents: --cdf's weights
  bool from_documents = false;   // --from-documents: not the figure records
  PlotLook look;                 // plot: what it says and how it is drawn
};

// Returns the commands, run, init, slurm, merge, status, summary, plot and
// receivers, each with its table of options: what the parser reads and the
// usage shows.
const std::vector<Command<SweepCommand>>& sweep_commands();

// Returns the usage text of `command` ("run", "init", "slurm", "merge",
// "status", "summary", "plot", "receivers"), or of the whole program for any
// other; line
// ends included. Made from the commands' option tables.
std::string sweep_usage(const std::string& command);

// Reads argv[1..argc-1] into *command. Returns false and fills *err with one
// line ("unknown option '--x'", "--slices needs a value") when the line is
// not a command, and *topic with the command whose usage should follow
// (empty: the whole program's).
bool parse_sweep_command(int argc, const char* const* argv,
                         SweepCommand* command, std::string* err,
                         std::string* topic);

#endif  // SCENARIOS_SWEEPER_SWEEP_COMMAND_H_
