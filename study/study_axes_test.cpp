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
  EXPECT_EQ(axis_figure_index("seed"), -1);
  EXPECT_EQ(axis_figure_index("discovered_by_5"), -1);
}
