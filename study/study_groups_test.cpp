#include "study/study_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/memory_limit.h"
#include "generator/scenario_parameters.h"
#include "run/grid_file.h"
#include "run/grid_tasks.h"
#include "run/sweep_plan.h"

TEST(StudyGroups, StudentsQuantileToTheLastDigits) {
  // Closed forms: t(p, 1) = tan(pi (p - 1/2)) = 1 / tan(pi (1 - p)), and
  // t(p, 2) = (2p - 1) / sqrt(2 p (1 - p)).
  const double pi = std::acos(-1.0);
  EXPECT_EQ(1 / std::tan(pi * 0.025), 12.706204736174707);
  EXPECT_NEAR(t_quantile_975(1), 12.706204736174707, 2e-15 * 12.7);
  EXPECT_NEAR(t_quantile_975(2), 0.95 / std::sqrt(2 * 0.975 * 0.025),
              2e-15 * 4.3);
  // The rest by bisection on P(T > t) = I(v / (v + t^2); v / 2, 1 / 2) / 2,
  // the regularized incomplete beta by its continued fraction (python's
  // math.lgamma; good to 7e-15 here), not as the program sums it.
  const struct {
    size_t df;
    double t;
  } kRows[] = {
      {3, 3.18244630528371},     {4, 2.7764451051977943},
      {5, 2.5705818356363155},   {9, 2.2621571627982036},
      {10, 2.2281388519862757},  {29, 2.0452296421327016},
      {30, 2.0422724563012364},  {31, 2.039513446396408},
      {32, 2.036933343460105},   {33, 2.034515297449337},
      {34, 2.0322445093177173},  {35, 2.030107928250346},
      {60, 2.0002978220142644},  {100, 1.9839715185235387},
      {199, 1.9719565442517428},
  };
  for (const auto& row : kRows) {
    EXPECT_NEAR(t_quantile_975(row.df), row.t, 1.5e-14 * row.t) << row.df;
  }
  // Python's figures far out are good to some 5e-14; the published tables'
  // 9 digits beyond.
  EXPECT_NEAR(t_quantile_975(999), 1.9623414611335392, 6e-14 * 1.96);
  EXPECT_NEAR(t_quantile_975(1000), 1.9623390808264358, 6e-14 * 1.96);
  EXPECT_NEAR(t_quantile_975(100000), 1.95998771, 1e-8);
}

TEST(StudyGroups, FigureStatsByHand) {
  // 2, 4, 6: mean 4, sd 2, ci95 = t(2) * 2 / sqrt(3).
  const FigureStats s = figure_stats({2, 4, 6});
  // On the way the values are scaled by 1/4 to 0.5, 1 and 1.5, and their deviations from 1 by 2 to
  // -1, 0 and 1. The scaled sd is sqrt(2 / 2) = 1, and undoing the second scale and then the first
  // gives 1 / 2 * 4 = 2.
  EXPECT_EQ(s.n, 3u);
  EXPECT_DOUBLE_EQ(s.mean, 4);
  EXPECT_DOUBLE_EQ(s.sd, 2);
  EXPECT_NEAR(s.ci95, 4.30265273 * 2 / std::sqrt(3.0), 1e-9);
  const FigureStats one = figure_stats({5});
  EXPECT_EQ(one.n, 1u);
  EXPECT_DOUBLE_EQ(one.mean, 5);
  // A single value returns before the division by n - 1, which would be 0.
  EXPECT_EQ(one.sd, 0);
  EXPECT_EQ(figure_stats({}).n, 0u);
}

