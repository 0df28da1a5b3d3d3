// A sweep's grid as its callers take it whole: the grid and its tasks
// (grid_tasks.h), its file and settings (grid_file.h), its tasks' names
// (task_names.h) and its plan (sweep_plan.h). Code of the run includes
// the one it needs.
#ifndef SCENARIOS_RUN_SWEEP_GRID_H_
#define SCENARIOS_RUN_SWEEP_GRID_H_

#include "run/grid_file.h"
#include "run/grid_tasks.h"
#include "run/sweep_plan.h"
#include "run/task_names.h"

#endif  // SCENARIOS_RUN_SWEEP_GRID_H_
