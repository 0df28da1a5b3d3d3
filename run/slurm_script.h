// The sbatch scripts of a sweep as a Slurm array job: each array task runs
// a slice of the sweep's tasks, and the first to start records the job in
// the folder's slurm-job.txt; the merge, NAME-merge-ID, runs once every
// task has ended, whether they failed or not, queued by the submission
// (or, for an array submitted by hand, by the first array task to start).
#ifndef SCENARIOS_RUN_SLURM_SCRIPT_H_
#define SCENARIOS_RUN_SLURM_SCRIPT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "run/grid_tasks.h"

struct SlurmSettings {
  std::string sweep;      // scenario-sweep itself, an absolute path
  std::string generator;  // the generator, an absolute path; "": built-in
  std::string out_dir;    // the output folder, an absolute path
  std::string job_name;
  std::string partition;     // empty: the cluster's default
  uint32_t slices = 0;       // array tasks; 0: size_requests chooses
  uint32_t max_running = 0;  // array tasks at once; 0: as Slurm allows
  uint32_t cpus_per_task = 1;
  uint64_t memory_mib = 0;  // each array task's request
  uint32_t time_minutes = 0;
  uint32_t merge_minutes = 10;  // the merge's, which reads every document
  // sbatch's options of both jobs; empty: none.
  std::string account, qos, constraint, mail_type, mail_user;
  bool requeue = false;
  std::vector<std::string> sbatch_args;  // more of them, each "--x=y"
  std::string dependency;                // the array's alone
};

// The variable that, set to "queued" in the array's environment, tells its
// tasks that the submission has queued the merge.
constexpr const char kMergeQueuedVariable[] = "SCENARIO_SWEEP_MERGE";

// How many times the merge tries a folder another process holds, and the
// seconds between two tries.
constexpr int kMergeTries = 5;
constexpr int kMergePauseSeconds = 60;

// Whether `path` may stand in the script as it is: letters, digits and
// "._/+-=@:,~" only (no blank, quote, '%' or '$'). Fills *err otherwise.
bool is_plain_path(const std::string& path, std::string* err);

// Whether `value` may stand as an option's value in an #SBATCH line:
// printable ASCII but for blanks, quotes, '\\' and '$' ("skylake|icelake",
// "END,FAIL", "--gres=gpu:1"). Fills *err otherwise.
bool is_sbatch_value(const std::string& value, std::string* err);

// Fills the requests of *settings from the tasks: slices (when 0, as many as
// tasks, at most 100), memory (the largest task's peak by the generator's
// estimate, times the CPUs, and for scenario-sweep 64 MiB and 256 bytes a
// task of the grid), time (when 0:
// the largest slice's text at 10 MB a second per CPU, plus 10 minutes),
// and the merge's time (every document's text at 100 MB a second, an upper
// bound of reading the compressed files to check them, plus 10 minutes).
void size_requests(const std::vector<SweepTask>& tasks,
                   SlurmSettings* settings);

// Returns the array's script. REQUIRES: every path of `settings`, and the
// partition, is_plain_path; the other options is_sbatch_value.
std::string slurm_script(const SlurmSettings& settings);

// Returns the merge's script, OUT/merge.sbatch, to be submitted with
// --dependency=afterany:ID --job-name=NAME-merge-ID: it runs "scenario-sweep
// merge OUT", and again, kMergePauseSeconds later, while another process
// holds the folder (it says "is busy"), kMergeTries times in all.
// REQUIRES: as slurm_script.
std::string merge_script(const SlurmSettings& settings);

#endif  // SCENARIOS_RUN_SLURM_SCRIPT_H_