TEST(StudyGroups, FigureStatsWithoutRoundingDrift) {
  // The mean and sd of the doubles themselves, worked out in exact
  // fractions and rounded once (python's fractions and decimal).
  const struct {
    const char* tag;
    std::vector<double> values;
    double mean, sd;
  } kRows[] = {
      {"1000 equal", std::vector<double>(1000, 6.027), 6.027, 0},
      {"100000 equal", std::vector<double>(100000, 0.1), 0.1, 0},
      {"tenths", {0.1, 0.2, 0.3}, 0.2, 0.09999999999999999},
      {"cancelling", {1e16, 1, -1e16, 3}, 1, 8164965809277260},
  };
  for (const auto& row : kRows) {
    const FigureStats s = figure_stats(row.values);
    EXPECT_EQ(s.mean, row.mean) << row.tag;
    EXPECT_NEAR(s.sd, row.sd, 2e-16 * row.sd) << row.tag;
    if (row.sd == 0) {
      EXPECT_EQ(s.ci95, 0) << row.tag;
    }
  }
}

TEST(StudyGroups, FigureStatsNearTheLimitsOfADouble) {
  // Figures worked out by hand: mean (a + b) / 2 and, for two values, sd
  // |a - b| / sqrt(2), ci95 = t(1) * sd / sqrt(2) = t(1) * |a - b| / 2
  // (the quantiles as the program has them, tested above: here the
  // scaling is).
  const double t1 = 1 / std::tan(std::acos(-1.0) * 0.025);
  constexpr double kLeast = 0x1p-1074;  // the least subnormal double
  const struct {
    std::vector<double> values;
    double mean, sd, ci95;
  } kRows[] = {
      // Squares of the deviations beyond the largest double.
      {{0.5e200, 1.5e200}, 1e200, 1e200 / std::sqrt(2.0), t1 * 0.5e200},
      {{1e200, 1e200, 1e200, 4e200},
       1.75e200,
       1.5e200,
       t_quantile_975(3) * 0.75e200},
      // A sum beyond it.
      {{DBL_MAX, DBL_MAX}, DBL_MAX, 0, 0},
      {{-DBL_MAX, -0.9 * DBL_MAX},
       -0.95 * DBL_MAX,
       0.1 * DBL_MAX / std::sqrt(2.0),
       t1 * 0.05 * DBL_MAX},
      // Squares below the smallest double, and subnormal values: 1 and 5
      // times the least, sd 4 / sqrt(2) times it, ci95 t(1) * 2 times it.
      {{1e-200, 3e-200}, 2e-200, std::sqrt(2.0) * 1e-200, t1 * 1e-200},
      {{kLeast, 5 * kLeast},
       3 * kLeast,
       2 * std::sqrt(2.0) * kLeast,
       t1 * 2 * kLeast},
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const auto& row = kRows[r];
    const FigureStats s = figure_stats(row.values);
    // Within a few roundings, or the least double where that is less.
    auto slack = [=](double v) {
      return std::max(1e-15 * std::fabs(v), kLeast);
    };
    EXPECT_NEAR(s.mean, row.mean, slack(row.mean)) << "row " << r;
    EXPECT_NEAR(s.sd, row.sd, slack(row.sd)) << "row " << r;
    EXPECT_NEAR(s.ci95, row.ci95, slack(row.ci95)) << "row " << r;
  }
  // A spread beyond the largest double is infinite, as it is; a value that
  // is not finite gives no spread.
  const FigureStats wide = figure_stats({-DBL_MAX, DBL_MAX});
  EXPECT_EQ(wide.mean, 0);
  EXPECT_EQ(wide.sd, INFINITY);
  const FigureStats infinite = figure_stats({1, INFINITY});
  EXPECT_EQ(infinite.mean, INFINITY);
  EXPECT_TRUE(std::isnan(infinite.sd));
  EXPECT_TRUE(std::isnan(infinite.ci95));
}

TEST(StudyGroups, NearestRankAsTheViewerCounts) {
  std::vector<double> values;
  // Value i stands at rank i, so the result shows the rank that was chosen.
  for (int i = 1; i <= 20; ++i) values.push_back(i);
  EXPECT_EQ(nearest_rank(values, 50), 10);  // rank ceil(10) = 10
  // In whole numbers, (95 * 20 + 99) / 100 = 1999 / 100 = 19.
  EXPECT_EQ(nearest_rank(values, 95), 19);  // rank ceil(19) = 19, not 20
  EXPECT_EQ(nearest_rank({7}, 95), 7);
  EXPECT_EQ(nearest_rank({}, 50), 0);
}

