#include "study/cdf_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "generator/scenario_parameters.h"
#include "run/grid_file.h"
#include "run/grid_tasks.h"
#include "run/sweep_plan.h"
#include "tests/sweep_fixture.h"

namespace {

// The (x, y) of each step, for comparing against a table.
struct Step {
  double x, y;
};

void expect_steps(const std::vector<PlotPoint>& got,
                  const std::vector<Step>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t s = 0; s < want.size(); ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    EXPECT_EQ(got[s].x, want[s].x);
    EXPECT_NEAR(got[s].y, want[s].y, 1e-12);
  }
}

// A done task's result with its receivers: those met at `met`, and
// `unmet` more not met by `span`.
TaskResult document(std::vector<double> met, size_t unmet, double span) {
  TaskResult r;
  r.status = "ok";
  r.span = span;
  r.first_meetings = met;
  r.longest_waits = met;
  r.receivers = met.size() + unmet;
  r.undiscovered = unmet;
  return r;
}

// A group of all of `results`, its least span `least_span`.
StudyGroup group_of(const std::vector<TaskResult>& results, double least_span) {
  StudyGroup group;
  for (size_t i = 0; i < results.size(); ++i) {
    group.members.push_back(i);
    group.receivers += results[i].receivers;
  }
  group.documents = results.size();
  group.least_span = least_span;
  return group;
}

}  // namespace

