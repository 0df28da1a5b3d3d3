/*
 * Checks that a lookup's answer does not depend on its guess, and that unknown names and an empty
 * plan give kNone.
 */
#include "run/task_places.h"

#include <gtest/gtest.h>

#include "tests/sweep_fixture.h"

TEST(TaskPlaces, FindsEachTaskByItsNameWhateverTheGuess) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..40", "n_nodes=2,3,4"}, &grid, &tasks);
  const TaskPlaces places(tasks);
  // Read in order, out of order, and with guesses out of the plan.
  for (size_t i = 0; i < tasks.size(); ++i) {
    EXPECT_EQ(places.find(tasks[i].file, i), i) << tasks[i].file;
  }
  for (size_t i = tasks.size(); i-- > 0;) {
    // The guess is one place too far, and for the last task just past the end, so the index has to
    // answer.
    EXPECT_EQ(places.find(tasks[i].file, i + 1), i) << tasks[i].file;
    EXPECT_EQ(places.find(tasks[i].file, TaskPlaces::kNone), i);
  }
  const struct {
    const char* file;
  } kStrangers[] = {{""}, {"seed-41_n_nodes-2.json.zst"}, {"seed-1.json.zst"}};
  for (const auto& row : kStrangers) {
    EXPECT_EQ(places.find(row.file, 0), TaskPlaces::kNone) << row.file;
  }
  // Named because TaskPlaces keeps a reference to it.
  const std::vector<SweepTask> none;
  EXPECT_EQ(TaskPlaces(none).find("seed-1.json.zst", 0), TaskPlaces::kNone);
}
