// Which task of a sweep runs next: a slice's tasks in the grid's order,
// each started only when its memory by the generator's estimate fits beside
// the running ones' (one always may run), until they are all taken or the
// run stops.
#ifndef SCENARIOS_RUN_TASK_SCHEDULER_H_
#define SCENARIOS_RUN_TASK_SCHEDULER_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "run/grid_tasks.h"

// Slice `index` of `count` (1-based): the tasks slice_numbers deals it.
struct Slice {
  uint32_t index = 1;
  uint32_t count = 1;
};

// Returns the slice, 1 to `count`, of each of `tasks` by position: the tasks
// dealt costliest first (text_bytes, the generator's estimate of their
// work; the lower index first among equals), each to the slice that costs
// least so far (the lowest among equals), so that the slices cost alike.
// Tasks of one cost are dealt round, task i to slice i modulo count, plus 1.
// The same tasks and count give the same slices on any machine.
// REQUIRES: count >= 1.
std::vector<uint32_t> slice_numbers(const std::vector<SweepTask>& tasks,
                                    uint32_t count);

// Returns the tasks of `tasks` that are in `slice` (slice_numbers), in
// their order. REQUIRES: 1 <= slice.index <= slice.count.
std::vector<const SweepTask*> slice_tasks(const std::vector<SweepTask>& tasks,
                                          const Slice& slice);

// Hands out tasks to the threads that run them.
class TaskScheduler {
 public:
  // Hands out `todo` in order, the running tasks' peak_bytes together
  // within `budget` bytes. `todo` must outlive the scheduler.
  TaskScheduler(const std::vector<const SweepTask*>& todo, uint64_t budget);

  // Returns the next task once it fits, waiting for running ones to end;
  // null when none is left or the run stopped.
  const SweepTask* take();
  // Returns the next task when it fits now, else null without waiting.
  const SweepTask* try_take();
  // Records that `task`, which take() returned, has ended.
  void finished(const SweepTask* task);
  // Stops the run: take() returns null from now on, in every thread.
  void stop();
  bool stopped();

 private:
  const SweepTask* take_locked();

  std::mutex mutex_;
  std::condition_variable ready_;
  const std::vector<const SweepTask*>& todo_;
  double budget_;
  size_t next_ = 0;
  size_t running_ = 0;
  double running_bytes_ = 0;
  bool stopped_ = false;
};

#endif  // SCENARIOS_RUN_TASK_SCHEDULER_H_
