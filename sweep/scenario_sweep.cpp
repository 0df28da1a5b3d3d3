// scenario-sweep: runs the generator over a grid of its parameters, one
// compressed document a task, with a manifest; or writes the grid's Slurm
// array job, follows it and waits for it; and studies what the sweeps left.
// Exit status as run/exit_outcome.h names them: 0 done, 1 usage, 2
// refused or a task failed, 3 an output error, 4 (status) tasks still to
// come, 128 + N stopped by signal N.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "common/malloc_arenas.h"
#include "common/memory_limit.h"
#include "run/exit_outcome.h"
#include "run/sweep_console.h"
#include "sweep/command_dispatch.h"
#include "sweep/sweep_command.h"

namespace {

// The exit status; a command that a signal stopped ends by that signal.
int finish(const ExitOutcome& outcome) {
  if (outcome.signal != 0) {
    std::signal(outcome.signal, SIG_DFL);
    std::raise(outcome.signal);
    return 128 + outcome.signal;
  }
  return outcome.status;
}

int run(int argc, char** argv) {
  SweepCommand command;
  std::string err, topic;
  if (!parse_sweep_command(argc, argv, &command, &err, &topic)) {
    std::fprintf(stderr, "scenario-sweep: %s\n%s", err.c_str(),
                 sweep_usage(topic).c_str());
    return kUsageStatus;
  }
  // A command whose work is its output ends by SIGPIPE once its reader is
  // gone; run, slurm and merge lose the lines that a closed standard error
  // cannot take and go on with their folder (see ends_when_reader_goes).
  if (ends_when_reader_goes(command)) std::signal(SIGPIPE, SIG_DFL);
  SweepConsole console(STDERR_FILENO,
                       draws_progress(command) && isatty(STDERR_FILENO) == 1);
  return finish(dispatch_command(command, STDOUT_FILENO, &console));
}

}  // namespace

int main(int argc, char** argv) {
  // Output that cannot be written is an error to report, not a signal, until
  // the command is known (a file-size limit always is one).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Workers that find no room for their own malloc arenas share them.
  fit_malloc_arenas(memory_limit());
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "scenario-sweep: out of memory\n");
    return kOutputError.status;
  }
}
