/*
 * Checks the schedule maker against offsets worked out again from rand(), and the limit helpers
 * against tabled values or a plain step-by-step count. The rand()-based tests share the C
 * library's one generator: draws() reseeds it and uses numbers up, so a test must seed again with
 * the same value before it builds a schedule. Drawing one number more than the schedule needs then
 * shows whether the schedule took exactly its share. The test of stopping uses a RandomSource of
 * its own and runs in a child process.
 */
#include "generator/wake_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "tests/test_kit.h"

namespace {

// An ordered comparison with NaN is false, so `simtime > t` fails at once and such a schedule is
// empty, not endless.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The next `count` draws of the C library's generator after srand(seed).
std::vector<uint32_t> draws(unsigned seed, size_t count) {
  // This leaves the global generator `count` draws further on; a caller that wants the same
  // numbers again has to call srand once more.
  std::srand(seed);
  std::vector<uint32_t> result;
  for (size_t i = 0; i < count; ++i) {
    result.push_back(static_cast<uint32_t>(std::rand()));
  }
  return result;
}

// Each row: the inputs, the period starts the cursor takes, the offset range
// and the lengths; the expected starts are (period start + draw % range)
// modulo 2^32 over the C library's own sequence.
struct Row {
  const char* name;
  double simtime;
  uint32_t every;
  uint32_t length;
  // Held in 64 bits, as is the range, so that a period start plus an offset cannot wrap before the
  // test takes the modulus itself.
  std::vector<uint64_t> period_starts;
  uint64_t range;
};

TEST(MakeWakeSchedule, FollowsTheCLibrarySequence) {
  // The wrapped rows by their numbers: 10 - 20 + 1 is -9, which is 4294967287 modulo 2^32; a
  // length of 4294967291 stands for -5, so 10 + 5 + 1 gives 16. With a period of 3000000000 the
  // cursor's third value is 6000000000 - 4294967296 = 1705032704, and it goes on until 4230196224,
  // the first value not below 4e9.
  const Row rows[] = {
      {"offset range 7", 25, 10, 4, {0, 10, 20}, 7},
      {"offset range 1", 25, 10, 10, {0, 10, 20}, 1},
      {"wakeupfor 0", 25, 10, 0, {0, 10, 20}, 11},
      {"simtime on a period start", 30, 10, 4, {0, 10, 20}, 7},
      {"simtime past a period start", 30.5, 10, 4, {0, 10, 20, 30}, 7},
      {"simtime below one period", 0.5, 10, 4, {0}, 7},
      {"wrapped offset range", 25, 10, 20, {0, 10, 20}, 4294967287u},
      {"negative wakeupfor", 25, 10, 4294967291u, {0, 10, 20}, 16},
      {"cursor wrap and start wrap",
       4e9,
       3000000000u,
       4294967295u,
       {0, 3000000000u, 1705032704u, 410065408u, 3410065408u, 2115098112u,
        820130816u, 3820130816u, 2525163520u, 1230196224u},
       3000000002u},
      {"highest cursor reached",
       4294967295.0,
       4294967295u,
       4294967290u,
       {0},
       6},
  };
  for (const Row& row : rows) {
    const size_t n = row.period_starts.size();
    // One draw beyond the n periods, kept for the check after the loop.
    const std::vector<uint32_t> r = draws(42, n + 1);
    std::srand(42);
    const WakeSchedule s =
        make_wake_schedule(row.simtime, row.every, row.length);
    ASSERT_EQ(s.wake_ts.size(), n) << row.name;
    ASSERT_EQ(s.wake_duration.size(), n) << row.name;
    for (size_t k = 0; k < n; ++k) {
      // A start can wrap though its period start did not: 3820130816 with an offset of 500000000
      // gives 25163520.
      const double start = static_cast<double>(
          (row.period_starts[k] + r[k] % row.range) % (uint64_t{1} << 32));
      EXPECT_EQ(s.wake_ts[k], start) << row.name << " period " << k;
      EXPECT_EQ(s.wake_duration[k], static_cast<double>(row.length))
          << row.name << " period " << k;
    }
    // Exactly one draw per period: the next draw is the (n + 1)-th.
    EXPECT_EQ(static_cast<uint32_t>(std::rand()), r[n]) << row.name;
  }
}

// Two schedules are built after a single srand, so the second must begin with the fourth draw. A
// schedule that reseeded, or drew more or less than once a period, would shift r[3] to r[5].
TEST(MakeWakeSchedule, NodesContinueTheSequence) {
  const std::vector<uint32_t> r = draws(7, 6);
  std::srand(7);
  const WakeSchedule first = make_wake_schedule(25, 10, 4);
  const WakeSchedule second = make_wake_schedule(25, 10, 4);
  EXPECT_EQ(first.wake_ts,
            (std::vector<double>{double(r[0] % 7), 10.0 + r[1] % 7,
                                 20.0 + r[2] % 7}));
  EXPECT_EQ(second.wake_ts,
            (std::vector<double>{double(r[3] % 7), 10.0 + r[4] % 7,
                                 20.0 + r[5] % 7}));
}

TEST(MakeWakeSchedule, EmptySchedulesDrawNothing) {
  // Offset range 0 (11 is 10 + 1) draws nothing when there is no period.
  const struct {
    // The row of minus infinity has a period of 0, where the cursor would never move; it still
    // ends because the simtime is tested before the first step.
    double simtime;
    uint32_t every;
    uint32_t length;
  } rows[] = {
      {0, 10, 4}, {-3, 10, 4}, {kNaN, 10, 4}, {-kInf, 0, 0}, {0, 10, 11}};
  for (const auto& row : rows) {
    const std::vector<uint32_t> r = draws(3, 1);
    std::srand(3);
    const WakeSchedule s =
        make_wake_schedule(row.simtime, row.every, row.length);
    EXPECT_TRUE(s.wake_ts.empty()) << row.simtime;
    EXPECT_TRUE(s.wake_duration.empty()) << row.simtime;
    // The generator still stands at its first number, so nothing was drawn.
    EXPECT_EQ(static_cast<uint32_t>(std::rand()), r[0]) << row.simtime;
  }
}

TEST(ScheduleLimits, OffsetRangeWrapsModulo2To32) {
  EXPECT_EQ(offset_range(10, 4), 7u);
  EXPECT_EQ(offset_range(10, 11), 0u);
  // 4294967295 - 0 + 1 is 2^32, which wraps to 0 just as 10 - 11 + 1 comes to 0.
  EXPECT_EQ(offset_range(4294967295u, 0), 0u);
  EXPECT_EQ(offset_range(10, 4294967291u), 16u);
}

TEST(ScheduleLimits, EndlessSchedules) {
  // With a period of 2147483648 the cursor only alternates between 0 and 2147483648. A simtime of
  // 2147483648 is therefore reached, while 2147483649 never is. A period of 0 keeps the cursor at
  // 0, so any simtime above 0 is endless.
  const struct {
    double simtime;
    uint32_t every;
    bool endless;
  } rows[] = {
      {1, 0, true},
      {0, 0, false},
      {kNaN, 0, false},
      {kInf, 10, true},
      {4294967296.0, 1, true},
      {4294967295.0, 1, false},
      {4294967295.5, 1, true},
      {4294967294.0, 6, false},  // g = 2: the highest start is 2^32 - 2
      {4294967294.5, 6, true},
      {2147483648.0, 2147483648u, false},
      {2147483649.0, 2147483648u, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(schedule_is_endless(row.simtime, row.every), row.endless)
        << row.simtime << " " << row.every;
  }
  EXPECT_EQ(highest_period_start(0), 0u);
  EXPECT_EQ(highest_period_start(6), 4294967294u);
  EXPECT_EQ(highest_period_start(1), 4294967295u);
}

// The number of cursor values below simtime, stepping one period at a time.
uint64_t periods_by_stepping(double simtime, uint32_t every) {
  uint64_t n = 0;
  // `t` must stay a 32-bit number, so that it wraps as the schedule's cursor does. The loop ends
  // only for a schedule that is not endless, so rows given to it must not be.
  for (uint32_t t = 0; simtime > static_cast<double>(t); t += every) ++n;
  return n;
}

TEST(CountPeriods, MatchesTheCursorStepByStep) {
  // The row with period 2147483649 wraps several times: the cursor runs 0, 2147483649, 2,
  // 2147483651, 4 and so on, and stops at 2147483659 after 11 periods.
  const struct {
    double simtime;
    uint32_t every;
  } rows[] = {
      {25, 10},
      {30, 10},
      {30.5, 10},
      {0.5, 10},
      {1, 1},
      {1e6, 10},
      {4e9, 3000000000u},
      {4294967295.0, 4294967295u},
      {2147483658.0, 2147483649u},
      {4294967294.0, 4294967294u},
      {4294967000.0, 4294967291u},
      {-1, 10},
      {kNaN, 10},
  };
  for (const auto& row : rows) {
    const uint64_t expected = periods_by_stepping(row.simtime, row.every);
    // The largest limit allowed, since limit + 1 has to fit in 64 bits.
    EXPECT_EQ(count_periods(row.simtime, row.every, UINT64_MAX - 1), expected)
        << row.simtime << " " << row.every;
    if (expected > 0) {
      // One below the true count, the cap gives limit + 1, which is the count again: for 25 and 10
      // the limit is 2 and the answer 3.
      EXPECT_EQ(count_periods(row.simtime, row.every, expected - 1), expected)
          << "capped just below " << row.simtime << " " << row.every;
    }
  }
  EXPECT_EQ(count_periods(1, 0, 1000), 1001u);      // endless
  EXPECT_EQ(count_periods(kInf, 10, 1000), 1001u);  // endless
  EXPECT_EQ(count_periods(1e9, 1, 1000), 1001u);    // capped
}

}  // namespace

TEST(MakeWakeSchedule, EndsAtTheNextLookOnceStopped) {
  // 1,000,000 periods; stopped from the start, the schedule ends at the
  // first look, after 65,536 of them, with the source's draws so far. In a
  // child: the megabytes it frees would move the C library's threshold for
  // mapping blocks, which the size model's measurements depend on.
  const Outcome child = run_in_child([] {
    const std::vector<uint32_t> r = draws(9, 65537);
    const std::atomic<bool> stop{true}, go{false};
    // The expected offsets come from srand(9), so this source has to give the same sequence as
    // rand() for that seed.
    RandomSource random(9);
    const WakeSchedule cut = make_wake_schedule(1e7, 10, 4, &random, &stop);
    // The last period kept has index 65535 and starts at 65535 * 10 = 655350. The draw after it
    // must be the 65,537th, which shows that no draw was taken beyond the cut.
    const bool cut_right = cut.wake_ts.size() == 65536 &&
                           cut.wake_ts[65535] == 655350 + r[65535] % 7 &&
                           static_cast<uint32_t>(random.next()) == r[65536];
    // The source goes on from where the cut schedule left it, so only the number of periods is
    // compared here.
    const size_t whole =
        make_wake_schedule(1e7, 10, 4, &random, &go).wake_ts.size();
    std::printf("%zu periods when stopped, %zu when not", cut.wake_ts.size(),
                whole);
    return cut_right && whole == 1000000 ? 0 : 1;
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0) << child.out;
}
