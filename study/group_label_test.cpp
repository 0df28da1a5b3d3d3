/*
 * Checks group names and legend headings against tables of expected text. Each row picks a grid,
 * the parameters to name and an index into each one's values, so the expected label can be worked
 * out from the value lists at the top of the test. The second test builds a heading and a
 * value-only name from the same parameters, to hold the two functions to the same order and the
 * same omissions.
 */
#include "study/group_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/scenario_parameters.h"
#include "run/grid_file.h"
#include "tests/sweep_fixture.h"

TEST(GroupLabel, EachNamingOfTheSameValues) {
  // Rows index these lists: values {1, 0} for {nodes, wake} mean n_nodes=5 and wakeupfor=1. The
  // hint parameter is not set here and has a single value, which the rows on non-varying
  // parameters use.
  const SweepGrid grid =
      example_grid_with({"wakeupevery=10,20", "wakeupfor=1,2", "n_nodes=3,5"});
  // One period only, so a point that names wakeupfor alone can still show a duty cycle: 2 over 20
  // is 10%. The legend row on this grid keeps the parameter's name, as the fixed partner counts
  // for kPoint alone.
  const SweepGrid fixed_every =
      example_grid_with({"wakeupevery=20", "wakeupfor=1,2", "n_nodes=3,5"});
  const SweepGrid power_grid = example_grid_with({"poff=1,1.5"});
  const size_t poff = param::kPoff;
  const size_t every = param::kWakeupEvery, wake = param::kWakeupFor,
               nodes = param::kNodes, hint = param::kHint;
  const struct {
    const char* tag;
    // Held by reference, so the grids are declared before the table and outlive it.
    const SweepGrid& grid;
    std::vector<size_t> params;
    // For {every, wake, nodes}, {1, 1, 0} means 2 over 20, or 0.1 as a key, and {0, 1, 1} means 2
    // over 10, or 20% in a legend.
    std::vector<size_t> values;  // indices into each one's values
    bool duty_cycle;
    Naming naming;
    const char* label;
  } kRows[] = {
      {"one parameter", grid, {wake}, {1}, false, Naming::kKey, "wakeupfor=2"},
      {"one in a legend",
       grid,
       {wake},
       {1},
       false,
       Naming::kLegend,
       "wake-up length = 2 time units"},
      {"two as keys",
       grid,
       {nodes, wake},
       {1, 0},
       false,
       Naming::kKey,
       "n_nodes=5 wakeupfor=1"},
      {"two in a legend",
       grid,
       {nodes, wake},
       {1, 0},
       false,
       Naming::kLegend,
       "nodes = 5, wake-up length = 1 time unit"},
      {"one alone, varying or not",
       grid,
       {hint},
       {0},
       false,
       Naming::kKey,
       "hint=false"},
      {"of several, one that does not vary is left out",
       grid,
       {hint, nodes},
       {0, 0},
       false,
       Naming::kKey,
       "n_nodes=3"},
      {"both as the duty cycle",
       grid,
       {every, wake, nodes},
       {1, 1, 0},
       true,
       Naming::kKey,
       "duty_cycle=0.1 n_nodes=3"},
      {"the duty cycle in a legend",
       grid,
       {every, wake, nodes},
       {0, 1, 1},
       true,
       Naming::kLegend,
       "duty cycle 20%, nodes = 5"},
      {"the duty cycle beside a point",
       grid,
       {every, wake},
       {0, 0},
       true,
       Naming::kPoint,
       "10%"},
      {"without the duty cycle, both by name",
       grid,
       {every, wake},
       {0, 0},
       false,
       Naming::kKey,
       "wakeupevery=10 wakeupfor=1"},
      {"one of the two: by name in a legend",
       fixed_every,
       {wake},
       {1},
       true,
       Naming::kLegend,
       "wake-up length = 2 time units"},
      {"a power in a legend, its unit singular at 1 alone",
       power_grid,
       {poff},
       {0},
       false,
       Naming::kLegend,
       "power asleep = 1 power unit"},
      {"a power of 1.5",
       power_grid,
       {poff},
       {1},
       false,
       Naming::kLegend,
       "power asleep = 1.5 power units"},
      {"beside a point, short: no unit",
       grid,
       {nodes, wake},
       {1, 1},
       false,
       Naming::kPoint,
       "nodes = 5, wake-up length = 2"},
      {"one of the two, the other fixed: a point's duty cycle",
       fixed_every,
       {wake, nodes},
       {1, 0},
       true,
       Naming::kPoint,
       "10%, nodes = 3"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    StudyGroup group;
    // The indices are the one part of a group that its name is built from.
    group.values = row.values;
    EXPECT_EQ(
        group_label(row.grid, row.params, group, row.duty_cycle, row.naming),
        row.label);
  }
}

TEST(GroupLabel, ALegendsHeadingNamesWhatItsValuesAre) {
  const SweepGrid grid =
      example_grid_with({"wakeupevery=10,20", "wakeupfor=1,2", "n_nodes=3,5"});
  const size_t every = param::kWakeupEvery, wake = param::kWakeupFor,
               nodes = param::kNodes, hint = param::kHint;
  const struct {
    const char* tag;
    std::vector<size_t> params;
    bool duty_cycle;
    const char* heading;
    const char* value;  // the group of each one's second value
  } kRows[] = {
      {"one", {wake}, false, "wake-up length (time units)", "2"},
      {"two, in order",
       {nodes, every},
       false,
       "nodes, wake-up period (time units)",
       "5, 20"},
      {"one that does not vary is left out",
       {hint, nodes},
       false,
       "nodes",
       "5"},
      {"the duty cycle says it all", {every, wake}, true, "", "20%"},
      {"none", {}, false, "", ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(legend_heading(grid, row.params, row.duty_cycle), row.heading);
    StudyGroup group;
    // Index 1 picks the second value: {nodes, every} gives "5, 20" under a heading in the same
    // order.
    group.values.assign(row.params.size(), 1);
    // hint has one value, so index 1 would lie past its end.
    if (!row.params.empty() && row.params[0] == hint) group.values[0] = 0;
    if (row.heading[0] != '\0') {
      EXPECT_EQ(
          group_label(grid, row.params, group, row.duty_cycle, Naming::kValue),
          row.value);
    }
  }
}
