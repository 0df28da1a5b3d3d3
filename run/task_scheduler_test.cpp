/*
 * Checks how tasks are dealt to slices and how a TaskScheduler hands them out within a memory
 * budget. The tasks are built here with chosen costs or peaks; slice_tasks and the scheduler
 * return pointers into that vector, so results are told apart by `index` or by address. The
 * budget's rules are stepped through on one thread with try_take(), which doesn't wait for room,
 * and the last test has take() wait in a second thread.
 */
#include "run/task_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// Leaves `text_bytes` alike in all tasks, so that they tie in cost and are dealt round by index.
std::vector<SweepTask> tasks_of_peaks(const std::vector<double>& peaks) {
  std::vector<SweepTask> tasks(peaks.size());
  for (size_t i = 0; i < peaks.size(); ++i) {
    tasks[i].index = static_cast<uint32_t>(i);
    tasks[i].peak_bytes = peaks[i];
  }
  return tasks;
}

// Slice 1 of 1 holds every task in order. The pointers are good only as long as `tasks` is.
std::vector<const SweepTask*> all_of(const std::vector<SweepTask>& tasks) {
  return slice_tasks(tasks, {1, 1});
}

}  // namespace

TEST(TaskScheduler, ASliceIsTheTasksOfItsRemainder) {
  // Seven tasks of one cost: slice 3 of 3 gets tasks 2 and 5, and slice 9 of 9 finds none left.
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

TEST(TaskScheduler, SlicesAreDealtByCostCostliestFirst) {
  // text_bytes, each task's cost less 1; the slice of each, worked by hand.
  const struct {
    std::vector<double> text;
    uint32_t count;
    // Row 0 has the costs 5, 3, 3, 2, 2, 2. The 5 goes to slice 1, both 3s to slice 2 (3, then 6),
    // and the 2s to slice 1 (7), slice 2 (8) and slice 1 (9).
    std::vector<uint32_t> slices;
  } kCases[] = {
      {{4, 2, 2, 1, 1, 1}, 2, {1, 2, 2, 1, 2, 1}},  // 0: loads 9 and 8
      {{0, 0, 0, 0, 0}, 3, {1, 2, 3, 1, 2}},        // 1: one cost: round
      {{1, 9}, 5, {2, 1}},                          // 2: more slices than tasks
      {{0, 99, 0, 0}, 2, {2, 1, 2, 2}},             // 3: one outweighs three
      {{}, 4, {}},                                  // 4
      {{7}, 1, {1}},                                // 5
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    std::vector<SweepTask> tasks(c.text.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
      tasks[i].index = static_cast<uint32_t>(i);
      tasks[i].text_bytes = c.text[i];
    }
    EXPECT_EQ(slice_numbers(tasks, c.count), c.slices) << "row " << row;
  }
  // 40 slices of 10 node counts, the count varying fastest (cost 1 to 10
  // thousand): by index modulo 40 each slice held one count, 1 to 10
  // thousand a slice; dealt by cost, each holds one of each, 55 thousand.
  std::vector<SweepTask> tasks(400);
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].index = static_cast<uint32_t>(i);
    // Less 1 because task_cost adds it back. The costs are then exactly 1000 to 10000, each shared
    // by 40 tasks, one for each slice.
    tasks[i].text_bytes = (i % 10 + 1) * 1000.0 - 1;
  }
  // 41 entries, so that the slice numbers 1 to 40 index them directly.
  std::vector<double> cost(41, 0.0);
  std::vector<size_t> held(41, 0);
  for (uint32_t k = 1; k <= 40; ++k) {
    for (const SweepTask* task : slice_tasks(tasks, {k, 40})) {
      cost[k] += task->text_bytes + 1;
      ++held[k];
    }
    EXPECT_EQ(cost[k], 55000.0) << "slice " << k;
    EXPECT_EQ(held[k], 10u) << "slice " << k;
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
  // In "exactly", 3 + 5 fills the budget of 8 and 1 more would make 9; once the 5 has finished, 3
  // + 1 fits. In "in order", the task of 9 beside the running 1 would make 10 against 9, and the
  // last task, which would fit, isn't offered in its place.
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
  // Two tasks together need 12 of a budget of 10, so one runs at a time.
  const std::vector<SweepTask> tasks = tasks_of_peaks({6, 6, 6});
  const std::vector<const SweepTask*> todo = all_of(tasks);
  TaskScheduler scheduler(todo, 10);
  ASSERT_EQ(scheduler.take(), &tasks[0]);
  // std::launch::async forces a thread of its own; a deferred call would not start before get(),
  // and wait_for would not report a timeout.
  auto second =
      std::async(std::launch::async, [&] { return scheduler.take(); });
  EXPECT_EQ(second.wait_for(milliseconds(50)), std::future_status::timeout);
  scheduler.finished(&tasks[0]);
  EXPECT_EQ(second.get(), &tasks[1]);

  auto third = std::async(std::launch::async, [&] { return scheduler.take(); });
  EXPECT_EQ(third.wait_for(milliseconds(50)), std::future_status::timeout);
  // Task 1 is still running, so only the stop can release the waiting thread.
  scheduler.stop();
  EXPECT_EQ(third.get(), nullptr);
  EXPECT_TRUE(scheduler.stopped());
}
