/*
 * Divides a sweep's tasks among slices and hands out a list of them to worker threads.
 * slice_numbers deals from a heap of slice loads, and slice_tasks picks one slice's tasks as
 * pointers into the caller's vector, which must stay alive and unmoved. A TaskScheduler walks such
 * a list by `next_` under `mutex_`: a thread takes a task, runs it and calls finished(), which
 * gives its memory back and wakes the waiting threads.
 */
#include "run/task_scheduler.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace {

// A task's cost in whole bytes of text, 1 at least so that tasks without an
// estimate are dealt round; in integers, so that every machine sums alike.
uint64_t task_cost(const SweepTask& task) {
  // Clamped before the cast, since converting a negative or too large double is undefined: -5
  // costs 1 and 99.7 costs 100.
  const double bytes = std::min(std::max(task.text_bytes, 0.0), 1e12);
  return static_cast<uint64_t>(bytes) + 1;
}

}  // namespace

std::vector<uint32_t> slice_numbers(const std::vector<SweepTask>& tasks,
                                    uint32_t count) {
  std::vector<size_t> order(tasks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&tasks](size_t a, size_t b) {
    const uint64_t ca = task_cost(tasks[a]), cb = task_cost(tasks[b]);
    return ca != cb ? ca > cb : tasks[a].index < tasks[b].index;
  });
  // The slices by cost so far, the least on top, the lowest number first.
  using Load = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Load, std::vector<Load>, std::greater<Load>> loads;
  for (uint32_t k = 1; k <= count; ++k) loads.push({0, k});
  std::vector<uint32_t> numbers(tasks.size(), 1);
  for (const size_t i : order) {
    // The top of a priority_queue can't be changed in place, so the slice is popped and pushed
    // back with its new load.
    Load least = loads.top();
    loads.pop();
    numbers[i] = least.second;
    least.first += task_cost(tasks[i]);  // 10^6 tasks of 10^12: no overflow
    loads.push(least);
  }
  return numbers;
}

std::vector<const SweepTask*> slice_tasks(const std::vector<SweepTask>& tasks,
                                          const Slice& slice) {
  const std::vector<uint32_t> numbers = slice_numbers(tasks, slice.count);
  std::vector<const SweepTask*> mine;
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (numbers[i] == slice.index) mine.push_back(&tasks[i]);
  }
  return mine;
}

TaskScheduler::TaskScheduler(const std::vector<const SweepTask*>& todo,
                             uint64_t budget)
    : todo_(todo), budget_(static_cast<double>(budget)) {}

const SweepTask* TaskScheduler::take_locked() {
  if (stopped_ || next_ >= todo_.size()) return nullptr;
  const SweepTask* task = todo_[next_];
  // Only the task at `next_` is considered, so a smaller one behind it waits too. With nothing
  // running the check is skipped, or a task above the whole budget would never start.
  if (running_ != 0 && running_bytes_ + task->peak_bytes > budget_) {
    return nullptr;
  }
  ++next_;
  ++running_;
  running_bytes_ += task->peak_bytes;
  return task;
}

const SweepTask* TaskScheduler::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (next_ < todo_.size() && !stopped_) {
    // Null here means that the task doesn't fit yet. The loop checks again after each wake-up, as
    // another thread may have taken the room.
    if (const SweepTask* task = take_locked()) return task;
    ready_.wait(lock);
  }
  return nullptr;
}

const SweepTask* TaskScheduler::try_take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return take_locked();
}

void TaskScheduler::finished(const SweepTask* task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Must happen once per task handed out: `running_` is unsigned and would wrap below 0.
    --running_;
    running_bytes_ -= task->peak_bytes;
  }
  ready_.notify_all();
}

void TaskScheduler::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  ready_.notify_all();
}

bool TaskScheduler::stopped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}
