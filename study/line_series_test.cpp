/*
 * Checks how plot requests and groups become titles, parameter lists, lines and labels. The tests
 * of lines and points build groups by hand with easy shares, out of order on purpose, to show
 * grouping, sorting and omission. The test of intervals goes the longer way, from a planned sweep
 * through made-up task results to figure_plot(), and compares the drawn ends with those of groups
 * computed apart. The last test gives points their horizons directly and looks at each place where
 * τ may be written.
 */
#include "study/line_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "generator/scenario_parameters.h"
#include "run/grid_file.h"
#include "run/sweep_plan.h"
#include "study/study_axes.h"
#include "tests/sweep_fixture.h"

namespace {

// A group of `values` whose discovered share is `discovered` in 4, or
// without that figure for a negative `discovered`; its pooled first
// meetings `meetings`.
StudyGroup group_of(std::vector<size_t> values, int discovered,
                    std::vector<double> meetings = {}) {
  StudyGroup group;
  group.values = values;
  // With no receivers there is nothing to take a share of, which is how a group comes to lack
  // discovered_share; otherwise a `discovered` of 3 gives 0.75.
  group.receivers = discovered < 0 ? 0 : 4;
  group.discovered = discovered < 0 ? 0 : static_cast<size_t>(discovered);
  group.first_meetings = meetings;
  return group;
}

size_t figure(const char* name) {
  // `name` must be a known figure: the negative index of an unknown one would become a huge
  // size_t.
  return static_cast<size_t>(axis_figure_index(name));
}

}  // namespace

TEST(LineSeries, TitlesSayWhatAgainstWhatAndBy) {
  const struct {
    const char* x;
    const char* y;
    // Two names separated by a comma are to be joined by "and" in the title, as in the last row.
    const char* by;
    const char* title;
  } kRows[] = {
      {"duty_cycle", "first_meeting_mean", "n_nodes",
       "First meeting, mean among those that met against duty cycle, by "
       "nodes"},
      {"n_nodes", "awake", "", "Time awake against nodes"},
      {"wakeupfor", "discovered_share", "n_nodes,simtime",
       "Share of the receivers discovered against wake-up length, by nodes "
       "and simulated time"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.title);
    // These three fields are what the title is made from; neither a grid nor results are needed.
    StudyRequest command;
    command.x = row.x;
    command.y = row.y;
    command.by = row.by;
    EXPECT_EQ(title_of(command), row.title);
  }
}

