// One sweep folder of a study as read, and the tasks of it that have no
// figures.
#ifndef SCENARIOS_STUDY_STUDY_FOLDER_H_
#define SCENARIOS_STUDY_STUDY_FOLDER_H_

#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "run/task_result.h"

// One sweep folder of a study, read: its name as given, its grid, its tasks
// and their results (which point into `tasks`).
struct StudyFolder {
  std::string name;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::vector<TaskResult> results;
};

// Returns a line for each task without figures: its values, its status and
// why ("seed=3 n_nodes=20, generator seed 1: failed: ...").
std::vector<std::string> tasks_without_figures(
    const SweepGrid& grid, const std::vector<TaskResult>& results);

#endif  // SCENARIOS_STUDY_STUDY_FOLDER_H_
