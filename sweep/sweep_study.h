// The summary, plot and receivers commands: the grid that a sweep's folder
// holds, its documents' figures read, the table or picture written, and the
// tasks without figures named.
#ifndef SCENARIOS_SWEEP_SWEEP_STUDY_H_
#define SCENARIOS_SWEEP_SWEEP_STUDY_H_

#include <cstddef>
#include <string>

#include "run/exit_outcome.h"
#include "run/sweep_console.h"
#include "sweep/sweep_command.h"

// Writes to `out` the summary, plot or receivers' rows that `command` asks
// for of the folders command.dirs (each at most once), their documents read
// command.jobs at a time (0: as many as the processors and the address
// space fit), and names on `console` each task without figures. kRefused
// when a folder or the figures cannot be read, a folder is given twice, the
// view cannot be made, or a task has no figures; kOutputError when `out`
// cannot be written.
ExitOutcome study_sweep(const StudyCommand& command, int out,
                        SweepConsole* console);

// Returns the usage of `topic` as sweep_usage() has it, and for plot the
// figures that it takes.
std::string study_usage(const std::string& topic);

#endif  // SCENARIOS_SWEEP_SWEEP_STUDY_H_
