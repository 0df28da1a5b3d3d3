#include "run/task_scheduler.h"

std::vector<const SweepTask*> slice_tasks(const std::vector<SweepTask>& tasks,
                                          const Slice& slice) {
  std::vector<const SweepTask*> mine;
  for (const SweepTask& task : tasks) {
    if (task.index % slice.count == slice.index - 1) mine.push_back(&task);
  }
  return mine;
}

TaskScheduler::TaskScheduler(const std::vector<const SweepTask*>& todo,
                             uint64_t budget)
    : todo_(todo), budget_(static_cast<double>(budget)) {}

const SweepTask* TaskScheduler::take_locked() {
  if (stopped_ || next_ >= todo_.size()) return nullptr;
  const SweepTask* task = todo_[next_];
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
