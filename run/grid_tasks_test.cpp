/*
 * Checks that the forms in which a task's values are given agree with each other. The arguments
 * are parsed by the generator's own parser and compared with task_record field by field, and the
 * message texts are compared word for word. Each task is filled in by hand, so its seed and
 * choices need not follow from the grid.
 */
#include "run/grid_tasks.h"

#include <gtest/gtest.h>

#include "run/grid_file.h"

namespace {

// The example grid with `settings` over it.
SweepGrid grid_with(const std::vector<std::string>& settings) {
  // The settings go into `over` first, because the example already gives the parameters and a
  // second reading into `grid` would be refused.
  SweepGrid grid, over;
  std::string err;
  EXPECT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  for (const std::string& setting : settings) {
    EXPECT_TRUE(read_setting(setting, &over, &err)) << setting << ": " << err;
  }
  override_grid(over, &grid);
  return grid;
}

}  // namespace

// The record of a task is what the generator reads from its arguments:
// every parameter a value of its own, so that a field read from another
// parameter's place shows.
TEST(ManifestRow, IsWhatTheGeneratorReadsFromTheArguments) {
  // extended and hint list their two values in opposite order, so choice 1 gives false for one and
  // true for the other, and a mix-up of the two shows.
  const SweepGrid grid = grid_with(
      {"seed=1", "simtime=30", "wakeupevery=11", "wakeupfor=5", "n_nodes=6",
       "extended=true,false", "hint=false,true", "poff=0.25", "pon=2.75",
       "prx=0.0003", "ptx=1.25e-6", "datasize=33", "bitrate=1 Mb/s",
       "hintsize=17", "latency=0.125"});
  SweepTask task;
  task.seed = 12345;
  task.choice[param::kExtended] = 1;
  task.choice[param::kHint] = 1;
  const ScenarioParameters record = task_record(grid, task);
  std::vector<std::string> args = generator_arguments(grid, task);
  // The parser expects the program's name first. The pointers added below reach into `args`, which
  // must stay unchanged while argv is used.
  std::vector<const char*> argv = {"scenarios"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ScenarioParameters read;
  std::string err;
  ASSERT_TRUE(parse_scenario_parameters(static_cast<int>(argv.size()),
                                        argv.data(), &read, &err))
      << err;
  EXPECT_EQ(record.seed, read.seed);
  EXPECT_EQ(record.simtime, read.simtime);
  EXPECT_EQ(record.wakeupevery, read.wakeupevery);
  EXPECT_EQ(record.wakeupfor, read.wakeupfor);
  EXPECT_EQ(record.n_nodes, read.n_nodes);
  EXPECT_EQ(record.extended, read.extended);
  EXPECT_EQ(record.hint, read.hint);
  EXPECT_EQ(record.poff, read.poff);
  EXPECT_EQ(record.pon, read.pon);
  EXPECT_EQ(record.prx, read.prx);
  EXPECT_EQ(record.ptx, read.ptx);
  EXPECT_EQ(record.datasize, read.datasize);
  EXPECT_EQ(record.bitrate, read.bitrate);
  EXPECT_EQ(record.hintsize, read.hintsize);
  EXPECT_EQ(record.latency, read.latency);
  EXPECT_EQ(args[param::kSeed], "12345");
  EXPECT_EQ(args[param::kExtended], "false");
  EXPECT_EQ(args[param::kHint], "true");
  EXPECT_EQ(describe_task(grid, task),
            "extended=false hint=true, generator seed 12345");
  EXPECT_EQ(varying_values(grid, task, false), "extended=false hint=true");
}

TEST(ManifestRow, UnsignedValuesAboveTheSignedRangeWrapAsTheGeneratorReads) {
  const SweepGrid grid = grid_with({"datasize=4294967295", "seed=1,2"});
  SweepTask task;
  task.seed = 7;
  // 4294967295 - 4294967296 is -1, which read into 32 unsigned bits is 4294967295 again, the value
  // the record holds.
  EXPECT_EQ(generator_arguments(grid, task)[param::kDatasize], "-1");
  EXPECT_EQ(task_value(grid, task, param::kDatasize), "4294967295");
  EXPECT_EQ(task_record(grid, task).datasize, 4294967295u);
  // The seed is the task's own, the grid's among the values that vary.
  EXPECT_EQ(task_value(grid, task, param::kSeed), "7");
  // Choice 0 picks the grid's seed 1, while 7 is what the generator gets; both appear.
  EXPECT_EQ(describe_task(grid, task), "seed=1, generator seed 7");
  SweepGrid same = grid_with({"seed=1"});
  // Nothing varies and the seeds are shared, so only the fallback text is left.
  same.seeds = SeedMode::kSame;
  EXPECT_EQ(describe_task(same, task), "the one task");
}
