/*
 * Checks schedule_task_figures against another route to the same figures: rendering the scenario's
 * text and reading it back. A table of scenarios goes through both routes with the same
 * min_overlap and span; the two must agree on success or failure, and on success their encoded
 * records must be equal. Two further tests cover refusals, which must leave the result untouched,
 * and single reals as the reader takes them.
 */
#include "run/schedule_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "generator/scenario_run.h"
#include "run/figure_records.h"
#include "run/task_figures.h"

namespace {

// A scenario of `n` nodes, every `every` for `length` up to `simtime`.
ScenarioParameters scenario(int32_t seed, double simtime, uint32_t every,
                            uint32_t length, uint32_t n) {
  ScenarioParameters p;
  // schedule_task_figures casts the seed to unsigned, so a negative one wraps: -5 becomes
  // 4294967291.
  p.seed = seed;
  p.simtime = simtime;
  p.wakeupevery = every;
  p.wakeupfor = length;
  p.n_nodes = n;
  p.pon = 2.5;
  p.poff = 0.5;
  // schedule_task_figures reads none of the fields from here to latency; they are set for the
  // reference, which is given the whole of p.
  p.prx = 2e-5;
  p.ptx = 1.5e-7;
  p.datasize = 32;
  p.bitrate = "250kbps";
  p.hintsize = 16;
  p.latency = 0.5;
  return p;
}

ScenarioParameters powered(ScenarioParameters p, double pon, double poff) {
  p.pon = pon;
  p.poff = poff;
  return p;
}

// schedule_task_figures looks at neither flag, so the rows that set them check that the figures
// read from the text do not depend on them either.
ScenarioParameters flags(ScenarioParameters p, bool extended, bool hint) {
  p.extended = extended;
  p.hint = hint;
  return p;
}

// The reference: the document's text rendered and read back, as a task
// made its figures before; false with *err where that fails.
bool text_figures(const ScenarioParameters& p, double min_overlap, double span,
                  TaskResult* result, std::string* err) {
  ScenarioText text;
  if (make_scenario_text(p, nullptr, nullptr, &text, err) != 0) return false;
  return text_task_figures(std::string(text.view()), min_overlap, span, result,
                           err);
}

std::string encoded(const TaskResult& result) {
  std::string record;
  // 7 and 11 go into both records of a row, so only the result can make the two differ.
  encode_figure_record(7, 11, result, &record);
  return record;
}

constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
constexpr double kHuge = std::numeric_limits<double>::max();

// Each row: the figures from the schedules are the figures from the text,
// record for record, or both fail. The powers include reals whose text the
// reader takes as another real (0.30000000000000004 is written
// 0.30000000000000007 and read as 0.3000000000000001).
TEST(ScheduleFigures, AreTheFiguresOfTheTextBitForBit) {
  // The node counts reach down to the edges: with n = 1 node 0, the sender, is the only row of
  // figures, and with n = 0 the loop over the nodes never runs.
  const struct {
    const char* row;
    ScenarioParameters params;
    double min_overlap;
    double span;  // 0: the scenario's simtime
  } cases[] = {
      {"tiny", scenario(1, 10000, 1000, 37, 10), 0, 0},
      {"two nodes", scenario(5, 100, 10, 3, 2), 0, 0},
      {"sender alone", scenario(5, 100, 10, 3, 1), 0, 0},
      {"no node", scenario(5, 100, 10, 3, 0), 0, 0},
      {"one period", scenario(9, 10, 10, 4, 6), 0, 0},
      {"part of a period", scenario(9, 7.5, 10, 4, 6), 0, 0},
      {"no period", scenario(9, 0, 10, 4, 3), 0, 0},
      {"awake throughout", scenario(3, 200, 10, 10, 5), 0, 0},
      {"wake-ups longer than their period", scenario(3, 200, 5, 12, 5), 0, 0},
      {"wake-ups of nothing", scenario(3, 200, 10, 0, 4), 0, 0},
      {"min overlap", scenario(2, 5000, 50, 20, 12), 4, 0},
      {"min overlap past every stretch", scenario(2, 500, 50, 20, 6), 30, 0},
      {"min overlap of half", scenario(2, 500, 7, 3, 6), 0.5, 0},
      {"span short of simtime", scenario(4, 1000, 100, 30, 8), 0, 333.25},
      {"span past simtime", scenario(4, 1000, 100, 30, 8), 0, 5000},
      {"power 0.1", powered(scenario(6, 300, 10, 2, 4), 0.1, 0.1), 0, 0},
      {"power 1e-300", powered(scenario(6, 300, 10, 2, 4), 1e-300, 3), 0, 0},
      {"power 1e300", powered(scenario(6, 300, 10, 2, 4), 3, 1e300), 0, 0},
      {"power read as another",
       powered(scenario(6, 300, 10, 2, 4), 0.30000000000000004, 1.5e-7), 0, 0},
      {"powers read as others",
       powered(scenario(6, 300, 10, 2, 4), 3.936162278297495e69,
               -2.0318260214001714e-126),
       0, 0},
      {"power denormal", powered(scenario(6, 300, 10, 2, 4), kDenormal, 1), 0,
       0},
      {"power whole and large", powered(scenario(6, 300, 10, 2, 4), 1e22, 0), 0,
       0},
      {"power negative zero", powered(scenario(6, 300, 10, 2, 4), -0.0, -4), 0,
       0},
      {"energy beyond a double", powered(scenario(6, 300, 10, 2, 4), kHuge, 1),
       0, 0},
      {"largest start", scenario(8, 4294967295.0, 4294967295u, 1, 3), 0, 0},
      {"starts past 2^32 wrap", scenario(8, 4e9, 1000000001, 999999999, 3), 0,
       0},
      {"long wake-ups near 2^32",
       scenario(8, 4294967295.0, 4294967295u, 4294967295u, 3), 0, 0},
      {"extended and hint", flags(scenario(1, 500, 10, 3, 5), true, true), 0,
       0},
      {"hint alone", flags(scenario(1, 500, 10, 3, 5), false, true), 0, 0},
      {"seed 0", scenario(0, 500, 10, 3, 5), 0, 0},
      {"seed 1", scenario(1, 500, 10, 3, 5), 0, 0},
      {"seed negative", scenario(-5, 500, 10, 3, 5), 0, 0},
      {"seed largest", scenario(INT32_MAX, 500, 10, 3, 5), 0, 0},
      {"seed smallest", scenario(INT32_MIN, 500, 10, 3, 5), 0, 0},
  };
  for (const auto& c : cases) {
    // Both routes get this same span. The row "no period" has simtime 0 too, so there the span
    // stays 0.
    const double span = c.span > 0 ? c.span : c.params.simtime;
    TaskResult from_text, from_schedule;
    std::string text_err, schedule_err;
    const bool read =
        text_figures(c.params, c.min_overlap, span, &from_text, &text_err);
    const bool made = schedule_task_figures(
        c.params, c.min_overlap, span, nullptr, &from_schedule, &schedule_err);
    // A row that both routes refuse counts as agreement, and its messages are not compared. A
    // disagreement ends the whole test here, since one of the two results would then hold no
    // figures.
    ASSERT_EQ(made, read) << c.row << ": " << text_err << schedule_err;
    if (!read) continue;
    // Comparing inside EXPECT_TRUE makes a failure print the row's name, not the two records.
    EXPECT_TRUE(encoded(from_schedule) == encoded(from_text)) << c.row;
  }
}

// The plain reading of "energy beyond a double" above, and what a stop
// leaves: no figures, the result as it was.
TEST(ScheduleFigures, RefusesWhatTheTextCannotGiveAndStops) {
  TaskResult result;
  // A marker that must outlive both refused calls below; the last line checks it.
  result.receivers = 99;
  std::string err;
  EXPECT_FALSE(
      schedule_task_figures(powered(scenario(6, 300, 10, 2, 4), kHuge, 1), 0,
                            300, nullptr, &result, &err));
  EXPECT_NE(err.find("beyond the range of a double"), std::string::npos) << err;
  // Set before the call, so the loop over the nodes breaks before it draws node 0, and the check
  // after the loop turns that into "stopped" instead of figures from no rows.
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(schedule_task_figures(scenario(1, 10000, 1000, 37, 10), 0, 10000,
                                     &stop, &result, &err));
  EXPECT_EQ(err, "stopped");
  EXPECT_EQ(result.receivers, 99u);
}

TEST(ScheduleFigures, RealsAsTheReaderTakesThem) {
  const struct {
    double value;
    double read;
  } cases[] = {
      {0.1, 0.1},
      {4294967295.0, 4294967295.0},
      {-0.0, -0.0},
      {1e22, 1e22},
      {0.30000000000000004, 0.3000000000000001},
  };
  for (const auto& c : cases) {
    // No row expects 42, so a call that returns true without writing the real would fail.
    double read = 42;
    ASSERT_TRUE(real_as_read(c.value, &read)) << c.value;
    EXPECT_EQ(read, c.read) << c.value;
    // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign.
    EXPECT_EQ(std::signbit(read), std::signbit(c.read)) << c.value;
  }
}

}  // namespace
