#include "study/study_axes.h"

#include <gtest/gtest.h>

TEST(StudyAxes, EveryFigureOfTheGroupTableByName) {
  // A group of 4 receivers over 2 documents: met at 2 and 6, two censored
  // at 10; first_meeting_mean 3 and 5 in the documents.
  StudyGroup g;
  g.figures.assign(summary_figures(FileSummary()).size(), FigureStats());
  const int mean = axis_figure_index("first_meeting_mean");
  ASSERT_GE(mean, 0);
  g.figures[static_cast<size_t>(mean)] = figure_stats({3, 5});
  g.first_meetings = {2, 6};
  g.longest_waits = {2, 6};
  g.receivers = 4;
  g.discovered = 2;
  g.least_span = 10;
  g.discovery = kaplan_meier({{2, true}, {6, true}, {10, false}, {10, false}});
  // By hand: S = 3/4 after 2, 1/2 after 6; the area to 10 is
  // 2 + 4 * 3/4 + 4 * 1/2 = 7; Student's ci95 of 3 and 5 is t(1) * 1.
  const struct {
    const char* name;
    bool present;
    double value, ci95;
  } kRows[] = {
      {"first_meeting_mean", true, 4, 12.7062047},
      {"mean_energy", false, 0, 0},
      {"first_meeting_pooled_median", true, 2, 0},
      {"longest_wait_pooled_p95", true, 6, 0},
      {"discovered_share", true, 0.5, 0},
      {"first_meeting_km_median", true, 6, 0},
      {"first_meeting_km_p95", false, 0, 0},
      {"first_meeting_rmst", true, 7, 0},
  };
  for (const auto& row : kRows) {
    const int index = axis_figure_index(row.name);
    ASSERT_GE(index, 0) << row.name;
    const AxisValue v = axis_value(g, static_cast<size_t>(index));
    EXPECT_EQ(v.present, row.present) << row.name;
    if (!v.present) continue;
    EXPECT_NEAR(v.value, row.value, 1e-12) << row.name;
    EXPECT_NEAR(v.ci95, row.ci95, 1e-6) << row.name;
  }
  // The energy to discovery: met at 3 and 8, one censored at 5 between;
  // its median and p95 both 8, the resampled ends its own (not the time's),
  // none where one end is beyond the curve.
  g.energy_discovery = kaplan_meier({{3, true}, {8, true}, {5, false}});
  const size_t median =
      static_cast<size_t>(axis_figure_index("energy_to_discovery_km_median"));
  const size_t p95 =
      static_cast<size_t>(axis_figure_index("energy_to_discovery_km_p95"));
  EXPECT_EQ(axis_interval(median), AxisInterval::kResampled);
  EXPECT_EQ(axis_interval(p95), AxisInterval::kResampled);
  EXPECT_EQ(axis_value(g, median).value, 8);
  EXPECT_FALSE(axis_value(g, median).has_ends);
  g.resampled = true;
  g.resampled_intervals.quantiles = {{true, true, 1, 2}, {true, true, 3, 4}};
  g.resampled_intervals.energy_quantiles = {{true, true, 7, 9},
                                            {false, true, 0, 9}};
  const AxisValue m = axis_value(g, median);
  EXPECT_TRUE(m.present && m.has_ends);
  EXPECT_EQ(m.value, 8);
  EXPECT_EQ(m.low, 7);
  EXPECT_EQ(m.high, 9);
  const AxisValue q = axis_value(g, p95);
  EXPECT_TRUE(q.present);
  EXPECT_EQ(q.value, 8);
  EXPECT_FALSE(q.has_ends);
  EXPECT_EQ(axis_figure_index("seed"), -1);
  EXPECT_EQ(axis_figure_index("discovered_by_5"), -1);
}
