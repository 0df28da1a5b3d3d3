#include "generator/wake_schedule.h"

#include <cmath>

namespace {

constexpr uint64_t kCursorRange = uint64_t{1} << 32;

}  // namespace

uint32_t offset_range(uint32_t wakeupevery, uint32_t wakeupfor) {
  return wakeupevery - wakeupfor + 1u;
}

uint64_t highest_period_start(uint32_t wakeupevery) {
  if (wakeupevery == 0) return 0;
  const uint64_t g = wakeupevery & (~wakeupevery + 1u);  // lowest set bit
  return kCursorRange - g;
}

bool schedule_is_endless(double simtime, uint32_t wakeupevery) {
  return simtime > static_cast<double>(highest_period_start(wakeupevery));
}

uint64_t count_periods(double simtime, uint32_t wakeupevery, uint64_t limit) {
  if (!(simtime > 0)) return 0;  // also a simtime that is not a number
  if (schedule_is_endless(simtime, wakeupevery)) return limit + 1;
  // The cursor t is below simtime exactly when it is below the threshold
  // ceil(simtime), which is at most 2^32 - 1 here.
  const uint64_t threshold = static_cast<uint64_t>(std::ceil(simtime));
  const uint64_t every = wakeupevery;
  uint64_t periods = 0;
  uint64_t t = 0;
  while (periods <= limit) {
    // Starts t, t + every, ... below the threshold, all without a wrap.
    const uint64_t remaining = threshold - t;
    const uint64_t run =
        remaining <= every ? 1 : (remaining + every - 1) / every;
    periods += run;
    const uint64_t next = t + run * every;
    if (next < kCursorRange) break;  // a cursor value at or past simtime
    t = next - kCursorRange;         // the cursor wraps modulo 2^32
    if (t >= threshold) break;
  }
  return periods > limit ? limit + 1 : periods;
}

WakeSchedule make_wake_schedule(double simtime, uint32_t wakeupevery,
                                uint32_t wakeupfor, RandomSource* random,
                                const std::atomic<bool>* stop) {
  WakeSchedule schedule;
  const uint64_t periods = count_periods(simtime, wakeupevery, UINT64_MAX - 1);
  schedule.wake_ts.reserve(periods);
  schedule.wake_duration.reserve(periods);
  const uint32_t range = offset_range(wakeupevery, wakeupfor);
  const double length = static_cast<double>(wakeupfor);
  uint32_t t = 0;
  while (simtime > static_cast<double>(t)) {
    const uint32_t draw = static_cast<uint32_t>(random->next());
    const uint32_t start = t + draw % range;
    schedule.wake_ts.push_back(static_cast<double>(start));
    schedule.wake_duration.push_back(length);
    t += wakeupevery;
    if (stop != nullptr && (schedule.wake_ts.size() & 0xFFFF) == 0 &&
        stop->load(std::memory_order_relaxed)) {
      break;
    }
  }
  return schedule;
}

WakeSchedule make_wake_schedule(double simtime, uint32_t wakeupevery,
                                uint32_t wakeupfor) {
  RandomSource shared = RandomSource::c_library();
  return make_wake_schedule(simtime, wakeupevery, wakeupfor, &shared);
}