TEST(CdfSeries, AStepForEachDistinctValueUpToItsShare) {
  const struct {
    const char* tag;
    std::vector<double> values;
    std::vector<Step> steps;
  } kRows[] = {
      {"none", {}, {}},
      {"one", {4}, {{4, 1}}},
      // 1 of 7 at or below 1, 3 at or below 2, 4 at or below 3, all by 5.
      {"ties inside and at the end",
       {1, 2, 2, 3, 5, 5, 5},
       {{1, 1.0 / 7}, {2, 3.0 / 7}, {3, 4.0 / 7}, {5, 1}}},
      {"ties at the start", {0, 0, 0, 9}, {{0, 0.75}, {9, 1}}},
      {"all equal", {2, 2, 2}, {{2, 1}}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    expect_steps(cdf_steps(row.values), row.steps);
  }
}

TEST(CdfSeries, DiscoveryStaysLevelToTheLeastSpanWhileSomeWait) {
  StudyGroup group;
  group.receivers = 4;
  group.least_span = 20;
  group.discovery = {{3, 0.75}, {8, 0.5}};
  expect_steps(discovery_steps(group), {{3, 0.25}, {8, 0.5}, {20, 0.5}});
  // A last meeting at the least span itself: no second step there.
  group.discovery = {{3, 0.75}, {20, 0.5}};
  expect_steps(discovery_steps(group), {{3, 0.25}, {20, 0.5}});
  // None met: flat at 0 to the span's end.
  group.discovery.clear();
  expect_steps(discovery_steps(group), {{20, 0}});
  // All discovered: no level step after the last.
  group.discovery = {{3, 0.5}, {8, 0}};
  expect_steps(discovery_steps(group), {{3, 0.5}, {8, 1}});
  // No receivers at all: nothing to draw.
  StudyGroup empty;
  empty.least_span = 20;
  expect_steps(discovery_steps(empty), {});
}

TEST(CdfSeries, WeighingDocumentsAlikeOrEachReceiver) {
  // Document A: 1 receiver, met at 2. Document B: 4 receivers, met at 4, 6
  // and 8, one not met by its span's end, 10.
  const std::vector<TaskResult> results = {document({2}, 0, 10),
                                           document({4, 6, 8}, 1, 10)};
  const StudyGroup group = group_of(results, 10);
  const CdfReading& discovered = *cdf_reading("first_meeting");
  // Each document alike: A's receiver weighs 1, B's 1/4 each, of 2 in all.
  // At 2 half are discovered; at 4, 1 of B's 4 quarters: S = 1/2 * 3/4;
  // at 6, S = 3/8 * 2/3 = 1/4; at 8, S = 1/4 * 1/2 = 1/8; B's last quarter
  // is censored at 10, where the line stays level.
  expect_steps(document_steps(discovered, group, results, true),
               {{2, 0.5}, {4, 0.625}, {6, 0.75}, {8, 0.875}, {10, 0.875}});
  // Each receiver 1: a fifth at each meeting.
  expect_steps(document_steps(discovered, group, results, false),
               {{2, 0.2}, {4, 0.4}, {6, 0.6}, {8, 0.8}, {10, 0.8}});
  // Over the met alone, each document's met alike: A's 1, B's 1/3 each.
  const CdfReading& waits = *cdf_reading("longest_wait");
  expect_steps(document_steps(waits, group, results, true),
               {{2, 0.5}, {4, 2.0 / 3}, {6, 5.0 / 6}, {8, 1}});
  expect_steps(document_steps(waits, group, results, false),
               {{2, 0.25}, {4, 0.5}, {6, 0.75}, {8, 1}});
}

TEST(CdfSeries, DocumentsCensorAtTheirOwnSpans) {
  // Spans 15 and 40: the unmet of the first leave the risk set at 15, those
  // of the second at 40. At 5, 1 of 5: 4/5 wait; at 10, 3/5; at 15 one
  // leaves, 2 at risk; at 30, 3/10 wait. A meeting at the span's very end
  // is one (at 15, of a third document).
  std::vector<TaskResult> results = {document({5}, 1, 15),
                                     document({10, 30}, 1, 40)};
  const CdfReading& discovered = *cdf_reading("first_meeting");
  expect_steps(
      document_steps(discovered, group_of(results, 15), results, false),
      {{5, 0.2}, {10, 0.4}, {30, 0.7}});
  results.push_back(document({15}, 0, 15));
  // Of 6: at 5, 5/6 wait; at 10, 4/6; at 15 one met and one leaves:
  // 4/6 * 3/4 = 1/2, 2 at risk; at 30, 1/4.
  expect_steps(
      document_steps(discovered, group_of(results, 15), results, false),
      {{5, 1.0 / 6}, {10, 1.0 / 3}, {15, 0.5}, {30, 0.75}});
  // A meeting after its span is not one of its document's.
  std::vector<TaskResult> censored = {document({5, 20}, 0, 15)};
  censored[0].undiscovered = 1;  // the one met at 20, not by 15
  expect_steps(
      document_steps(discovered, group_of(censored, 15), censored, false),
      {{5, 0.5}, {15, 0.5}});
}

TEST(CdfSeries, GroupsOfOneDutyCycleAreJoined) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1", "simtime=30,50", "wakeupevery=10,20", "wakeupfor=1,2"},
            &grid, &tasks);
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    results[i] = document(
        {static_cast<double>(i)}, 1,
        grid.values[param::kSimtime][tasks[i].choice[param::kSimtime]].number);
    results[i].task = &tasks[i];
  }
  const std::vector<size_t> params = {param::kWakeupEvery, param::kWakeupFor};
  std::vector<std::string> labels;
  const std::vector<StudyGroup> merged = merged_groups(
      group_results(grid, results, params), grid, params, true, &labels);
  // 1/10 = 2/20, then 2/10 and 1/20 alone, in the order they first come.
  std::vector<std::string> sorted = labels;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted,
            (std::vector<std::string>{"duty_cycle=0.05", "duty_cycle=0.1",
                                      "duty_cycle=0.2"}));
  ASSERT_EQ(merged.size(), 3u);
  for (size_t g = 0; g < merged.size(); ++g) {
    SCOPED_TRACE(labels[g]);
    const StudyGroup& group = merged[g];
    const bool joined = labels[g] == "duty_cycle=0.1";
    EXPECT_EQ(group.documents, joined ? 4u : 2u);
    EXPECT_EQ(group.members.size(), group.documents);
    EXPECT_EQ(group.receivers, 2 * group.documents);
    EXPECT_EQ(group.first_meetings.size(), group.documents);
    EXPECT_TRUE(std::is_sorted(group.first_meetings.begin(),
                               group.first_meetings.end()));
    EXPECT_EQ(group.least_span, 30);
    // A joined group's steps come from its members, the others keep theirs.
    EXPECT_EQ(group.discovery.empty(), joined);
  }
}

