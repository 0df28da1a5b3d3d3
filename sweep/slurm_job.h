// A sweep as a Slurm array job: its requests from the command and the
// tasks, its script and folder of logs written, and the script handed to
// sbatch.
#ifndef SCENARIOS_SWEEP_SLURM_JOB_H_
#define SCENARIOS_SWEEP_SLURM_JOB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "run/exit_outcome.h"
#include "run/grid_tasks.h"
#include "run/slurm_script.h"
#include "run/sweep_console.h"
#include "sweep/sweep_command.h"

// Fills *settings for `tasks` as `command` asks: `self` (this program) and
// `generator` as they are, the output folder absolute, the job named
// "sweep-" and the folder's last name ("sweep-root" for /; a comma as
// '-'), the requests
// sized by size_requests, the default slices at most `max_array_size`
// (this Slurm's MaxArraySize). *note is "" or, when --slices asks for more
// slices than the grid has tasks, the line that says it was cut:
// "--slices 12: the grid has 7 tasks; 7 slices". Returns false and fills
// *err when a path or the partition may not stand in a script, or the
// slices are more than `max_array_size` (slices_fit). An empty
// `generator` is the built-in one.
bool plan_slurm_job(const SlurmRequest& command,
                    const std::vector<SweepTask>& tasks,
                    const std::string& self, const std::string& generator,
                    uint64_t max_array_size, SlurmSettings* settings,
                    std::string* note, std::string* err);

// Returns where the script goes: --script, else OUT/sweep.sbatch.
std::string slurm_job_script(const SlurmRequest& command,
                             const SlurmSettings& settings);

// Makes OUT/logs and writes the script to `script` and the merge's to
// OUT/merge.sbatch, executable. Returns false and fills *err when one fails.
bool write_slurm_job(const SlurmSettings& settings, const std::string& script,
                     std::string* err);

// Returns the line that says what the job asks for: "'S': 12 tasks in 4
// array tasks, each with 2 CPUs, 96 MiB and 11 minutes".
std::string slurm_job_summary(const SlurmSettings& settings, size_t tasks,
                              const std::string& script);

// The file of the output folder that names the job the slurm action
// submitted last: "ID NAME TASKS" (its array tasks) and a line end; one
// written before it said the tasks is "ID NAME".
constexpr const char kJobFile[] = "slurm-job.txt";

// A submitted array job: its id (digits), name (is_plain_path) and tasks.
struct SubmittedJob {
  std::string id;
  std::string name;
  uint64_t tasks = 0;  // its array tasks; 0: not recorded
};

// Reads what "sbatch --parsable" printed, "123" or "123;cluster", into *id.
// Returns false and fills *err when it is no job id.
bool read_sbatch_answer(const std::string& text, std::string* id,
                        std::string* err);

// Reads `dir`'s kJobFile into *job; *found false, and true returned, when
// there is none. Returns false and fills *err when it is not a plain file
// or does not hold a job's id and name, and the array's tasks (1 at least)
// when it has a third word.
bool read_submitted_job(const std::string& dir, SubmittedJob* job, bool* found,
                        std::string* err);

// Whether `dir` may have another job submitted: its kJobFile names none,
// or squeue lists neither array tasks of that job pending or running nor
// its merge yet to run (a job it no longer lists, or lists as ended, does
// not count), squeue and sacct given `seconds`. Returns false and fills
// *err ("job 12 of this folder is still queued or running: ...") when the
// job is live, Slurm cannot be asked, or the record cannot be read.
bool recorded_job_ended(const std::string& dir, double seconds,
                        std::string* err);

// Runs "sbatch --parsable SCRIPT" (its tasks told the merge is queued:
// kMergeQueuedVariable), sbatch found on PATH and given kSlurmToolSeconds,
// records the job's id, `name` and `tasks` (its array tasks) in
// OUT/slurm-job.txt, *job filled, and queues OUT/merge.sbatch after it with
// --dependency=afterany:ID, named NAME-merge-ID. Returns false and fills
// *err when sbatch cannot run, does not answer in time, does not exit 0 or
// prints no job id, or the record cannot be written (*err then names the
// job submitted, and for the merge the command that queues it).
bool submit_slurm_job(const std::string& script, const std::string& out_dir,
                      const std::string& name, uint64_t tasks,
                      SubmittedJob* job, std::string* err);

// The slurm action: asks Slurm for its MaxArraySize (ask_max_array_size,
// saying on `console` when it cannot), records the grid in the output
// folder, writes the job
// for this program and `generator`, reports what it asks for on `console`,
// and submits it when command.submit (refused while the job the folder
// records is live: recorded_job_ended); with command.wait, waits for it to
// end (wait_for_job) and merges as merge_sweep does, or stops waiting at a
// stop signal (stopped_by), leaving the job alone. kRefused for a folder
// of another sweep, a path a script cannot hold, more slices than Slurm
// takes or a live job,
// kOutputError for an output error or a Slurm out of reach while waiting;
// merge_sweep's after the wait.
ExitOutcome make_slurm_job(const SlurmRequest& command, const SweepGrid& grid,
                           const std::vector<SweepTask>& tasks,
                           const std::string& generator, SweepConsole* console);

#endif  // SCENARIOS_SWEEP_SLURM_JOB_H_
