// One node's wake-up schedule: one wake-up per period, at an offset drawn
// from the C library's rand() sequence, with the period cursor in unsigned
// 32-bit arithmetic modulo 2^32.
#ifndef SCENARIOS_GENERATOR_WAKE_SCHEDULE_H_
#define SCENARIOS_GENERATOR_WAKE_SCHEDULE_H_

#include <atomic>
#include <cstdint>
#include <vector>

#include "generator/random_source.h"

// Start times and lengths, one entry each per period, in period order. Every
// entry is a whole number from 0 to 2^32 - 1 held exactly as a real.
struct WakeSchedule {
  std::vector<double> wake_ts;
  std::vector<double> wake_duration;
};

// Returns the number of possible offsets, (wakeupevery - wakeupfor + 1)
// modulo 2^32. A result of 0 leaves the offset without a value.
uint32_t offset_range(uint32_t wakeupevery, uint32_t wakeupfor);

// Returns the largest value the period cursor takes: 2^32 - g, where g is the
// largest power of two dividing wakeupevery (2^32 when it is 0).
uint64_t highest_period_start(uint32_t wakeupevery);

// True when no cursor value is ever at or above simtime, so that the schedule
// would never end: simtime above highest_period_start(wakeupevery).
bool schedule_is_endless(double simtime, uint32_t wakeupevery);

// Returns the number of periods of a schedule, or limit + 1 when there are
// more than limit of them (an endless schedule included). Costs one step per
// cursor wrap, and never more than limit + 1 steps. REQUIRES: limit < 2^64 - 1.
uint64_t count_periods(double simtime, uint32_t wakeupevery, uint64_t limit);

// Returns the schedule covering [0, simtime), taking exactly one draw of
// `random` per period and touching no other state. Once *stop (when given)
// is true, which it looks at every 65,536 periods, it returns the schedule
// cut short.
// REQUIRES: !schedule_is_endless(simtime, wakeupevery), and
// offset_range(wakeupevery, wakeupfor) != 0 unless there is no period.
WakeSchedule make_wake_schedule(double simtime, uint32_t wakeupevery,
                                uint32_t wakeupfor, RandomSource* random,
                                const std::atomic<bool>* stop = nullptr);

// The same, drawing from rand() itself.
WakeSchedule make_wake_schedule(double simtime, uint32_t wakeupevery,
                                uint32_t wakeupfor);

#endif  // SCENARIOS_GENERATOR_WAKE_SCHEDULE_H_
