// The plan of a sweep: a grid expanded into its tasks, each named, seeded
// and admitted by the generator's own checks before any runs, a large grid
// on several threads.
#ifndef SCENARIOS_RUN_SWEEP_PLAN_H_
#define SCENARIOS_RUN_SWEEP_PLAN_H_

#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "run/grid_tasks.h"

// Expands *grid into *tasks and checks every one before anything runs:
// every parameter given, wakeupfor at most wakeupevery, seeds 0 and 1 not
// both used alike, a document the generator accepts, within `limit`. Returns
// false and fills *err with one line naming the values at fault: the first
// task's in the grid's order. A large grid is planned on several threads,
// to the same tasks. Throws std::bad_alloc.
bool plan_sweep(const SweepGrid& grid, const MemoryLimit& limit,
                std::vector<SweepTask>* tasks, std::string* err);

#endif  // SCENARIOS_RUN_SWEEP_PLAN_H_