TEST(LineSeries, ParametersOfXThenBy) {
  // Both parameters have two values, so a request that leaves out n_nodes is refused for mixing
  // its values in one line.
  const SweepGrid grid = example_grid_with({"wakeupfor=1,2", "n_nodes=3,5"});
  const struct {
    const char* tag;
    const char* x;
    const char* by;
    bool made;
    std::vector<size_t> params;
    // The duty cycle takes two places in the list, so its lines start at 2 where a plain
    // parameter's start at 1.
    size_t lines_from;
    const char* err;
  } kRows[] = {
      {"a parameter by another",
       "wakeupfor",
       "n_nodes",
       true,
       {param::kWakeupFor, param::kNodes},
       1,
       ""},
      {"the duty cycle",
       "duty_cycle",
       "n_nodes",
       true,
       {param::kWakeupEvery, param::kWakeupFor, param::kNodes},
       2,
       ""},
      {"text is not a number",
       "bitrate",
       "",
       false,
       {},
       0,
       "--x: not a number: bitrate"},
      {"nor a flag", "hint", "", false, {}, 0, "--x: not a number: hint"},
      {"--by adds nothing",
       "wakeupfor",
       "wakeupfor",
       false,
       {},
       0,
       "--by names only the parameters of --x"},
      {"another varies",
       "wakeupfor",
       "",
       false,
       {},
       0,
       "n_nodes varies too and would mix its values in one line: plot it "
       "with --by, or sweep it apart"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    StudyRequest command;
    command.x = row.x;
    command.by = row.by;
    // Fresh for each row, since line_parameters() appends to the list it is given.
    std::vector<size_t> params;
    size_t lines_from = 0;
    std::string err;
    EXPECT_EQ(line_parameters(command, grid, &params, &lines_from, &err),
              row.made);
    EXPECT_EQ(err, row.err);
    // After a failure the list may be partly filled, so the parameters are compared only for rows
    // that succeed.
    if (!row.made) continue;
    EXPECT_EQ(params, row.params);
    EXPECT_EQ(lines_from, row.lines_from);
  }
}

TEST(LineSeries, ALinePerByValueInIncreasingX) {
  // wakeupfor's values 1, 2, 3 on x; a line for each of n_nodes' 3, 5, in
  // the order their first groups come; a group without the figure adds no
  // point.
  const SweepGrid grid = example_grid_with({"wakeupfor=1,2,3", "n_nodes=3,5"});
  const std::vector<size_t> params = {param::kWakeupFor, param::kNodes};
  // Each pair indexes wakeupfor and then n_nodes: {2, 1} is wakeupfor=3 with n_nodes=5, and its 1
  // of 4 receivers gives 0.25. That group comes first, so the line for 5 leads although 3 is the
  // smaller value.
  const std::vector<StudyGroup> groups = {
      group_of({2, 1}, 1), group_of({0, 1}, 4), group_of({2, 0}, 3),
      group_of({1, 0}, -1), group_of({0, 0}, 2)};
  StudyRequest command;
  command.x = "wakeupfor";
  command.y = "discovered_share";
  const std::vector<PlotSeries> lines = figure_lines(
      command, grid, groups, params, 1, figure("discovered_share"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].key, "n_nodes=5");
  EXPECT_EQ(lines[0].label, "5");  // under the legend's heading, "nodes"
  EXPECT_EQ(lines[0].full_label, "nodes = 5");
  EXPECT_EQ(lines[1].key, "n_nodes=3");
  const struct {
    size_t line;
    std::vector<double> x, y;
  } kPoints[] = {{0, {1, 3}, {1, 0.25}}, {1, {1, 3}, {0.5, 0.75}}};
  for (const auto& want : kPoints) {
    SCOPED_TRACE("line " + std::to_string(want.line));
    const PlotSeries& line = lines[want.line];
    ASSERT_EQ(line.points.size(), want.x.size());
    for (size_t p = 0; p < want.x.size(); ++p) {
      EXPECT_EQ(line.points[p].x, want.x[p]);
      EXPECT_EQ(line.points[p].y, want.y[p]);
    }
  }
  // Against the duty cycle: x is its percentage, a single line named after
  // the figure.
  command.x = "duty_cycle";
  StudyGroup tenth = group_of({0, 1, 0}, 2);
  // Set by hand because figure_lines() takes x from this field and not from the indices, whose
  // values alone would give 2 over 10, or 20%.
  tenth.duty_cycle = 0.1;
  // `lines_from` equals the number of parameters, so none is left to tell lines apart.
  const std::vector<PlotSeries> duty =
      figure_lines(command, grid, {tenth},
                   {param::kWakeupEvery, param::kWakeupFor, param::kNodes}, 3,
                   figure("discovered_share"));
  ASSERT_EQ(duty.size(), 1u);
  // With no --by values to show, the label falls back to the figure's short name.
  EXPECT_EQ(duty[0].label, "share of the receivers discovered");
  ASSERT_EQ(duty[0].points.size(), 1u);
  EXPECT_DOUBLE_EQ(duty[0].points[0].x, 10);
}

TEST(LineSeries, APointPerSettingLabelledByItsValues) {
  // discovered_share against first_meeting_pooled_median, a line for each
  // n_nodes, each point labelled by its values: its wake-up length over the
  // grid's one period as the duty cycle.
  const SweepGrid grid = example_grid_with({"wakeupfor=1,2", "n_nodes=3,5"});
  const std::vector<size_t> params = {param::kWakeupFor, param::kNodes};
  // Each group has at most one pooled meeting, which is then its own median: the first is at x=8
  // with y=0.25. The third has none, so it lacks the x figure although its share is known.
  const std::vector<StudyGroup> groups = {
      group_of({1, 0}, 1, {8}), group_of({0, 0}, 3, {4}),
      group_of({0, 1}, 2, {}), group_of({1, 1}, 4, {6})};
  const std::vector<PlotSeries> lines = scatter_lines(
      grid, groups, params, 1, figure("first_meeting_pooled_median"),
      figure("discovered_share"), false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].key, "n_nodes=3");
  ASSERT_EQ(lines[0].points.size(), 2u);
  // This group came second among those of n_nodes=3, after the one at 8, and is moved to the front
  // by the sort.
  EXPECT_EQ(lines[0].points[0].x, 4);
  EXPECT_EQ(lines[0].points[0].y, 0.75);
  // A wake-up length of 1 in a period of 10. The call passes false for the duty cycle, which shows
  // that the flag does not reach the labels of points.
  EXPECT_EQ(lines[0].points[0].label, "10%");
  EXPECT_EQ(lines[0].points[1].x, 8);
  EXPECT_EQ(lines[0].points[1].label, "20%");
  // n_nodes=5: the group without pooled meetings adds no point.
  ASSERT_EQ(lines[1].points.size(), 1u);
  EXPECT_EQ(lines[1].points[0].y, 1);
  // Without --by, one line of all the settings.
  const std::vector<PlotSeries> one = scatter_lines(
      grid, groups, params, 2, figure("first_meeting_pooled_median"),
      figure("discovered_share"), false);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].label, "settings");
  // Four groups less the one without a pooled median.
  EXPECT_EQ(one[0].points.size(), 3u);
  // The least x is 4, of the group {0, 0}. With n_nodes no longer telling lines apart, it moves
  // into the point's label.
  EXPECT_EQ(one[0].points[0].label, "10%, nodes = 3");
}

