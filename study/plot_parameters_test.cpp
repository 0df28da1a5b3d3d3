/*
 * Checks how option names become parameter indexes and which parameters of a grid count as
 * varying. The first test runs lists of names through add_parameters(), which covers
 * add_parameter() as well; the second asks one small grid the questions that decide whether a line
 * would mix values.
 */
#include "study/plot_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/scenario_parameters.h"
#include "run/grid_file.h"
#include "tests/sweep_fixture.h"

TEST(PlotParameters, NamesAddedOnceInTheirOrderOrRefused) {
  const struct {
    const char* tag;
    const char* option;
    const char* names;
    bool added;
    // Compared in refused rows too: names before the refused one stay in the list, so
    // "n_nodes,seed" leaves kNodes.
    std::vector<size_t> params;
    const char* err;
  } kRows[] = {
      {"in the order given",
       "--by",
       "n_nodes,wakeupfor",
       true,
       {param::kNodes, param::kWakeupFor},
       ""},
      {"each once",
       "--by",
       "n_nodes,n_nodes,datasize",
       true,
       {param::kNodes, param::kDatasize},
       ""},
      {"duty_cycle for --by",
       "--by",
       "duty_cycle,wakeupfor",
       true,
       {param::kWakeupEvery, param::kWakeupFor},
       ""},
      {"duty_cycle is no parameter of --x",
       "--x",
       "duty_cycle",
       false,
       {},
       "--x: not a parameter other than the seed: 'duty_cycle'"},
      {"the seed",
       "--by",
       "n_nodes,seed",
       false,
       {param::kNodes},
       "--by: not a parameter other than the seed: 'seed'"},
      {"no such name",
       "--by",
       "nodes",
       false,
       {},
       "--by: not a parameter other than the seed: 'nodes'"},
      {"an empty name",
       "--by",
       "n_nodes,",
       false,
       {param::kNodes},
       "--by: not a parameter other than the seed: ''"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    // Fresh for each row, since add_parameters() appends to what is already there.
    std::vector<size_t> params;
    std::string err;
    EXPECT_EQ(add_parameters(row.option, row.names, &params, &err), row.added);
    EXPECT_EQ(params, row.params);
    EXPECT_EQ(err, row.err);
  }
}

TEST(PlotParameters, WhatVariesBesidesTheSeed) {
  const SweepGrid grid =
      example_grid_with({"seed=1..4", "n_nodes=3,5", "wakeupfor=1,2"});
  std::string err;
  // The order is that of the parameters' indexes, not of the grid's text, so wakeupfor comes
  // before n_nodes. The seed has four values here and is still left out.
  EXPECT_EQ(varying_parameters(grid, {}),
            (std::vector<size_t>{param::kWakeupFor, param::kNodes}));
  EXPECT_EQ(varying_parameters(grid, {param::kNodes}),
            (std::vector<size_t>{param::kWakeupFor}));
  // kHint has no second value in this grid; allowing a parameter that does not vary does no harm.
  EXPECT_TRUE(nothing_else_varies(
      grid, {param::kNodes, param::kWakeupFor, param::kHint}, &err));
  // With only n_nodes allowed, wakeupfor is left over and is the one named.
  EXPECT_FALSE(nothing_else_varies(grid, {param::kNodes}, &err));
  EXPECT_EQ(err,
            "wakeupfor varies too and would mix its values in one line: plot "
            "it with --by, or sweep it apart");

  StudyRequest command;
  for (const char* by : {"duty_cycle", "n_nodes,duty_cycle"}) {
    command.by = by;
    EXPECT_TRUE(by_duty_cycle(command)) << by;
  }
  // "duty_cycles" shows that only the whole name counts, not a name that begins with it; the empty
  // string stands for no --by names at all.
  for (const char* by : {"", "n_nodes", "duty_cycles", "wakeupfor"}) {
    command.by = by;
    EXPECT_FALSE(by_duty_cycle(command)) << by;
  }
}
