// scenario-sweep's dispatch: a command line's request handed to the unit of
// its command, one handler a request.
#ifndef SCENARIOS_SWEEP_COMMAND_DISPATCH_H_
#define SCENARIOS_SWEEP_COMMAND_DISPATCH_H_

#include "run/exit_outcome.h"
#include "run/sweep_console.h"
#include "sweep/sweep_command.h"

// Returns whether `command` draws a progress line (run does, on a terminal).
bool draws_progress(const SweepCommand& command);

// Does what `command` asks: its output (help's usage, the version, a
// report, a table, a picture) written to `out`, its messages on `console`.
// Returns its handler's outcome; kOutputError when `out` cannot be written.
ExitOutcome dispatch_command(const SweepCommand& command, int out,
                             SweepConsole* console);

#endif  // SCENARIOS_SWEEP_COMMAND_DISPATCH_H_
