// What Slurm says of a sweep's array job: squeue's and sacct's lines read
// into counts of array tasks by state, and the two run without a shell.
#ifndef SCENARIOS_RUN_SLURM_QUEUE_H_
#define SCENARIOS_RUN_SLURM_QUEUE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where an ArrayState came from.
enum class JobSource {
  kQueue,       // squeue lists the array
  kAccounting,  // squeue no longer does; sacct does
  kGone,        // neither: ended and forgotten, or never known
};

// Array tasks of one state: ids `low` to `high`, `step` apart.
struct TaskSpan {
  uint64_t low = 0, high = 0, step = 1;
  std::string state;   // Slurm's word: "TIMEOUT", "PENDING"...
  bool ended = false;  // ended without completing (FAILED, CANCELLED...)
};

// The array tasks of one job by state, and the sweep's merge jobs that
// have not ended.
struct ArrayState {
  JobSource source = JobSource::kGone;
  uint64_t pending = 0;    // waiting to start (held and requeued too)
  uint64_t running = 0;    // started, suspended or ending
  uint64_t completed = 0;  // ended with status 0
  uint64_t failed = 0;     // failed, cancelled, out of time or memory...
  uint64_t unknown = 0;    // of `tasks`, those Slurm no longer knows of
  uint64_t tasks = 0;      // the array's size; 0: not known
  uint64_t merges = 0;     // merge jobs pending or running
  std::string note;        // kGone: why sacct could not say more, or ""
  // The tasks by id not completed, each with its state, in Slurm's order;
  // those of `tasks` Slurm does not know "UNKNOWN", ended once none is
  // pending or running.
  std::vector<TaskSpan> unfinished;
  std::vector<TaskSpan> completed_ids;  // those completed, neighbours joined
};

// Whether the array has tasks still to end, or a merge is still to come.
bool array_active(const ArrayState& state);

// Reads lines "JOBID|STATE|NAME" (squeue -o '%i|%T|%j', or sacct -P -o
// JobID,State,JobName) into *state: the tasks of array job `job` ("J_5",
// "J_[0-3,7%2]", or "J" itself) counted by state, those of ids from 0 to
// `size` - 1 alone (every id when `size` is 0: not known; a count past
// 64 bits as UINT64_MAX), and the lines named `merge_name` that have not
// ended counted as merges; other jobs' lines are skipped, blank lines too.
// Returns false and fills *err, naming the line, when one is not of that
// form (an id past 64 bits, a range from high to low, "J_[]") or its state
// is none Slurm has.
bool read_job_states(std::string_view text, const std::string& job,
                     uint64_t size, const std::string& merge_name,
                     ArrayState* state, std::string* err);

// How long a call of a Slurm tool (squeue, sacct, sbatch) may take, in
// seconds, before it is killed; and how long a killed one has to end on
// SIGTERM before SIGKILL.
constexpr double kSlurmToolSeconds = 60;
constexpr double kSlurmToolGraceSeconds = 2;

// Runs `argv` (argv[0] found on PATH) without a shell, in a process group
// of its own, its standard input /dev/null and the stop signals at their
// defaults, and waits for it up to `seconds`, keeping up to 16 MiB of its
// standard output in *out. Kills its whole group (SIGTERM, then SIGKILL)
// when it runs longer, or at once when SIGINT, SIGTERM or SIGHUP is pending
// (held by StopSignals: left pending for its taker). Returns false and
// fills *err ("squeue: " and its first line of standard error, its control
// bytes as escape_text shows them, "squeue did
// not answer in 60 s", or why it could not run) when it cannot run, is
// killed or does not exit 0. Without `own_group` the tool stays in this
// process's group, where a stop from the terminal reaches it too, and only
// the tool itself is killed.
bool run_slurm_tool(const std::vector<std::string>& argv, double seconds,
                    std::string* out, std::string* err, bool own_group = true);

// Asks squeue about array job `job` of `size` tasks (0: not known) named
// `name` and its merge, named `name`-merge-`job` (slurm_script), and sacct
// about the array when squeue lists none of its tasks, each given
// `seconds` (run_slurm_tool); fills *state, the tasks of `size` that
// neither knows of as unknown. Returns false and fills *err when squeue
// cannot be asked, is killed, or answers what read_job_states refuses;
// sacct's failure (accounting off) leaves kGone with its note.
bool ask_slurm(const std::string& job, const std::string& name, uint64_t size,
               double seconds, ArrayState* state, std::string* err);

// Returns the tasks not completed, each state once with its ids, the
// lowest first: "3,7-9 TIMEOUT; 4 CANCELLED; 10-99 PENDING"; "" when none.
std::string unfinished_text(const ArrayState& state);

// Returns the ids of the tasks that ended without completing as sbatch's
// --array takes them, ranges merged: "3,7-9", "10-20:2"; "" when none.
std::string resubmit_ids(const ArrayState& state);

// Returns the lines that name the tasks not completed and the one command
// that submits again those that ended so, each line "\n"-ended: "array
// tasks not completed: ...", "submit them again: sbatch --array=3,7-9
// SCRIPT"; "" when every known task completed.
std::string unfinished_lines(const ArrayState& state,
                             const std::string& script);

// Returns the state in one line: "4 pending, 1 running, 3 completed, 0
// failed in the queue; the merge is yet to run" and its kin, failures by
// their states ("2 failed (1 TIMEOUT, 1 CANCELLED)"); when Slurm
// knows only some of the array's tasks, "236 of the array's 1,001 tasks in
// the queue: 0 pending, 0 running, 236 completed, 0 failed; 765 unknown".
std::string array_state_text(const ArrayState& state);

#endif  // SCENARIOS_RUN_SLURM_QUEUE_H_
