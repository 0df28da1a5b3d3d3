/*
 * Gives the four tasks of a small grid different outcomes and checks that only those without
 * figures are listed, in order.
 */
#include "study/study_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "run/grid_file.h"
#include "run/sweep_plan.h"
#include "tests/sweep_fixture.h"

TEST(StudyFolder, ALineForEachTaskWithoutFigures) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  ASSERT_NO_FATAL_FAILURE(
      plan_grid({"seed=1..2", "n_nodes=3,20"}, &grid, &tasks));
  // Two seeds times two node counts; the loop below takes one row of kResults for each task.
  ASSERT_EQ(tasks.size(), 4u);
  const struct {
    const char* status;
    const char* message;
  } kResults[] = {{"ok", ""},
                  {"failed", "exit status 3"},
                  {"missing", ""},
                  {"unreadable", "not JSON"}};
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    results[i].task = &tasks[i];
    results[i].status = kResults[i].status;
    results[i].message = kResults[i].message;
  }
  EXPECT_EQ(tasks_without_figures(grid, results),
            (std::vector<std::string>{
                describe_task(grid, tasks[1]) + ": failed: exit status 3",
                describe_task(grid, tasks[2]) + ": missing",
                describe_task(grid, tasks[3]) + ": unreadable: not JSON"}));
  // The expected lines above come from describe_task() itself, so its text is checked separately
  // here.
  EXPECT_EQ(describe_task(grid, tasks[1]).find("seed="), 0u);
}
