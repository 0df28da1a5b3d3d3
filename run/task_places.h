// Where a task is in a plan, found by its document's name.
#ifndef SCENARIOS_RUN_TASK_PLACES_H_
#define SCENARIOS_RUN_TASK_PLACES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "run/grid_tasks.h"

// An index of the tasks of a plan by their files' names, made once.
class TaskPlaces {
 public:
  // No task has that name.
  static constexpr size_t kNone = SIZE_MAX;

  // REQUIRES: `tasks` outlive this and keep their names; no two share one.
  explicit TaskPlaces(const std::vector<SweepTask>& tasks);

  // Returns the place in the plan of the task whose file is `file`, kNone
  // when none is. `guess` is looked at first: rows read in the plan's
  // order find each at the place after the last, and need no index.
  // Not for several threads at once: the index is made on the first miss.
  size_t find(std::string_view file, size_t guess) const;

 private:
  void build() const;

  const std::vector<SweepTask>& tasks_;
  mutable std::vector<uint32_t> slots_;  // places; UINT32_MAX where none
  mutable size_t mask_ = 0;
};

#endif  // SCENARIOS_RUN_TASK_PLACES_H_
