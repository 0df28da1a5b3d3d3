/*
 * Finds a task's place by trying the caller's guess, then probing a hash table with linear steps.
 */
#include "run/task_places.h"

#include <functional>

namespace {

constexpr uint32_t kEmpty = UINT32_MAX;

size_t hash_of(std::string_view file) {
  return std::hash<std::string_view>()(file);
}

}  // namespace

TaskPlaces::TaskPlaces(const std::vector<SweepTask>& tasks) : tasks_(tasks) {}

void TaskPlaces::build() const {
  // A power of two lets the mask stand in for a remainder, and at least half the slots stay empty,
  // which ends each probe: 120 tasks get 256 slots.
  size_t size = 16;
  while (size < 2 * tasks_.size()) size *= 2;
  slots_.assign(size, kEmpty);
  mask_ = size - 1;
  for (size_t place = 0; place < tasks_.size(); ++place) {
    size_t slot = hash_of(tasks_[place].file) & mask_;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<uint32_t>(place);
  }
}

size_t TaskPlaces::find(std::string_view file, size_t guess) const {
  if (guess < tasks_.size() && tasks_[guess].file == file) return guess;
  if (slots_.empty()) build();
  for (size_t slot = hash_of(file) & mask_;; slot = (slot + 1) & mask_) {
    const uint32_t place = slots_[slot];
    if (place == kEmpty) return kNone;
    if (tasks_[place].file == file) return place;
  }
}
