/*
 * Plans a small real sweep, fills in results by hand and compares the receiver table, rendered as
 * CSV, with its exact text. The grid and tasks come from the planner because the table reads file
 * names, seeds and parameter values through them.
 */
#include "study/study_receivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "generator/scenario_parameters.h"
#include "run/grid_file.h"
#include "run/grid_tasks.h"
#include "run/sweep_plan.h"

TEST(StudyReceivers, ARowPerReceiverOfEachDoneTask) {
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  SweepGrid over;
  for (const char* setting : {"seed=1", "simtime=30", "wakeupfor=1,4"}) {
    ASSERT_TRUE(read_setting(setting, &over, &err)) << setting << ": " << err;
  }
  // One seed, one simtime and two values of wakeupfor leave two tasks.
  override_grid(over, &grid);
  std::vector<SweepTask> tasks;
  // 1 << 34 bytes is 16 GiB, ample for so small a plan.
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  ASSERT_EQ(tasks.size(), 2u);
  std::vector<TaskResult> results(2);
  results[0].task = &tasks[0];
  results[0].status = "failed";  // no rows, whatever it holds
  results[0].receiver_rows = {{"lost", true, 1, 1, 1, 1, 1, 1}};
  results[1].task = &tasks[1];
  results[1].status = "ok";
  // The span decides censoring: the meeting at 31 below falls after it, the one at 2 within it.
  results[1].span = 30;
  results[1].receiver_rows = {
      // Met within the span; never met; met only after it (censored at 30).
      // The last without power figures: no energy to discovery.
      {"on1", true, 2, 6, 19, 2, 3, 11, true, 7.5},
      {"a,\"b\"", false, 0, 0, 30, 0, 0, 8, true, 20.25},
      {"on3", true, 31, 31, 31, 1, 0.5, 4, false, 0},
  };
  std::vector<std::string> notes;
  // The grid's seed is 1, but the task's own is derived in planning, so it is taken from the task.
  const std::string seed = "1," + std::to_string(tasks[1].seed);
  // The second key holds a comma and quotes, so CSV wraps it in quotes and doubles those inside.
  EXPECT_EQ(
      render_study_table(receiver_table(grid, results, {param::kWakeupFor}),
                         ReportFormat::kCsv, &notes),
      "file,grid_seed,seed,wakeupfor,receiver,met,first_meeting,censored,"
      "longest_"
      "wait,longest_wait_open,meetings,shared_with_sender,awake,energy_to_"
      "discovery\n" +
          tasks[1].file + "," + seed + ",4,on1,true,2,false,6,19,2,3,11,7.5\n" +
          tasks[1].file + "," + seed +
          ",4,\"a,\"\"b\"\"\",false,,true,,30,0,0,8,20.25\n" + tasks[1].file +
          "," + seed + ",4,on3,true,31,true,31,31,1,0.5,4,\n");
}
