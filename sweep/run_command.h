// The commands that make a sweep's folder, init, run, slurm and merge: what
// each takes of the process (the memory, the processors, the generator it
// finds) before it hands its request to the run or to the Slurm job.
#ifndef SCENARIOS_SWEEP_RUN_COMMAND_H_
#define SCENARIOS_SWEEP_RUN_COMMAND_H_

#include <cstddef>
#include <cstdint>

#include "common/memory_limit.h"
#include "run/exit_outcome.h"
#include "run/sweep_console.h"
#include "sweep/sweep_command.h"

// Writes the commented grid to `out` (request.file empty) or into the new
// file request.file. kRefused when that file is there already, kOutputError
// when it or `out` cannot be written; said on `console`.
ExitOutcome init_command(const InitRequest& request, int out,
                         SweepConsole* console);

// Returns what the built-in generator's documents may take together beside
// `jobs` workers (0: before they are counted, the fewest, one), within
// `limit`: all of it, less the workers' reservations when it bounds the
// address space.
uint64_t built_in_budget(const MemoryLimit& limit, size_t jobs);

// Runs the grid that `request` names (load_command_grid) through the
// built-in generator, or the program --generator names, request.jobs at a
// time, else as many as the processors and the memory fit (fit_to_tasks).
// kRefused when the grid or the generator is refused; else run_sweep's.
ExitOutcome run_command(const RunRequest& request, SweepConsole* console);

// Writes (and submits, waits for) the Slurm array job of the grid that
// `request` names, for the generator it names. kRefused when the grid or
// the generator is refused; else make_slurm_job's.
ExitOutcome slurm_command(const SlurmRequest& request, SweepConsole* console);

// Merges the folder request.out_dir within this process's memory: as
// merge_sweep.
ExitOutcome merge_command(const MergeRequest& request, SweepConsole* console);

#endif  // SCENARIOS_SWEEP_RUN_COMMAND_H_
