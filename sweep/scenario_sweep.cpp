// scenario-sweep: runs the generator over a grid of its parameters, one
// compressed document a task, with a manifest; or writes the grid's Slurm
// array job, follows it and waits for it. Exit status: 0 done, 1 usage, 2
// a bad grid or a task failed, 3 an output error, 4 (status) tasks still
// to come, 128 + N stopped by signal N.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/malloc_arenas.h"
#include "common/memory_limit.h"
#include "common/write_all.h"
#include "run/generator_in_process.h"
#include "run/generator_lookup.h"
#include "run/generator_process.h"
#include "run/grid_init.h"
#include "run/job_fit.h"
#include "run/sweep_run.h"
#include "sweep/command_grid.h"
#include "sweep/slurm_job.h"
#include "sweep/sweep_command.h"
#include "sweep/sweep_status.h"
#include "sweep/sweep_study.h"

namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "scenario-sweep: %s\n", message.c_str());
  return status;
}

int write_out(const std::string& text) {
  std::string err;
  return write_all(STDOUT_FILENO, text.data(), text.size(), &err)
             ? 0
             : fail(err, 3);
}

// -j, else the processors this process may use, as many workers of `shape`
// as its address space holds.
size_t jobs_of(const SweepCommand& command, const WorkerShape& shape) {
  return command.jobs != 0 ? command.jobs : default_jobs(shape);
}

// The exit status; a run that a signal stopped ends by that signal.
int finish(const SweepOutcome& outcome) {
  if (outcome.signal != 0) {
    std::signal(outcome.signal, SIG_DFL);
    std::raise(outcome.signal);
    return 128 + outcome.signal;
  }
  return outcome.status;
}

int run_init(const SweepCommand& command) {
  if (command.init_file.empty()) return write_out(example_grid_text());
  bool exists = false;
  std::string err;
  if (init_grid_file(command.init_file, &exists, &err)) return 0;
  return fail(err, exists ? 2 : 3);
}

// What the built-in generator's documents may take together beside `jobs`
// workers (0: before they are counted, the fewest, one).
uint64_t built_in_budget(const MemoryLimit& limit, size_t jobs) {
  const bool address_space =
      std::strcmp(limit.source, "address-space limit") == 0;
  return shared_task_budget(limit.bytes, address_space ? limit.bytes : 0,
                            limit.in_use, std::max<size_t>(jobs, 1), kRunWorker,
                            thread_reservation());
}

// run and slurm: the grid checked, the generator found (the built-in one,
// path "", unless --generator names a program), the tasks run here or the
// array job written.
SweepOutcome run_grid(const SweepCommand& command, SweepConsole* console) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::string err, path;
  if (!load_command_grid(command, memory_limit(), &grid, &tasks, &err) ||
      (!command.generator.empty() &&
       !find_generator(command.generator, this_program(), std::getenv("PATH"),
                       &path, &err))) {
    console->message(err);
    return kRefused;
  }
  if (command.action == SweepAction::kSlurm) {
    return make_slurm_job(command, grid, tasks, path, console);
  }
  RunSettings settings;
  settings.out_dir = command.out_dir;
  settings.slice = command.slice;
  const MemoryLimit limit = memory_limit();
  settings.memory_budget = limit.bytes;
  if (path.empty()) settings.memory_budget = built_in_budget(limit, 0);
  settings.jobs = command.jobs != 0
                      ? command.jobs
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

int run(int argc, char** argv) {
  SweepCommand command;
  std::string err, topic;
  if (!parse_sweep_command(argc, argv, &command, &err, &topic)) {
    std::fprintf(stderr, "scenario-sweep: %s\n%s", err.c_str(),
                 sweep_usage(topic).c_str());
    return 1;
  }
  // The progress line is drawn by a run on a terminal only.
  SweepConsole console(STDERR_FILENO, command.action == SweepAction::kRun &&
                                          isatty(STDERR_FILENO) == 1);
  switch (command.action) {
    case SweepAction::kHelp:
      return write_out(study_usage(command.help_topic));
    case SweepAction::kVersion:
      return write_out(std::string("scenario-sweep ") + SCENARIOS_VERSION +
                       "\n");
    case SweepAction::kInit:
      return run_init(command);
    case SweepAction::kMerge:
      return finish(merge_sweep(command.out_dir, memory_limit(), &console));
    case SweepAction::kStatus:
      return finish(sweep_status(command, STDOUT_FILENO, &console));
    case SweepAction::kSummary:
    case SweepAction::kPlot:
    case SweepAction::kReceivers:
      return finish(study_sweep(command, jobs_of(command, kStudyWorker),
                                STDOUT_FILENO, &console));
    case SweepAction::kRun:
    case SweepAction::kSlurm:
      return finish(run_grid(command, &console));
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Output that cannot be written is an error to report, not a signal; but
  // summary and plot, filters, end quietly when their reader goes, as
  // filters do.
  const bool filter = argc > 1 && (std::strcmp(argv[1], "summary") == 0 ||
                                   std::strcmp(argv[1], "plot") == 0);
  if (!filter) std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Workers that find no room for their own malloc arenas share them.
  fit_malloc_arenas(memory_limit());
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return fail("out of memory", 3);
  }
}