TEST(CdfSeries, LinesSplitByByOrEveryVaryingParameter) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1,2", "simtime=30", "wakeupfor=1,2", "n_nodes=3,4"}, &grid,
            &tasks);
  const struct {
    const char* tag;
    const char* cdf;
    const char* by;
    bool made;
    std::vector<size_t> params;
    const char* err;
  } kRows[] = {
      {"every varying one",
       "first_meeting",
       "",
       true,
       {param::kWakeupFor, param::kNodes},
       ""},
      {"--by's", "longest_wait", "n_nodes", true, {param::kNodes}, ""},
      {"duty cycle",
       "first_meeting_among_met",
       "duty_cycle",
       true,
       {param::kWakeupEvery, param::kWakeupFor},
       ""},
      {"no such distribution",
       "awake",
       "",
       false,
       {},
       "--cdf takes first_meeting, first_meeting_among_met or longest_wait: "
       "'awake'"},
      {"the seed",
       "first_meeting",
       "seed",
       false,
       {},
       "--by: not a parameter other than the seed: 'seed'"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    StudyRequest command;
    command.cdf = row.cdf;
    command.by = row.by;
    std::vector<size_t> params;
    std::string err;
    EXPECT_EQ(cdf_parameters(command, grid, &params, &err), row.made);
    if (row.made) {
      EXPECT_EQ(params, row.params);
    }
    EXPECT_EQ(err, row.err);
  }
}

TEST(CdfSeries, APictureSaysWhatEachLinePools) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1,2", "simtime=30", "wakeupfor=1,2", "n_nodes=3,4"}, &grid,
            &tasks);
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    results[i] = document({1.0 + static_cast<double>(i)}, 1, 30);
    results[i].task = &tasks[i];
  }
  StudyRequest command;
  command.cdf = "first_meeting";
  command.by = "wakeupfor";
  command.jobs = 1;
  std::vector<PlotSeries> series;
  PlotSettings settings;
  std::string err;
  ASSERT_TRUE(cdf_plot(command, grid, results, &series, &settings, &err))
      << err;
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].key, "wakeupfor=1");
  EXPECT_TRUE(settings.y_to_one);
  EXPECT_FALSE(settings.error_bars);
  EXPECT_NE(settings.title.find(", pooled over seeds, nodes"),
            std::string::npos)
      << settings.title;
  // Each line holds half of the 8 receivers of its 4 documents: each met
  // one at its own time, and stays level at 0.5 to the span's end.
  for (const PlotSeries& line : series) {
    SCOPED_TRACE(line.key);
    ASSERT_EQ(line.points.size(), 5u);
    EXPECT_NEAR(line.points[3].y, 0.5, 1e-12);
    EXPECT_EQ(line.points[4].x, 30);
  }
  command.weigh_documents = true;
  series.clear();
  ASSERT_TRUE(cdf_plot(command, grid, results, &series, &settings, &err));
  EXPECT_NE(settings.title.find(", each document weighing alike"),
            std::string::npos)
      << settings.title;
}

TEST(CdfSeries, ALogAxisStartsAtTheFirstPositiveTime) {
  // Two lines, one with receivers met at 0 (a share of 0.25 by then), the
  // other from 1,200 on: the first keeps its level from 1,200, not 0.
  std::vector<PlotSeries> series = {
      {"a", {{0, 0.25}, {3000, 0.5}, {100000, 1}}},
      {"b", {{1200, 0.1}, {5000, 0.9}}},
      {"c", {{-1, 0.2}, {0, 0.4}}},  // all at or below 0
  };
  EXPECT_EQ(start_at_first_positive(&series), 1200);
  const std::vector<std::vector<Step>> want = {
      {{1200, 0.25}, {3000, 0.5}, {100000, 1}},
      {{1200, 0.1}, {5000, 0.9}},
      {{1200, 0.4}},
  };
  for (size_t line = 0; line < want.size(); ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    expect_steps(series[line].points, want[line]);
  }
  // Nothing at or below 0: as it was, and 0 says so; nothing above it:
  // nothing to start at.
  std::vector<PlotSeries> positive = {{"a", {{2, 0.5}, {4, 1}}}};
  EXPECT_EQ(start_at_first_positive(&positive), 0);
  expect_steps(positive[0].points, {{2, 0.5}, {4, 1}});
  std::vector<PlotSeries> zeros = {{"a", {{0, 1}}}};
  EXPECT_EQ(start_at_first_positive(&zeros), HUGE_VAL);
  expect_steps(zeros[0].points, {{0, 1}});
}
