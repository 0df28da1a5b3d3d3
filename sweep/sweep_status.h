// The status action: what a sweep's folder holds of its tasks, read without
// taking the folder's lock, and what Slurm says of the job that the slurm
// action submitted into it, as text, CSV or JSON.
#ifndef SCENARIOS_SWEEP_SWEEP_STATUS_H_
#define SCENARIOS_SWEEP_SWEEP_STATUS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/report_format.h"
#include "run/exit_outcome.h"
#include "run/slurm_queue.h"
#include "run/sweep_console.h"
#include "run/sweep_records.h"
#include "sweep/slurm_job.h"
#include "sweep/sweep_command.h"

// What became of a sweep's tasks so far.
struct TaskCounts {
  uint64_t tasks = 0;
  uint64_t done = 0;     // an ok row of the task, its file of that size
                         // (its figure record where no documents are kept)
  uint64_t failed = 0;   // a failed row of the task
  uint64_t running = 0;  // neither, a partial file of it there, its slice
                         // held by a run
  uint64_t missing = 0;  // none of those
};

// Counts `tasks` of `grid` in `dir` by `records` (load_records), `figures`
// (load_figures; read only where the grid keeps no documents), the
// folder's partial files (".FILE.part-PID") and its lock, probed
// (FolderLockProbe): a partial file whose slice no run holds was left by
// a run killed outright, and its task is missing.
TaskCounts count_tasks(const std::string& dir, const SweepGrid& grid,
                       const std::vector<SweepTask>& tasks,
                       const TaskRecords& records,
                       const FolderFigures& figures);

// Loads `dir`'s records as load_records does and, when `grid` keeps no
// documents, its figure records as load_figures does, taking no lock: a
// running slice adds rows and records while it reads (one cut short is
// left out), and when a journal goes while it reads (a merge), it reads
// again, three times at most. Returns false and fills *err as those do.
bool read_records_now(const std::string& dir, const SweepGrid& grid,
                      TaskRecords* records, FolderFigures* figures,
                      std::string* err);

// What Slurm said of the folder's job, when one was submitted.
struct JobStatus {
  SubmittedJob job;
  bool asked = false;  // false: Slurm could not be asked (`error` says why)
  ArrayState state;
  std::string error;
  std::string script;  // the array's script as a shell word, to resubmit
};

// Returns the report: two lines of text ("tasks: ..." and, with a job,
// "slurm job ID: ...", then unfinished_lines of its tasks not completed), a CSV
// header and row, or one JSON object; `job` null when the folder has no job.
std::string status_report(const TaskCounts& counts, const JobStatus* job,
                          ReportFormat format);

// Returns the status's outcome: kDone every task done, kRefused a task
// failed, kTasksToCome some are not done yet and none failed.
ExitOutcome status_exit(const TaskCounts& counts);

// The status action on command.out_dir, its report written to `out` in
// command.format, each Slurm tool given `tool_seconds` (kSlurmToolSeconds
// in the program). kRefused when the folder is not a sweep's or cannot be
// read, kOutputError when `out` cannot be written, stopped_by when a stop
// signal comes while Slurm is asked (its tool killed, nothing written),
// else status_exit; Slurm that cannot be asked or does not answer in time
// is said on `console` in one line and in the report, and leaves the exit
// status to the tasks.
ExitOutcome sweep_status(const StatusRequest& command, double tool_seconds,
                         int out, SweepConsole* console);

#endif  // SCENARIOS_SWEEP_SWEEP_STATUS_H_
