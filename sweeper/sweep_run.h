// Running a sweep into its output folder: the folder's identity, the tasks
// of a slice run at once up to a count and the memory, resumption from the
// manifest, and the manifest merged.
#ifndef SCENARIOS_SWEEPER_SWEEP_RUN_H_
#define SCENARIOS_SWEEPER_SWEEP_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "sweeper/sweep_console.h"
#include "sweeper/sweep_grid.h"

// Slice `index` of `count` (1-based): the tasks whose index modulo count is
// index - 1.
struct Slice {
  uint32_t index = 1;
  uint32_t count = 1;
};

struct RunSettings {
  std::string out_dir;
  size_t jobs = 1;
  std::string generator;  // an absolute path
  Slice slice;
  uint64_t memory_budget = 0;  // bytes all running tasks may take together
};

// How a run or merge ended, as the exit status says it: 0 every task done,
// 2 a task failed or is missing, or the folder holds another sweep, 3 an
// output error; `signal` when a signal stopped it.
struct SweepOutcome {
  int status = 0;
  int signal = 0;
};

// Makes `dir` (and its parents) when absent and records that it holds the
// sweep `identity` (grid_text) in its sweep.txt. Returns false and fills
// *err when it holds another sweep or cannot be made.
bool open_sweep_folder(const std::string& dir, const std::string& identity,
                       std::string* err);

// Reads the sweep that `dir` holds from its sweep.txt into *grid.
bool read_sweep_folder(const std::string& dir, SweepGrid* grid,
                       std::string* err);

// Runs the slice's tasks of `tasks` that are not done, `settings.jobs` at a
// time, while SIGINT, SIGTERM and SIGHUP stop every generator and leave no
// partial file. A task is done when its row says ok and its file is there
// with that size and checksum. Each ended task's row is added to the
// slice's journal at once; a whole run (slice 1 of 1) then merges the
// manifest. Reports on `console`.
// REQUIRES: open_sweep_folder(settings.out_dir, ...) succeeded.
SweepOutcome run_sweep(const SweepGrid& grid,
                       const std::vector<SweepTask>& tasks,
                       const RunSettings& settings, SweepConsole* console);

// Merges the manifest and journals of `dir` into manifest.csv and reports
// the tasks that failed or are missing.
SweepOutcome merge_sweep(const std::string& dir, const SweepGrid& grid,
                         const std::vector<SweepTask>& tasks,
                         SweepConsole* console);

// Returns "crc32:" and the CRC-32 of the file at `path`, or "" when it
// cannot be read.
std::string generator_identity(const std::string& path);

// The folder's files.
constexpr const char kIdentityFile[] = "sweep.txt";
constexpr const char kManifestFile[] = "manifest.csv";
constexpr const char kJournalFolder[] = "journal";

#endif  // SCENARIOS_SWEEPER_SWEEP_RUN_H_
