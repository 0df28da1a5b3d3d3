/*
 * Lists the results whose status is not "ok", in their given order, adding the message only where
 * there is one.
 */
#include "study/study_folder.h"

std::vector<std::string> tasks_without_figures(
    const SweepGrid& grid, const std::vector<TaskResult>& results) {
  std::vector<std::string> lines;
  for (const TaskResult& result : results) {
    if (result.status == "ok") continue;
    lines.push_back(describe_task(grid, *result.task) + ": " + result.status +
                    (result.message.empty() ? "" : ": " + result.message));
  }
  return lines;
}
