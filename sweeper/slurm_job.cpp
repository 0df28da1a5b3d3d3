/*
 * Makes a Slurm array job for a sweep: the settings are planned and checked, the script and its
 * logs folder written, and the script handed to sbatch if asked. make_slurm_job runs the steps in
 * order and reports each result on the console; the others return false with the reason in *err,
 * or build a string. The settings pass from step to step, so they must be planned before the
 * script's path, text or summary is made.
 */
#include "sweeper/slurm_job.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "common/file_text.h"
#include "common/text_escape.h"
#include "sweeper/folder_lock.h"
#include "sweeper/generator_lookup.h"
#include "sweeper/sweep_folder.h"

extern char** environ;

// Fills *settings from the command and checks the strings that go into the script. After a false
// return *settings is only partly filled and must not be used.
bool plan_slurm_job(const SweepCommand& command,
                    const std::vector<SweepTask>& tasks,
                    const std::string& self, const std::string& generator,
                    SlurmSettings* settings, std::string* err) {
  settings->sweep = self;
  settings->generator = generator;
  settings->out_dir = absolute_path(command.out_dir);
  const std::string base =
      settings->out_dir.substr(settings->out_dir.rfind('/') + 1);
  // An output folder /data/runs/a names the job sweep-a; the root folder, with nothing after its
  // slash, gives sweep-root.
  settings->job_name = "sweep-" + (base.empty() ? std::string("root") : base);
  settings->partition = command.partition;
  settings->slices = command.slices;
  settings->cpus_per_task = command.cpus_per_task;
  settings->time_minutes = command.time_minutes;
  for (const std::string* path : {&settings->sweep, &settings->generator,
                                  &settings->out_dir, &settings->job_name}) {
    if (!is_plain_path(*path, err)) return false;
  }
  if (!settings->partition.empty() &&
      !is_plain_path(settings->partition, err)) {
    *err = "--partition: " + *err;
    return false;
  }
  // Comes last because it also works on the settings, which must hold the slices and CPUs by then.
  size_requests(tasks, settings);
  return true;
}

std::string slurm_job_script(const SweepCommand& command,
                             const SlurmSettings& settings) {
  // A script path given by the user is kept as it is; the default lies in the output folder.
  return command.script.empty() ? settings.out_dir + "/" + kScriptFile
                                : command.script;
}

bool write_slurm_job(const SlurmSettings& settings, const std::string& script,
                     std::string* err) {
  const std::string logs = settings.out_dir + "/logs";
  // An existing logs folder is no error, so the job can be written again.
  if (::mkdir(logs.c_str(), 0777) != 0 && errno != EEXIST) {
    *err = "cannot make the folder " + quote_text(logs) + ": " +
           std::strerror(errno);
    return false;
  }
  return write_file_atomically(script, slurm_script(settings), 0777, err);
}

// With 12 tasks, 4 slices and 1 CPU it reads "12 tasks in 4 array tasks, each with 1 CPU, " and
// then the memory and minutes.
std::string slurm_job_summary(const SlurmSettings& settings, size_t tasks,
                              const std::string& script) {
  const uint32_t cpus = settings.cpus_per_task;
  return quote_text(script) + ": " + std::to_string(tasks) + " tasks in " +
         std::to_string(settings.slices) + " array tasks, each with " +
         std::to_string(cpus) + " CPU" + (cpus == 1 ? "" : "s") + ", " +
         std::to_string(settings.memory_mib) + " MiB and " +
         std::to_string(settings.time_minutes) + " minutes";
}

bool submit_slurm_job(const std::string& script, std::string* err) {
  const char* const argv[] = {"sbatch", script.c_str(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "sbatch", nullptr, nullptr,
                              const_cast<char* const*>(argv), environ);
  // The error number is the return value; errno is not set for it.
  if (rc != 0) {
    *err = std::string("cannot run sbatch: ") + std::strerror(rc);
    return false;
  }
  int status = 0;
  // A signal that interrupts the wait must not be taken for the end of sbatch.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *err = "sbatch did not take the script";
    return false;
  }
  return true;
}

SweepOutcome make_slurm_job(const SweepCommand& command, const SweepGrid& grid,
                            const std::vector<SweepTask>& tasks,
                            const std::string& generator,
                            SweepConsole* console) {
  std::string err;
  SlurmSettings settings;
  bool another = false, busy = false;
  FolderLock
      lock;  // its gate, while the folder's record and script are written
  // The folder is made before its lock is opened, and the lock is held before the grid is
  // recorded. A failure in this chain gives 2; those after it give 3.
  if (!make_folders(command.out_dir, &err) ||
      !lock.open(command.out_dir, &err, &busy) ||
      !open_sweep_folder(command.out_dir, grid_text(grid), &err, &another) ||
      !plan_slurm_job(command, tasks, this_program(), generator, &settings,
                      &err)) {
    console->message(err);
    return {2, 0};
  }
  const std::string script = slurm_job_script(command, settings);
  if (!write_slurm_job(settings, script, &err)) {
    console->message(err);
    return {3, 0};
  }
  // The files are complete now, so the gate is not kept shut while sbatch runs.
  lock.release_gate();
  console->message(slurm_job_summary(settings, tasks.size(), script));
  if (!command.submit) {
    console->message("submit it with: sbatch " + script);
  } else if (!submit_slurm_job(script, &err)) {
    console->message(err);
    return {3, 0};
  }
  return {0, 0};
}
