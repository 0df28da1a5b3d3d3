// Running a sweep into its output folder: the tasks of a slice that are not
// done run at once up to a count and the memory, each recorded in the
// slice's journal as it ends, until they are all done or a signal stops
// them; and the manifest merged from what the slices left.
#ifndef SCENARIOS_RUN_SWEEP_RUN_H_
#define SCENARIOS_RUN_SWEEP_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "run/exit_outcome.h"
#include "run/generator.h"
#include "run/grid_tasks.h"
#include "run/sweep_console.h"
#include "run/sweep_folder.h"
#include "run/task_scheduler.h"

struct RunSettings {
  std::string out_dir;
  size_t jobs = 1;
  Slice slice;
  uint64_t memory_budget = 0;  // bytes all running tasks may take together
};

// The figures of a task's text are made from memory up to a size; a longer
// text is read back from its file. What the running tasks may hold so is set
// aside from the memory the scheduler shares among them.
constexpr size_t kMostTextInMemory = size_t{4} << 20;
// Less is never worth a file: its compressor alone takes more.
constexpr size_t kLeastTextInMemory = size_t{64} << 10;

// Returns the bytes of text each of `jobs` running tasks may hold in
// memory: half of `budget` shared among them, within kLeastTextInMemory and
// kMostTextInMemory.
size_t text_in_memory(uint64_t budget, size_t jobs);

// Opens the output folder for `grid` (open_sweep_folder) with its lock
// taken for the slice (sweeper/folder_lock.h), removes what no live run
// owns (remove_temporaries) and runs the slice's tasks of `tasks` that are
// not done (task_done) through `generator`, `settings.jobs` at a time,
// while SIGINT, SIGTERM and SIGHUP stop every run and leave no partial
// file. Each ended task's row is added to the slice's journal at once; a
// whole run (slice 1 of 1) then merges the manifest. kRefused for a folder
// that another run or merge holds, of another sweep, or with documents of
// another generator, kOutputError when the folder cannot be made; else as
// run_status says, stopped_by the signal that stopped it. Reports on
// `console`.
// REQUIRES: no other thread of the process takes those three signals.
ExitOutcome run_sweep(const SweepGrid& grid,
                      const std::vector<SweepTask>& tasks,
                      const RunSettings& settings, Generator* generator,
                      SweepConsole* console);

// Merges the manifest and journals of the sweep in `dir` (its sweep.txt)
// into manifest.csv, planned within `limit`, with the folder's lock taken
// whole, and reports the tasks that failed or are missing (kRefused then).
// kRefused for a folder that a run or merge holds or that holds no sweep,
// kOutputError when the manifest cannot be written.
ExitOutcome merge_sweep(const std::string& dir, const MemoryLimit& limit,
                        SweepConsole* console);

#endif  // SCENARIOS_RUN_SWEEP_RUN_H_
