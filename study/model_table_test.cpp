#include "study/model_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generator/scenario_parameters.h"
#include "tests/sweep_fixture.h"

namespace {

// The example grid with `settings`, planned into *tasks, and a result for
// each task, all "ok", its span its simtime, without receivers.
void plan(const std::vector<std::string>& settings, SweepGrid* grid,
          std::vector<SweepTask>* tasks, std::vector<TaskResult>* results) {
  plan_grid(settings, grid, tasks);
  results->assign(tasks->size(), TaskResult());
  for (size_t i = 0; i < tasks->size(); ++i) {
    const size_t simtime = (*tasks)[i].choice[param::kSimtime];
    (*results)[i].task = &(*tasks)[i];
    (*results)[i].status = "ok";
    (*results)[i].span = grid->values[param::kSimtime][simtime].number;
  }
}

void set_receivers(TaskResult* result, std::vector<double> met,
                   size_t undiscovered) {
  result->first_meetings = std::move(met);
  result->undiscovered = undiscovered;
  result->receivers = result->first_meetings.size() + undiscovered;
}

size_t column(const StudyTable& table, const std::string& name) {
  for (size_t c = 0; c < table.names.size(); ++c) {
    if (table.names[c] == name) return c;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

}  // namespace

TEST(ModelTable, FiguresAndTheirZByHand) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::vector<TaskResult> results;
  plan({"seed=1..2", "simtime=40", "wakeupevery=10", "wakeupfor=2"}, &grid,
       &tasks, &results);
  ASSERT_EQ(results.size(), 2u);
  // Four periods of 10. Task 1: met at 3 (period 0) and 25 (period 2), one
  // not met; task 2: met at 12 (period 1).
  set_receivers(&results[0], {3, 25}, 1);
  set_receivers(&results[1], {12}, 0);
  std::vector<size_t> params;
  std::string err;
  ASSERT_TRUE(parse_group_by("", &params, &err));
  const std::vector<StudyGroup> groups = group_results(grid, results, params);
  DiscoveryColumns columns;
  columns.by_times = {30.0};
  StudyTable table = group_table(grid, groups, params, columns);
  const size_t before = table.names.size();
  add_model_columns(grid, results, groups, 0, {30.0}, &table);
  ASSERT_EQ(table.names.size(), before + 14);
  ASSERT_EQ(table.rows[0].size(), table.names.size());
  const std::vector<StudyCell>& row = table.rows[0];
  auto at = [&](const char* name) { return row[column(table, name)]; };
  EXPECT_EQ(at("model_note").kind, StudyCell::kAbsent);
  // M = 9: p = (3 * 9 - 2) / 81 = 25/81. Periods at risk 1 + 3 + 4 and 2:
  // 3 events in 10, its standard error over the two tasks 0.08.
  const double p = 25.0 / 81;
  EXPECT_DOUBLE_EQ(at("model_hazard").number, p);
  EXPECT_DOUBLE_EQ(at("hazard").number, 0.3);
  EXPECT_NEAR(at("hazard_se").number, 0.08, 1e-15);
  EXPECT_NEAR(at("hazard_z").number, (0.3 - p) / 0.08, 1e-12);
  // The model's median: (1 - p)^2 <= 1/2 < 1 - p, so in period 1, at the
  // least u with (1 - p)(1 - H(u)) <= 1/2, H(u) = (3u + 1)/81: u = 8, time
  // 18. Measured S(18) = 1/2 (after 3 and 12), Greenwood's variance
  // (1/2)^2 (1/(4*3) + 1/(3*2)) = 1/16.
  EXPECT_EQ(at("model_km_median").number, 18);
  EXPECT_NEAR(at("first_meeting_km_median_z").number,
              (0.5 - (1 - p) * (1 - p)) / 0.25, 1e-12);
  // The p95 lies beyond the span of 40: no z.
  EXPECT_GT(at("model_km_p95").number, 40);
  EXPECT_EQ(at("first_meeting_km_p95_z").kind, StudyCell::kAbsent);
  // By 30, the start of period 3: (1 - p)^3 still wait, less those whose
  // meeting starts at 30 itself, both offsets 0: 1 in 81.
  EXPECT_NEAR(at("model_discovered_by_30").number,
              1 - std::pow(1 - p, 3) * 80 / 81, 1e-12);
  EXPECT_EQ(at("discovered_by_30_z").kind, StudyCell::kReal);
  EXPECT_EQ(at("first_meeting_rmst_z").kind, StudyCell::kReal);
}

TEST(ModelTable, WhereTheModelDoesNotApplyTheCellsAreEmpty) {
  const struct {
    std::vector<std::string> settings;
    double min_overlap;
    const char* note;
  } kRows[] = {
      {{"seed=1", "simtime=45", "wakeupevery=10", "wakeupfor=2"},
       0,
       "simtime is not a whole number of periods"},
      {{"seed=1", "simtime=40", "wakeupevery=10", "wakeupfor=2"},
       0.5,
       "--min-overlap is above 0: the model counts any overlap"},
      {{"seed=1..2", "simtime=40,50", "wakeupevery=10", "wakeupfor=2"},
       0,
       "the group's tasks differ in simtime, wakeupevery or wakeupfor"},
  };
  for (const auto& row : kRows) {
    SweepGrid grid;
    std::vector<SweepTask> tasks;
    std::vector<TaskResult> results;
    plan(row.settings, &grid, &tasks, &results);
    for (TaskResult& result : results) set_receivers(&result, {3}, 0);
    std::vector<size_t> params;
    std::string err;
    ASSERT_TRUE(parse_group_by("wakeupfor", &params, &err));
    const std::vector<StudyGroup> groups = group_results(grid, results, params);
    StudyTable table = group_table(grid, groups, params);
    add_model_columns(grid, results, groups, row.min_overlap, {}, &table);
    ASSERT_EQ(table.rows.size(), 1u) << row.note;
    const std::vector<StudyCell>& cells = table.rows[0];
    ASSERT_EQ(cells.size(), table.names.size()) << row.note;
    const size_t note = column(table, "model_note");
    EXPECT_EQ(cells[note].text, row.note);
    for (size_t c = note + 1; c < cells.size(); ++c) {
      EXPECT_EQ(cells[c].kind, StudyCell::kAbsent)
          << row.note << ": " << table.names[c];
    }
  }
}
