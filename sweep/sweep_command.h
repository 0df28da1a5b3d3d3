// The command line of scenario-sweep: each command's own request, read by
// that command's table of options, which the usage shows.
#ifndef SCENARIOS_SWEEP_SWEEP_COMMAND_H_
#define SCENARIOS_SWEEP_SWEEP_COMMAND_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/command_line.h"
#include "common/report_format.h"
#include "run/grid_file.h"
#include "run/grid_tasks.h"
#include "run/task_scheduler.h"
#include "study/study_request.h"

// help [COMMAND], COMMAND --help: the usage of the command asked about.
struct HelpRequest {
  std::string topic;  // empty: the whole program's
};

// --version.
struct VersionRequest {};

// init [FILE]: where the example grid goes.
struct InitRequest {
  std::string file;  // empty (or "-"): standard output
};

// The folder a command works in: --out DIR, or its operand.
struct FolderRequest {
  std::string out_dir = "sweep";
  bool out_given = false;  // --out: no folder operand then
};

// run and slurm: the grid and the generator.
struct GridRequest : FolderRequest {
  std::string grid_file;           // --grid
  SweepGrid settings;              // --same-seeds, --compress, --no-documents
  std::vector<std::string> words;  // NAME=VALUES, read by read_setting
  std::string generator;           // --generator; empty: the built-in one
};

// run: the slice of the grid's tasks run here, how many at a time.
struct RunRequest : GridRequest {
  size_t jobs = 0;  // -j; 0: as the processors and the memory allow
  Slice slice;
};

// slurm: the array job that runs the grid.
struct SlurmRequest : GridRequest {
  uint32_t slices = 0;       // 0: as many as tasks, at most 100
  uint32_t max_running = 0;  // --max-running; 0: no cap
  uint32_t cpus_per_task = 1;
  uint32_t time_minutes = 0;  // 0: from the estimate
  std::string partition;
  // sbatch's options of the array and its merge; empty: none.
  std::string account, qos, constraint, mail_type, mail_user;
  bool requeue = false;
  std::vector<std::string> sbatch_args;  // --sbatch-arg, each "--x=y"
  std::string dependency;                // the array's alone
  std::string script;                    // empty: OUT/sweep.sbatch
  bool submit = false;
  bool wait = false;  // --wait: submit, wait for the array, merge
};

// merge [DIR].
struct MergeRequest : FolderRequest {};

// status [DIR]: its report's format.
struct StatusRequest : FolderRequest {
  ReportFormat format = ReportFormat::kTable;
};

enum class StudyKind { kSummary, kPlot, kReceivers };

// summary, plot and receivers: the study's request of the folders, its
// dirs the operands or --out's one (out_dir, the first of them).
struct StudyCommand : StudyRequest, FolderRequest {
  StudyKind kind = StudyKind::kSummary;
};

// What a command line asks for: one command's request (a fresh record:
// help, with the whole usage).
struct SweepCommand {
  std::variant<HelpRequest, VersionRequest, InitRequest, RunRequest,
               SlurmRequest, MergeRequest, StatusRequest, StudyCommand>
      request;
};

// Returns the commands, run, init, slurm, merge, status, summary, plot and
// receivers, each with its table of options: what the parser reads and the
// usage shows.
const std::vector<Command<SweepCommand>>& sweep_commands();

// Returns whether `command`, when what it writes loses its reader, ends
// quietly by SIGPIPE, as a filter does: every command whose work is its
// output (help and --version, init, status, summary, plot, receivers).
// run, slurm and merge work in their folder and tell only standard error
// how it goes: they go on to the end when it is closed, its lines lost,
// and never leave the folder half written for it.
bool ends_when_reader_goes(const SweepCommand& command);

// Returns the usage text of `command` ("run", "init", "slurm", "merge",
// "status", "summary", "plot", "receivers"), or of the whole program for any
// other; line ends included. Made from the commands' option tables.
std::string sweep_usage(const std::string& command);

// Reads argv[1..argc-1] into *command. Returns false and fills *err with one
// line ("unknown option '--x'", "--slices needs a value") when the line is
// not a command, and *topic with the command whose usage should follow
// (empty: the whole program's).
bool parse_sweep_command(int argc, const char* const* argv,
                         SweepCommand* command, std::string* err,
                         std::string* topic);

#endif  // SCENARIOS_SWEEP_SWEEP_COMMAND_H_