TEST(LineSeries, AFigurePlotNamesWhatItCannotDraw) {
  const SweepGrid grid = example_grid_with({"wakeupfor=1,2"});
  StudyRequest command;
  command.x = "wakeupfor";
  // Only the beginning of several figure names, so it must be refused and not completed.
  command.y = "first_meeting";
  std::vector<PlotSeries> series;
  PlotSettings settings;
  std::string err;
  EXPECT_FALSE(figure_plot(command, grid, {}, &series, &settings, &err));
  EXPECT_EQ(err, "--y: not a figure: 'first_meeting' (the figures: " +
                     figure_names() + ")");
  // Position 0 means that the list begins with these names.
  EXPECT_EQ(figure_names().find("nodes, receivers, "), 0u);
  command.y = "awake";
  // Empty results are enough here, as the title's words come from the request and the kinds of the
  // figures.
  ASSERT_TRUE(figure_plot(command, grid, {}, &series, &settings, &err)) << err;
  EXPECT_EQ(settings.title,
            "Time awake against wake-up length: mean and 95% interval over "
            "seeds");
  // Now a figure, which sends the same request down the scatter path and changes the form of the
  // title.
  command.x = "first_meeting_mean";
  ASSERT_TRUE(figure_plot(command, grid, {}, &series, &settings, &err)) << err;
  EXPECT_EQ(settings.title,
            "Time awake against first meeting, mean among those that met: a "
            "point per setting, means and 95% intervals over seeds");
}

TEST(LineSeries, EachTitleNamesTheIntervalItDraws) {
  // Two groups of four documents; each document's three receivers met at
  // 1 + i % 3 and 2 + i, one never (censored at 20); their energies to
  // discovery 1 + 2 (i % 4) and 3 + i, the third censored at 30.
  const SweepGrid grid = example_grid_with({"wakeupfor=1,2", "seed=1..4"});
  // Two wake-up lengths by four seeds make eight tasks. The results below keep pointers into this
  // vector, so it must not grow or go away while they are in use.
  std::vector<SweepTask> tasks;
  std::string err;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    results[i].task = &tasks[i];
    results[i].status = "ok";
    // Task 4, for example, gets meetings at 2 and 6. Two meetings and one undiscovered receiver
    // add up to the three receivers set below.
    results[i].first_meetings = {1.0 + i % 3, 2.0 + i};
    results[i].span = 20;
    results[i].receivers = 3;
    results[i].undiscovered = 1;
    results[i].discovery_energies = {
        {1.0 + 2 * (i % 4), false}, {3.0 + i, false}, {30, true}};
  }
  // The summary's groups, by every parameter but the seed: the plot draws
  // their intervals.
  std::vector<size_t> params;
  ASSERT_TRUE(parse_group_by("", &params, &err));
  // The same request that figure_plot() makes for itself; the ends are compared exactly below, so
  // the two must resample alike.
  const ResampleRequest request = axis_resample_request();
  const std::vector<StudyGroup> groups =
      group_results(grid, results, params, 1, &request);
  const struct {
    const char* y;
    const char* phrase;
    // Whether the figure's interval has ends of its own: true in the rows whose phrase speaks of
    // resampling.
    bool ends;
  } kRows[] = {
      {"awake", "mean and 95% interval over seeds", false},
      {"first_meeting_pooled_median", "pooled over seeds, no interval", false},
      {"first_meeting_km_median", "95% interval by resampling documents", true},
      {"first_meeting_rmst", "95% interval by resampling documents", true},
      {"discovered_share", "95% interval by resampling documents", true},
      {"energy_to_discovery_km_median", "95% interval by resampling documents",
       true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.y);
    StudyRequest command;
    command.x = "wakeupfor";
    command.y = row.y;
    std::vector<PlotSeries> series;
    PlotSettings settings;
    ASSERT_TRUE(figure_plot(command, grid, results, &series, &settings, &err))
        << err;
    // Takes what follows the first ": ". Comparing the whole remainder also shows that no note
    // about missing bars was added, so each point of a resampled figure has its ends.
    EXPECT_EQ(settings.title.substr(settings.title.find(": ") + 2), row.phrase);
    ASSERT_EQ(series.size(), 1u);
    // One point per wake-up length: the four seeds are pooled into a group and do not make points
    // of their own.
    ASSERT_EQ(series[0].points.size(), 2u);
    for (size_t g = 0; g < 2; ++g) {
      const PlotPoint& p = series[0].points[g];
      EXPECT_EQ(p.has_ends, row.ends) << "group " << g;
      if (!row.ends) continue;
      // Group g is matched with point g, which relies on the groups coming in increasing
      // wakeupfor, the order the points are sorted in.
      const AxisValue want = axis_value(groups[g], figure(row.y));
      EXPECT_EQ(p.low, want.low) << "group " << g;
      EXPECT_EQ(p.high, want.high) << "group " << g;
      // The drawn value must lie within its interval, with equality allowed.
      EXPECT_LE(p.low, p.y) << "group " << g;
      EXPECT_GE(p.high, p.y) << "group " << g;
    }
  }
  // Against a summary figure, both kinds named.
  StudyRequest command;
  // A mean over seeds against a resampled figure: the two phrases differ, so the title has to give
  // one for each axis, y first.
  command.x = "first_meeting_mean";
  command.y = "first_meeting_rmst";
  std::vector<PlotSeries> series;
  PlotSettings settings;
  ASSERT_TRUE(figure_plot(command, grid, results, &series, &settings, &err));
  EXPECT_EQ(settings.title,
            "First meeting, restricted mean against first meeting, mean among "
            "those that met: a "
            "point per setting, y: 95% interval by resampling documents; x: "
            "mean and 95% interval over seeds");
}

