// The grid that a run or slurm command names: its --grid file, then its
// NAME=VALUES words, a later one replacing an earlier one, then its
// options; expanded into tasks and checked.
#ifndef SCENARIOS_SWEEP_COMMAND_GRID_H_
#define SCENARIOS_SWEEP_COMMAND_GRID_H_

#include <vector>

#include "common/memory_limit.h"
#include "run/grid_tasks.h"
#include "run/sweep_plan.h"
#include "sweep/sweep_command.h"

// Fills *grid and *tasks (plan_sweep within `limit`). Returns false and
// fills *err when the file cannot be read, or a setting or the grid is
// refused.
bool load_command_grid(const GridRequest& command, const MemoryLimit& limit,
                       SweepGrid* grid, std::vector<SweepTask>* tasks,
                       std::string* err);

#endif  // SCENARIOS_SWEEP_COMMAND_GRID_H_
