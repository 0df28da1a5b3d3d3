/*
 * Checks the model curves and the hazard plot against values worked out by hand or taken straight
 * from the model's own functions. plan() builds a small grid and invents a result for each task,
 * so that no simulation is run; the tests then call the plot functions on those results. They
 * cover the points drawn, the labels, and the exact or leading words of the errors.
 */
#include "study/model_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "generator/scenario_parameters.h"
#include "study/cdf_series.h"
#include "study/discovery_model.h"
#include "tests/sweep_fixture.h"

namespace {

// The example grid with `settings`, and a result for each task, all "ok",
// its span its simtime: the receivers of task i meet at met[i], and
// undiscovered[i] do not.
struct Study {
  SweepGrid grid;
  // The results point into this vector, so it must not be resized after plan(), and a copied Study
  // would still point at the tasks of the first.
  std::vector<SweepTask> tasks;
  std::vector<TaskResult> results;
};

// Takes one entry of met and of undiscovered for each task, in the order plan_grid() makes the
// tasks. It returns void because ASSERT_EQ needs that; a failed check there leaves plan() but not
// the test that called it.
void plan(const std::vector<std::string>& settings,
          const std::vector<std::vector<double>>& met,
          const std::vector<size_t>& undiscovered, Study* study) {
  plan_grid(settings, &study->grid, &study->tasks);
  ASSERT_EQ(study->tasks.size(), met.size());
  study->results.assign(study->tasks.size(), TaskResult());
  for (size_t i = 0; i < study->tasks.size(); ++i) {
    TaskResult& r = study->results[i];
    const SweepTask& task = study->tasks[i];
    r.task = &task;
    r.status = "ok";
    // The task's choice is an index into the grid's simtime values, not the simtime itself.
    r.span = study->grid.values[param::kSimtime][task.choice[param::kSimtime]]
                 .number;
    r.first_meetings = met[i];
    r.undiscovered = undiscovered[i];
    // Keeps the total consistent with its parts: two meetings and one undiscovered make three
    // receivers.
    r.receivers = met[i].size() + undiscovered[i];
  }
}

}  // namespace

// Two seeds without --by must be pooled into one group, giving one measured line and one line for
// the model's chance.
TEST(ModelSeries, HazardByPeriodByHand) {
  // Four periods of 10. Task 1: met at 3 (period 0) and 25 (period 2), one
  // not met; task 2: met at 12 (period 1). Waiting at each period's start:
  // 4, 3, 2, 1; first meetings 1, 1, 1, 0.
  Study study;
  plan({"seed=1..2", "simtime=40", "wakeupevery=10", "wakeupfor=2"},
       {{3, 25}, {12}}, {1, 0}, &study);
  StudyRequest command;
  std::vector<PlotSeries> series;
  PlotSettings settings;
  std::string err;
  ASSERT_TRUE(
      hazard_plot(command, study.grid, study.results, &series, &settings, &err))
      << err;
  ASSERT_EQ(series.size(), 2u);
  // The expected hazard and the number still waiting, which the interval's width also depends on.
  // The last period has one receiver waiting and no meeting, so its hazard and interval are 0 but
  // its point is still drawn.
  const struct {
    double hazard, waiting;
  } kPeriods[] = {{1.0 / 4, 4}, {1.0 / 3, 3}, {1.0 / 2, 2}, {0, 1}};
  ASSERT_EQ(series[0].points.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    const PlotPoint& point = series[0].points[k];
    const double h = kPeriods[k].hazard;
    EXPECT_EQ(point.x, double(k)) << "period " << k;
    EXPECT_DOUBLE_EQ(point.y, h) << "period " << k;
    EXPECT_NEAR(
        point.ci95,
        1.959963984540054 * std::sqrt(h * (1 - h) / kPeriods[k].waiting), 1e-15)
        << "period " << k;
  }
  EXPECT_FALSE(series[0].reference);
  // The model's chance, (3 * 9 - 2)/81, across the four periods.
  EXPECT_TRUE(series[1].reference);
  ASSERT_EQ(series[1].points.size(), 2u);
  EXPECT_EQ(series[1].points[0].y, 25.0 / 81);
  // Periods count from 0, so four of them end at x = 3; two points are enough for a level line.
  EXPECT_EQ(series[1].points[1].x, 3);
  EXPECT_EQ(series[1].label, "model: p = 0.308642");

  // With --min-overlap above 0 the measured hazard alone.
  command.min_overlap = 1;
  // hazard_plot() appends to the series it is given, so the first call's lines must go before
  // counting again.
  series.clear();
  ASSERT_TRUE(hazard_plot(command, study.grid, study.results, &series,
                          &settings, &err));
  EXPECT_EQ(series.size(), 1u);
}

TEST(ModelSeries, HazardRefusesWhatIsNotWholePeriods) {
  Study study;
  plan({"seed=1", "simtime=45", "wakeupevery=10", "wakeupfor=2"}, {{3}}, {0},
       &study);
  std::vector<PlotSeries> series;
  PlotSettings settings;
  std::string err;
  EXPECT_FALSE(hazard_plot(StudyRequest(), study.grid, study.results, &series,
                           &settings, &err));
  // A simtime of 45 is 4.5 periods of 10. The lone group has an empty label, so no group name
  // stands between "--hazard: " and the reason.
  EXPECT_EQ(err, "--hazard: simtime is not a whole number of periods");
}