TEST(StudyGroups, GroupsOverSeedsAndPoolsTheReceivers) {
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  SweepGrid over;
  ASSERT_TRUE(read_setting("seed=1..3", &over, &err));
  ASSERT_TRUE(read_setting("wakeupfor=2,4", &over, &err));
  override_grid(over, &grid);
  std::vector<SweepTask> tasks;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    // Failed results need their task as well: its choices decide the group in which they count as
    // without figures.
    results[i].task = &tasks[i];
    results[i].status = i == 5 ? "failed" : "ok";
    results[i].summary.nodes = 2 + i;  // the first figure
    // The times fall as i grows, so the first group pools 10, 8, 6 and passes below only if the
    // list is sorted afterwards.
    results[i].first_meetings = {static_cast<double>(10 - i)};
  }
  std::vector<size_t> params;
  ASSERT_TRUE(parse_group_by("wakeupfor", &params, &err));
  const std::vector<StudyGroup> groups = group_results(grid, results, params);
  ASSERT_EQ(groups.size(), 2u);
  // wakeupfor=2: tasks 0, 2, 4; wakeupfor=4: tasks 1, 3 (5 failed).
  EXPECT_EQ(groups[0].documents, 3u);
  EXPECT_EQ(groups[1].documents, 2u);
  EXPECT_EQ(groups[1].without_figures, 1u);
  EXPECT_DOUBLE_EQ(groups[0].figures[0].mean, (2 + 4 + 6) / 3.0);
  EXPECT_DOUBLE_EQ(groups[1].figures[0].mean, (3 + 5) / 2.0);
  EXPECT_EQ(groups[0].first_meetings, (std::vector<double>{6, 8, 10}));
  EXPECT_TRUE(groups[0].duty_cycle_fixed);
  // The duty cycle is wakeupfor / wakeupevery, here 4 / 10. It is fixed within a group because the
  // tasks of one differ only in their seed.
  EXPECT_DOUBLE_EQ(groups[1].duty_cycle, 0.4);

  // n_nodes is already in params when the second name fails, so the next call has to clear the
  // list before its count can be right.
  EXPECT_FALSE(parse_group_by("n_nodes,wakeup", &params, &err));
  EXPECT_EQ(err, "--group-by: no parameter is called 'wakeup'");
  ASSERT_TRUE(parse_group_by("", &params, &err));
  EXPECT_EQ(params.size(), kParameterCount - 1);  // all but the seed
}

TEST(StudyGroups, TheSameGroupsWhateverTheJobs) {
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  SweepGrid over;
  ASSERT_TRUE(read_setting("seed=1..4", &over, &err));
  ASSERT_TRUE(read_setting("wakeupfor=2,4,6", &over, &err));
  override_grid(over, &grid);
  std::vector<SweepTask> tasks;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    results[i].task = &tasks[i];
    results[i].status = i % 5 == 4 ? "failed" : "ok";
    results[i].summary.nodes = 2 + i % 7;
    // The group with i % 3 == 0 pools 0, 1.5, 0, 1.5 and so on, out of order until sorted.
    results[i].first_meetings = {static_cast<double>(i % 3), 1.5};
    // Two meetings and one undiscovered receiver make up the three receivers. A meeting at 2,
    // exactly the span, still counts as an event.
    results[i].span = 2;
    results[i].receivers = 3;
    results[i].undiscovered = 1;
  }
  const struct {
    const char* tag;
    // Only the seed and wakeupfor vary, so grouping by all but the seed also gives three groups,
    // one for each wakeupfor.
    const char* group_by;
    size_t groups;
  } kRows[] = {{"one parameter", "wakeupfor", 3}, {"all but the seed", "", 3}};
  for (const auto& row : kRows) {
    std::vector<size_t> params;
    ASSERT_TRUE(parse_group_by(row.group_by, &params, &err)) << row.tag;
    const std::vector<StudyGroup> one = group_results(grid, results, params, 1);
    const std::vector<StudyGroup> four =
        group_results(grid, results, params, 4);
    ASSERT_EQ(one.size(), row.groups) << row.tag;
    ASSERT_EQ(four.size(), one.size()) << row.tag;
    for (size_t g = 0; g < one.size(); ++g) {
      EXPECT_EQ(four[g].values, one[g].values) << row.tag;
      EXPECT_EQ(four[g].members, one[g].members) << row.tag;
      EXPECT_EQ(four[g].first_meetings, one[g].first_meetings) << row.tag;
      // Exact equality is right even for doubles: one thread makes the whole group, adding its
      // members in the same order whatever the number of jobs.
      EXPECT_EQ(four[g].figures[0].mean, one[g].figures[0].mean) << row.tag;
      ASSERT_EQ(four[g].discovery.size(), one[g].discovery.size()) << row.tag;
      for (size_t s = 0; s < one[g].discovery.size(); ++s) {
        EXPECT_EQ(four[g].discovery[s].survival, one[g].discovery[s].survival)
            << row.tag;
      }
    }
    EXPECT_TRUE(std::is_sorted(one[0].first_meetings.begin(),
                               one[0].first_meetings.end()))
        << row.tag;
  }
}

