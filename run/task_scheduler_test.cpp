#include "run/task_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

std::vector<SweepTask> tasks_of_peaks(const std::vector<double>& peaks) {
  std::vector<SweepTask> tasks(peaks.size());
  for (size_t i = 0; i < peaks.size(); ++i) {
    tasks[i].index = static_cast<uint32_t>(i);
    tasks[i].peak_bytes = peaks[i];
  }
  return tasks;
}

std::vector<const SweepTask*> all_of(const std::vector<SweepTask>& tasks) {
  return slice_tasks(tasks, {1, 1});
}

}  // namespace

TEST(TaskScheduler, ASliceIsTheTasksOfItsRemainder) {
  const std::vector<SweepTask> tasks = tasks_of_peaks(std::vector<double>(7));
  const struct {
    Slice slice;
    std::vector<uint32_t> indexes;
  } kSlices[] = {
      {{1, 1}, {0, 1, 2, 3, 4, 5, 6}},
      {{1, 3}, {0, 3, 6}},
      {{3, 3}, {2, 5}},
      {{7, 7}, {6}},
      {{5, 9}, {4}},
      {{9, 9}, {}},
  };
  for (const auto& s : kSlices) {
    std::vector<uint32_t> got;
    for (const SweepTask* task : slice_tasks(tasks, s.slice)) {
      got.push_back(task->index);
    }
    EXPECT_EQ(got, s.indexes) << s.slice.index << "/" << s.slice.count;
  }
}

TEST(TaskScheduler, HandsOutInOrderWhatFitsBesideTheRunningTasks) {
  // Each step: 't' try_take (the task expected, -1 for none), 'f' finish
  // the task given, 's' stop.
  const struct {
    const char* name;
    std::vector<double> peaks;
    uint64_t budget;
    std::vector<std::pair<char, int>> steps;
  } kCases[] = {
      {"two fit",
       {4, 4, 4},
       8,
       {{'t', 0}, {'t', 1}, {'t', -1}, {'f', 0}, {'t', 2}, {'t', -1}}},
      {"exactly",
       {3, 5, 1},
       8,
       {{'t', 0}, {'t', 1}, {'t', -1}, {'f', 1}, {'t', 2}}},
      {"one always runs",
       {10, 1},
       5,
       {{'t', 0}, {'t', -1}, {'f', 0}, {'t', 1}}},
      {"in order, not the first that fits",
       {1, 9, 1},
       9,
       {{'t', 0}, {'t', -1}, {'f', 0}, {'t', 1}, {'t', -1}}},
      {"stopped", {1, 1, 1}, 9, {{'t', 0}, {'s', 0}, {'t', -1}}},
  };
  for (const auto& c : kCases) {
    const std::vector<SweepTask> tasks = tasks_of_peaks(c.peaks);
    const std::vector<const SweepTask*> todo = all_of(tasks);
    TaskScheduler scheduler(todo, c.budget);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const auto [kind, task] = c.steps[i];
      if (kind == 'f') scheduler.finished(&tasks[task]);
      if (kind == 's') scheduler.stop();
      if (kind != 't') continue;
      const SweepTask* got = scheduler.try_take();
      EXPECT_EQ(got == nullptr ? -1 : static_cast<int>(got->index), task)
          << c.name << ", step " << i;
    }
  }
}

TEST(TaskScheduler, TakeWaitsUntilTheTaskFitsOrTheRunStops) {
  using std::chrono::milliseconds;
  const std::vector<SweepTask> tasks = tasks_of_peaks({6, 6, 6});
  const std::vector<const SweepTask*> todo = all_of(tasks);
  TaskScheduler scheduler(todo, 10);
  ASSERT_EQ(scheduler.take(), &tasks[0]);
  auto second =
      std::async(std::launch::async, [&] { return scheduler.take(); });
  EXPECT_EQ(second.wait_for(milliseconds(50)), std::future_status::timeout);
  scheduler.finished(&tasks[0]);
  EXPECT_EQ(second.get(), &tasks[1]);

  auto third = std::async(std::launch::async, [&] { return scheduler.take(); });
  EXPECT_EQ(third.wait_for(milliseconds(50)), std::future_status::timeout);
  scheduler.stop();
  EXPECT_EQ(third.get(), nullptr);
  EXPECT_TRUE(scheduler.stopped());
}