// Goes through the accepted and refused pictures in a table, then adds curves to a real cumulative
// plot, then asks for a model that applies nowhere.
TEST(ModelSeries, ModelCurvesBesideTheLines) {
  Study study;
  plan({"seed=1..2", "simtime=40", "wakeupevery=10", "wakeupfor=2,3"},
       {{3}, {12}, {5}, {30}}, {0, 0, 0, 0}, &study);
  DiscoveryModel two, three;
  std::string why;
  // The expected models, made directly from simtime 40, wakeupevery 10, the wake-up length and
  // overlap 0, without any grouping of results.
  ASSERT_TRUE(discovery_model(40, 10, 2, 0, &two, &why));
  ASSERT_TRUE(discovery_model(40, 10, 3, 0, &three, &why));
  const struct {
    const char* cdf;
    const char* x;
    const char* y;
    const char* err;  // nullptr: drawn
  } kRows[] = {
      {"first_meeting", "", "", nullptr},
      {"", "wakeupfor", "discovered_share", nullptr},
      {"", "wakeupfor", "first_meeting_rmst", nullptr},
      {"longest_wait", "", "",
       "--reference model draws beside --cdf first_meeting, not "
       "longest_wait"},
      {"", "wakeupfor", "meetings",
       "--reference model draws beside --cdf first_meeting, or --y "
       "first_meeting_km_median, first_meeting_km_p95, first_meeting_rmst "
       "or discovered_share"},
  };
  for (const auto& row : kRows) {
    StudyRequest command;
    command.cdf = row.cdf;
    command.x = row.x;
    command.y = row.y;
    command.look.reference = "model";
    ASSERT_TRUE(reference_is_model(command));
    // Starts empty, without the picture's own lines, so nothing shortens the cumulative curves and
    // they run to the span of 40.
    std::vector<PlotSeries> series;
    std::string err;
    const bool drawn =
        add_model_curves(command, study.grid, study.results, &series, &err);
    const std::string tag = std::string(row.cdf) + row.y;
    EXPECT_EQ(drawn, row.err == nullptr) << tag << ": " << err;
    if (row.err) {
      EXPECT_EQ(err, row.err) << tag;
      continue;
    }
    for (const PlotSeries& line : series) EXPECT_TRUE(line.reference) << tag;
    if (*row.cdf) {
      // A curve a line, from the share at 0 (both offsets 0: 1/M^2) to that
      // of the four periods, 1 - (1 - p)^4.
      ASSERT_EQ(series.size(), 2u) << tag;
      EXPECT_EQ(series[0].label, "model, wake-up length = 2 time units");
      EXPECT_NEAR(series[0].points.front().y, 1.0 / 81, 1e-15);
      EXPECT_EQ(series[0].points.back().x, 40);
      // The chance p is 25/81, so 56/81 is the chance of missing one period; after four periods
      // the share is 1 - (56/81)^4, about 0.7715.
      EXPECT_NEAR(series[0].points.back().y, 1 - std::pow(56.0 / 81, 4), 1e-12);
      EXPECT_NEAR(series[1].points.back().y, 1 - std::pow(1 - three.chance, 4),
                  1e-12);
      continue;
    }
    // With wakeupfor on the x axis nothing is left to tell lines apart: one line holds the points
    // at x = 2 and x = 3.
    ASSERT_EQ(series.size(), 1u) << tag;
    ASSERT_EQ(series[0].points.size(), 2u) << tag;
    EXPECT_EQ(series[0].points[0].x, 2) << tag;
    EXPECT_EQ(series[0].points[1].x, 3) << tag;
    const bool share = std::string(row.y) == "discovered_share";
    EXPECT_NEAR(
        series[0].points[0].y,
        share ? 1 - std::pow(56.0 / 81, 4) : model_restricted_mean(two, 40),
        1e-12)
        << tag;
  }
  // Beside a picture's own lines: each curve stops where its line does (the
  // four receivers of wakeupfor=2 met by 12, not at the span's end), and is
  // named after its line as the legend finally names it.
  {
    StudyRequest command;
    command.cdf = "first_meeting";
    command.by = "wakeupfor";
    command.look.reference = "model";
    std::vector<PlotSeries> series;
    PlotSettings settings;
    std::string err;
    // The measured lines have to be in the series before the curves are added, because their last
    // points decide where the curves end.
    ASSERT_TRUE(
        cdf_plot(command, study.grid, study.results, &series, &settings, &err))
        << err;
    const size_t lines = series.size();
    ASSERT_TRUE(
        add_model_curves(command, study.grid, study.results, &series, &err));
    // One curve a line, appended in the same order, so the curve of line g is at lines + g.
    ASSERT_EQ(series.size(), 2 * lines);
    for (size_t g = 0; g < lines; ++g) {
      double last = 0;
      for (const PlotPoint& p : series[g].points) last = std::max(last, p.x);
      EXPECT_EQ(series[lines + g].points.back().x, last) << g;
      // Without this the check above would also pass if both simply ran to the span's end.
      EXPECT_LT(last, 40) << g;
      // Stands in for --legend's renaming: only the label changes, while the key that the curve
      // refers to stays.
      series[g].label = "line " + std::to_string(g);
    }
    name_model_curves(&series);
    EXPECT_EQ(series[lines].label, "model, line 0");
    EXPECT_EQ(series[lines + 1].label, "model, line 1");
  }
  // Where the model applies to no line, the reference is refused.
  StudyRequest command;
  command.cdf = "first_meeting";
  command.look.reference = "model";
  // An overlap above 0 rules the model out for every group, so each is skipped and the series
  // stays empty.
  command.min_overlap = 1;
  std::vector<PlotSeries> series;
  std::string err;
  EXPECT_FALSE(
      add_model_curves(command, study.grid, study.results, &series, &err));
  // Finding the text at position 0 means the message starts with it; the list of conditions that
  // follows is left unchecked.
  EXPECT_EQ(err.rfind("--reference model: the model applies to no line", 0), 0u)
      << err;
}