TEST(StudyGroups, EachReceiverIsCensoredAtItsOwnDocumentsSpan) {
  // Two documents of one group, of spans 15 and 40, the shorter first:
  //   span 15: 2 receivers, one met at 5, one not met (censored at 15);
  //   span 40: 3 receivers, met at 10 and 30, one not met (censored at 40).
  // Kaplan-Meier over 5: at 5, 4/5 wait; at 10, 4/5 * 3/4 = 3/5; at 15
  // one leaves unmet, 2 at risk; at 30, 3/5 * 1/2 = 3/10. Censored at the
  // group's least span instead, both unmet leave at 15 and at 30 none wait.
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  SweepGrid over;
  ASSERT_TRUE(read_setting("seed=1", &over, &err));
  ASSERT_TRUE(read_setting("simtime=15,40", &over, &err));
  override_grid(over, &grid);
  std::vector<SweepTask> tasks;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  ASSERT_EQ(tasks.size(), 2u);
  const auto span_of = [&](const SweepTask& task) {
    return grid.values[param::kSimtime][task.choice[param::kSimtime]].number;
  };
  const bool short_first = span_of(tasks[0]) == 15;
  std::vector<TaskResult> results(2);
  results[0].task = &tasks[short_first ? 0 : 1];
  results[0].first_meetings = {5};
  results[0].receivers = 2;
  results[0].undiscovered = 1;
  results[1].task = &tasks[short_first ? 1 : 0];
  results[1].first_meetings = {10, 30};
  results[1].receivers = 3;
  results[1].undiscovered = 1;
  for (TaskResult& result : results) {
    result.status = "ok";
    result.span = span_of(*result.task);
  }
  ASSERT_EQ(results[0].span, 15);
  ASSERT_EQ(results[1].span, 40);
  std::vector<size_t> params;
  ASSERT_TRUE(parse_group_by("wakeupfor", &params, &err));
  const std::vector<StudyGroup> groups = group_results(grid, results, params);
  ASSERT_EQ(groups.size(), 1u);
  const StudyGroup& group = groups[0];
  EXPECT_EQ(group.receivers, 5u);
  EXPECT_EQ(group.discovered, 3u);
  EXPECT_EQ(group.least_span, 15);
  const struct {
    double time, survival;
  } kSteps[] = {{5, 0.8}, {10, 0.6}, {30, 0.3}};
  ASSERT_EQ(group.discovery.size(), 3u);
  for (size_t s = 0; s < 3; ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    EXPECT_EQ(group.discovery[s].time, kSteps[s].time);
    EXPECT_NEAR(group.discovery[s].survival, kSteps[s].survival, 1e-12);
  }
}