TEST(LineSeries, RestrictedMeansSayTheirHorizon) {
  // Lines of two points each, a horizon for each point (0: not a
  // restricted mean): where τ is said, and nowhere twice.
  const struct {
    const char* tag;
    std::vector<std::vector<double>> horizons;  // a line's points'
    const char* axis;                           // the y label after
    std::vector<std::string> legends;           // each line's after
    std::vector<std::vector<std::string>> points;
  } kRows[] = {
      {"one horizon: on the axis",
       {{500, 500}, {500, 500}},
       "first meeting, restricted mean to \u03c4 = 500 (time units)",
       {"10", "20"},
       {{"", ""}, {"", ""}}},
      {"one a line: in the legend",
       {{500, 500}, {1e4, 1e4}},
       "first meeting, restricted mean (time units)",
       {"10, \u03c4 = 500", "20, \u03c4 = 10000"},
       {{"", ""}, {"", ""}}},
      {"several in a line: beside each point",
       {{500, 1e4}, {500, 500}},
       "first meeting, restricted mean (time units)",
       {"10", "20"},
       {{"\u03c4 = 500", "\u03c4 = 10000"}, {"\u03c4 = 500", "\u03c4 = 500"}}},
      {"none: as they were",
       {{0, 0}, {0, 0}},
       "first meeting, restricted mean (time units)",
       {"10", "20"},
       {{"", ""}, {"", ""}}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    // Bare lines with nothing but a label and horizons, so what is compared afterwards is the work
    // of mark_horizons() alone.
    std::vector<PlotSeries> series(2);
    for (size_t l = 0; l < 2; ++l) {
      series[l].label = l == 0 ? "10" : "20";
      // For {500, 1e4} and {500, 500} the first line has two horizons, so the legend cannot carry
      // them; the points of the second line are then marked too, although it has just one.
      for (double horizon : row.horizons[l]) {
        PlotPoint p;
        p.horizon = horizon;
        series[l].points.push_back(p);
      }
    }
    std::string axis = "first meeting, restricted mean (time units)";
    // The axis label is changed in place through its pointer, as are the labels within `series`.
    mark_horizons(&series, {&axis});
    EXPECT_EQ(axis, row.axis);
    for (size_t l = 0; l < 2; ++l) {
      // Axis, legend and points are checked for each row, so a τ written in two places would fail
      // as surely as a missing one.
      EXPECT_EQ(series[l].label, row.legends[l]) << "line " << l;
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(series[l].points[i].label, row.points[l][i])
            << "line " << l << " point " << i;
      }
    }
  }
}
