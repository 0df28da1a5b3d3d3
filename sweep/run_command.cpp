/*
 * Gathers what a command needs from this process and hands it on. Run and slurm both pass through
 * grid_and_generator, which plans the tasks and finds a named program, before they call run_sweep
 * or make_slurm_job. An empty generator path means the built-in generator from there on, and that
 * choice decides run's memory budget: the whole limit for a named program, a shared part for
 * documents made in this process.
 */
#include "sweep/run_command.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/write_all.h"
#include "run/generator_in_process.h"
#include "run/generator_lookup.h"
#include "run/generator_process.h"
#include "run/grid_init.h"
#include "run/job_fit.h"
#include "run/sweep_run.h"
#include "sweep/command_grid.h"
#include "sweep/slurm_job.h"

ExitOutcome init_command(const InitRequest& request, int out,
                         SweepConsole* console) {
  bool exists = false;
  std::string err;
  if (request.file.empty()) {
    const std::string text = example_grid_text();
    if (write_all(out, text.data(), text.size(), &err)) return kDone;
  } else if (init_grid_file(request.file, &exists, &err)) {
    return kDone;
  }
  console->message(err);
  // Only init_grid_file is given `exists`, so a failed write to `out` ends as kOutputError.
  return exists ? kRefused : kOutputError;
}

uint64_t built_in_budget(const MemoryLimit& limit, size_t jobs) {
  // Compared as text, so these words must stay the ones that memory_limit() gives for such a
  // limit. With any other source, 0 is passed as the address-space bound.
  const bool address_space =
      std::strcmp(limit.source, "address-space limit") == 0;
  return shared_task_budget(limit.bytes, address_space ? limit.bytes : 0,
                            limit.in_use, std::max<size_t>(jobs, 1), kRunWorker,
                            thread_reservation());
}

namespace {

// Fills *grid and *tasks from what `request` names, and *path with the
// program --generator names ("" for the built-in one). Returns false and
// says why on `console` when either is refused.
bool grid_and_generator(const GridRequest& request, SweepGrid* grid,
                        std::vector<SweepTask>* tasks, std::string* path,
                        SweepConsole* console) {
  std::string err;
  // The first refusal ends the test, so one message is said. Without --generator, find_generator
  // is not called and *path stays empty.
  if (!load_command_grid(request, memory_limit(), grid, tasks, &err) ||
      (!request.generator.empty() &&
       !find_generator(request.generator, this_program(), std::getenv("PATH"),
                       path, &err))) {
    console->message(err);
    return false;
  }
  return true;
}

}  // namespace

ExitOutcome run_command(const RunRequest& request, SweepConsole* console) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::string path;
  if (!grid_and_generator(request, &grid, &tasks, &path, console)) {
    return kRefused;
  }
  RunSettings settings;
  settings.out_dir = request.out_dir;
  settings.slice = request.slice;
  const MemoryLimit limit = memory_limit();
  settings.memory_budget = limit.bytes;
  // The number of jobs is not known yet, so this budget counts one worker (0 is raised to 1).
  // fit_to_tasks needs it to choose the number, and the budget is then worked out again with that.
  if (path.empty()) settings.memory_budget = built_in_budget(limit, 0);
  settings.jobs = request.jobs != 0
                      ? request.jobs
                      : fit_to_tasks(default_jobs(kRunWorker), tasks,
                                     settings.memory_budget);
  if (!path.empty()) {
    GeneratorProcess generator(path);
    return run_sweep(grid, tasks, settings, &generator, console);
  }
  // The documents share this process's memory with its workers; each is
  // admitted as the program admits it within the whole.
  settings.memory_budget = built_in_budget(limit, settings.jobs);
  GeneratorInProcess generator({limit.bytes, limit.source});
  return run_sweep(grid, tasks, settings, &generator, console);
}

ExitOutcome slurm_command(const SlurmRequest& request, SweepConsole* console) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::string path;
  if (!grid_and_generator(request, &grid, &tasks, &path, console)) {
    return kRefused;
  }
  return make_slurm_job(request, grid, tasks, path, console);
}

ExitOutcome merge_command(const MergeRequest& request, SweepConsole* console) {
  return merge_sweep(request.out_dir, memory_limit(), console);
}