TEST(StudyGroups, ResamplesEachGroupsDocumentsFromItsOwnSeed) {
  // Three groups of four documents, one failed among them; each document's
  // receivers: met at 0.1 (7 i mod 11) and at 1.5, one not met by the span, 2
  // (censored there); their energies to discovery 3 + (5 i mod 7) and 9,
  // one censored at 20. The group's intervals are resample_documents() of
  // its members' receivers so laid out, seeded by the hash of every
  // parameter but the seed that its tasks share, whatever the jobs.
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  SweepGrid over;
  ASSERT_TRUE(read_setting("seed=1..4", &over, &err));
  ASSERT_TRUE(read_setting("wakeupfor=2,4,6", &over, &err));
  override_grid(over, &grid);
  std::vector<SweepTask> tasks;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  const auto met = [](size_t i) {
    return 0.1 * static_cast<double>(i * 7 % 11);
  };
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    results[i].task = &tasks[i];
    results[i].status = i == 4 ? "failed" : "ok";
    results[i].first_meetings = {met(i), 1.5};
    results[i].span = 2;
    results[i].receivers = 3;
    results[i].undiscovered = 1;
    results[i].discovery_energies = {
        {3.0 + static_cast<double>(i * 5 % 7), false}, {9, false}, {20, true}};
  }
  std::vector<size_t> params;
  ASSERT_TRUE(parse_group_by("wakeupfor", &params, &err));
  ResampleRequest request;
  request.shares = {0.5};
  request.times = {1};
  request.energy_shares = {0.25};
  request.resamples = 200;
  const std::vector<StudyGroup> one =
      group_results(grid, results, params, 1, &request);
  const std::vector<StudyGroup> four =
      group_results(grid, results, params, 4, &request);
  ASSERT_EQ(one.size(), 3u);
  for (size_t g = 0; g < one.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    std::vector<const SweepTask*> members;
    for (size_t i : one[g].members) members.push_back(results[i].task);
    const std::string key = resample_key(grid, members);
    const std::string wakeupfor =
        "wakeupfor=" + grid.values[param::kWakeupFor][one[g].values[0]].text;
    EXPECT_EQ(key, "simtime=25;wakeupevery=10;" + wakeupfor +
                       ";n_nodes=2;extended=true;hint=false;poff=0;"
                       "pon=2.5;prx=0.00002;ptx=1.5e-7;datasize=32;"
                       "bitrate=250kbps;hintsize=16;latency=0.5");
    std::vector<ResampledDocument> documents;
    for (size_t i : one[g].members) {
      ResampledDocument d;
      d.receivers = {{met(i), true}, {1.5, true}, {2, false}};
      d.energies = {
          {3.0 + static_cast<double>(i * 5 % 7), true}, {9, true}, {20, false}};
      d.receiver_count = 3;
      d.discovered = 2;
      documents.push_back(d);
    }
    ResampleRequest own = request;
    own.seed = fnv1a64(key);
    own.limit = 2;
    const ResampledIntervals want = resample_documents(documents, own);
    for (const StudyGroup* got : {&one[g], &four[g]}) {
      ASSERT_TRUE(got->resampled);
      const ResampledIntervals& r = got->resampled_intervals;
      EXPECT_EQ(r.quantiles[0].low, want.quantiles[0].low);
      EXPECT_EQ(r.quantiles[0].high, want.quantiles[0].high);
      EXPECT_EQ(r.restricted_mean.low, want.restricted_mean.low);
      EXPECT_EQ(r.restricted_mean.high, want.restricted_mean.high);
      EXPECT_EQ(r.by_time[0].low, want.by_time[0].low);
      EXPECT_EQ(r.by_time[0].high, want.by_time[0].high);
      ASSERT_EQ(r.energy_quantiles.size(), 1u);
      EXPECT_EQ(r.energy_quantiles[0].has_low,
                want.energy_quantiles[0].has_low);
      EXPECT_EQ(r.energy_quantiles[0].low, want.energy_quantiles[0].low);
      EXPECT_EQ(r.energy_quantiles[0].high, want.energy_quantiles[0].high);
    }
    // The documents of a group differ: its energy interval is no point.
    EXPECT_LT(want.energy_quantiles[0].low, want.energy_quantiles[0].high);
  }
  EXPECT_FALSE(group_results(grid, results, params)[0].resampled);
}
