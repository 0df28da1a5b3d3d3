// The command line of scenario-sweep, read into one SweepCommand record.
#ifndef SCENARIOS_SWEEP_SWEEP_COMMAND_H_
#define SCENARIOS_SWEEP_SWEEP_COMMAND_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/report_format.h"
#include "run/sweep_grid.h"
#include "run/sweep_run.h"
#include "study/study_request.h"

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

// What a command line asks for: the study's request (summary, plot,
// receivers; status takes its format) and the run's settings.
struct SweepCommand : StudyRequest {
  SweepAction action = SweepAction::kHelp;
  std::string help_topic;  // kHelp: the command asked about; empty for all
  std::string init_file;   // kInit: where to write; empty for standard output
  std::string grid_file;   // --grid
  SweepGrid settings;      // --same-seeds, --compress, --no-documents
  std::vector<std::string> words;  // NAME=VALUES, read by read_setting
  std::string out_dir = "sweep";
  bool out_given = false;  // --out: merge, summary and plot take no DIR then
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

#endif  // SCENARIOS_SWEEP_SWEEP_COMMAND_H_
