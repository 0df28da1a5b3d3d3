#include "run/sweep_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <unordered_set>

#include "generator/scenario_admission.h"
#include "generator/scenario_parameters.h"
#include "run/generator_in_process.h"
#include "run/grid_file.h"
#include "run/seed_derivation.h"
#include "run/task_figures.h"
#include "run/task_names.h"

namespace {

// The example grid with `settings` added over it.
SweepGrid grid_with(const std::vector<std::string>& settings) {
  SweepGrid grid;
  std::string err;
  EXPECT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err))
      << err;
  SweepGrid over;
  for (const std::string& setting : settings) {
    EXPECT_TRUE(read_setting(setting, &over, &err)) << setting << ": " << err;
  }
  override_grid(over, &grid);
  return grid;
}

const MemoryLimit kPlenty = {uint64_t{1} << 34, "physical memory", 0};

// Sets the task's estimates to the generator's for its point with the
// longest seed, read from its arguments as the generator reads them.
void widest_estimate(const SweepGrid& grid, const MemoryLimit& limit,
                     SweepTask* task) {
  std::vector<std::string> args = generator_arguments(grid, *task);
  args[param::kSeed] = std::to_string(INT32_MIN);
  std::vector<const char*> argv = {"scenarios"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ScenarioParameters params;
  ScenarioEstimate estimate;
  std::string err;
  EXPECT_TRUE(parse_scenario_parameters(static_cast<int>(argv.size()),
                                        argv.data(), &params, &err))
      << "task " << task->index << ": " << err;
  EXPECT_EQ(check_scenario(params, limit, &err, &estimate), Verdict::kAccepted)
      << "task " << task->index << ": " << err;
  task->peak_bytes = estimate.peak_bytes;
  task->text_bytes = estimate.text_bytes;
}

// The plan of an independent grid as its definitions give it, task after
// task in the grid's order: the last parameter varying fastest; each seed
// derived from the "name=value" lines of every parameter but the seed, on
// attempts 0, 1, ... until no earlier task has it; the name of the parts
// of the parameters that vary (plain values: no escapes, no digest); the
// estimates of the point with the longest seed. Adds to *retried the tasks
// that needed an attempt past 0.
std::vector<SweepTask> reference_plan(const SweepGrid& grid,
                                      const MemoryLimit& limit,
                                      size_t* retried) {
  size_t count = 1;
  for (const auto& values : grid.values) count *= values.size();
  const size_t points = count / grid.values[param::kSeed].size();
  std::vector<SweepTask> tasks(count);
  std::unordered_set<int32_t> taken;
  taken.reserve(count);
  std::string point;
  for (size_t i = 0; i < count; ++i) {
    SweepTask& task = tasks[i];
    task.index = static_cast<uint32_t>(i);
    size_t rest = i;
    for (size_t p = kParameterCount; p-- > 0;) {
      task.choice[p] = static_cast<uint32_t>(rest % grid.values[p].size());
      rest /= grid.values[p].size();
    }
    point.clear();
    task.file.clear();
    for (size_t p = 0; p < kParameterCount; ++p) {
      const std::string& text = grid.values[p][task.choice[p]].text;
      if (p != param::kSeed) {
        if (!point.empty()) point += '\n';
        point.append(kParameters[p].name).append("=").append(text);
      }
      if (grid.values[p].size() > 1) {
        if (!task.file.empty()) task.file += '_';
        task.file.append(kParameters[p].name).append("-").append(text);
      }
    }
    task.file += document_suffix(grid.compression);
    const int32_t grid_seed = static_cast<int32_t>(
        grid.values[param::kSeed][task.choice[param::kSeed]].number);
    for (uint32_t attempt = 0;; ++attempt) {
      task.seed = derive_seed(point, grid_seed, attempt);
      if (!taken.insert(task.seed).second) continue;
      *retried += attempt > 0;
      break;
    }
    if (i < points) {
      widest_estimate(grid, limit, &task);
    } else {
      task.peak_bytes = tasks[i % points].peak_bytes;
      task.text_bytes = tasks[i % points].text_bytes;
    }
  }
  return tasks;
}

}  // namespace

TEST(PlanSweep, RefusesAGridThatCannotRunWhole) {
  const struct {
    std::vector<std::string> settings;
    const char* message;
  } kRows[] = {
      {{"wakeupfor=1,20", "wakeupevery=10,100"},
       "wakeupfor=20 is longer than wakeupevery=10"},
      {{"seed=0..3", "seeds=same"},
       "seed: 0 and 1 seed the C library's generator alike and give the "
       "same schedules; keep one of them"},
      {{"seed=1..1000", "n_nodes=1..1001"},
       "the grid has more than 1000000 tasks"},
      {{"simtime=1e300"},
       "simtime: the wake-up schedule never ends: with wakeupevery 10 the "
       "period starts never reach simtime 1.0000000000000001e+300 (the "
       "highest is 4294967294)"},
      {{"n_nodes=1,100000", "simtime=1e9"},
       "n_nodes=100000: the scenario does not fit in memory: 100000 nodes x "
       "100000000 periods = 10000000000000 wake-ups need"},
      // A node's energy is power times time: the two nodes over simtime +
      // wakeupfor = 1000004, twice for a margin, pass DBL_MAX at a power
      // of 1.7977e308 / 4000016 = 4.494e301.
      {{"pon=1e307", "simtime=1000000", "wakeupevery=1000000"},
       "pon=1e307: the energy of n_nodes=2 over simtime=1000000 overflows a "
       "double (power times time, summed over the nodes); keep poff's and "
       "pon's magnitudes below 4.49e+301"},
      {{"poff=1e307", "simtime=1000000", "wakeupevery=1000000"},
       "poff=1e307: the energy of n_nodes=2 over simtime=1000000 overflows"},
      {{"pon=1,4.5e301", "simtime=1000,1000000", "wakeupevery=1000000"},
       "pon=4.5e301: the energy of n_nodes=2 over simtime=1000000 overflows"},
  };
  for (const auto& row : kRows) {
    std::vector<SweepTask> tasks;
    std::string err;
    EXPECT_FALSE(plan_sweep(grid_with(row.settings), kPlenty, &tasks, &err));
    EXPECT_EQ(err.substr(0, std::string(row.message).size()), row.message)
        << row.settings.front();
  }
  SweepGrid missing;
  std::vector<SweepTask> tasks;
  std::string err;
  EXPECT_FALSE(plan_sweep(missing, kPlenty, &tasks, &err));
  EXPECT_EQ(err.substr(0, 15), "seed: not given");
}

// Just below the energy's bound (4.494e301 for two nodes over 1000004, see
// above) a power of either sign is planned, and its tasks run to finite
// figures.
TEST(PlanSweep, RunsPowersJustBelowTheEnergysBound) {
  // prx and ptx, which the energy is not made of, at any size.
  const char* const kRows[] = {"poff=4.4e301", "pon=4.4e301", "prx=-1e307",
                               "ptx=1e307"};
  for (const char* row : kRows) {
    const SweepGrid grid =
        grid_with({row, "seed=1,2", "simtime=1000000", "wakeupevery=1000000"});
    std::vector<SweepTask> tasks;
    std::string err;
    ASSERT_TRUE(plan_sweep(grid, kPlenty, &tasks, &err)) << row << ": " << err;
    GeneratorInProcess generator(kPlenty);
    for (const SweepTask& task : tasks) {
      std::string text;
      const GeneratorRun run =
          generator.run(generator_arguments(grid, task),
                        [&text](const char* data, size_t size) {
                          text.append(data, size);
                          return true;
                        });
      ASSERT_EQ(run.code, 0) << row << ": " << run.messages;
      TaskResult result;
      ASSERT_TRUE(text_task_figures(text, 0, 1000000, &result, &err))
          << row << ": " << err;
      EXPECT_TRUE(std::isfinite(result.summary.mean_energy)) << row;
    }
  }
}

TEST(PlanSweep, NamesSeedsAndArgumentsOfEveryTask) {
  const SweepGrid grid =
      grid_with({"seed=1..3", "n_nodes=10,20", "bitrate=1 Mb/s,250kbps"});
  std::vector<SweepTask> tasks;
  std::string err;
  ASSERT_TRUE(plan_sweep(grid, kPlenty, &tasks, &err)) << err;
  ASSERT_EQ(tasks.size(), 12u);
  // The first parameter varies slowest.
  EXPECT_EQ(tasks[0].file, "seed-1_n_nodes-10_bitrate-1%20Mb%2Fs.json.zst");
  EXPECT_EQ(tasks[1].file, "seed-1_n_nodes-10_bitrate-250kbps.json.zst");
  EXPECT_EQ(tasks[2].file, "seed-1_n_nodes-20_bitrate-1%20Mb%2Fs.json.zst");
  EXPECT_EQ(tasks[11].file, "seed-3_n_nodes-20_bitrate-250kbps.json.zst");
  std::set<std::string> files;
  std::set<int32_t> seeds;
  for (const SweepTask& task : tasks) {
    files.insert(task.file);
    seeds.insert(task.seed);
    EXPECT_GE(task.seed, 2);
    EXPECT_GT(task.peak_bytes, 0);
  }
  EXPECT_EQ(files.size(), tasks.size());
  EXPECT_EQ(seeds.size(), tasks.size());  // no two tasks share a sequence
  const std::vector<std::string> args = generator_arguments(grid, tasks[3]);
  const std::vector<std::string> expected = {std::to_string(tasks[3].seed),
                                             "25",
                                             "10",
                                             "4",
                                             "20",
                                             "true",
                                             "false",
                                             "0",
                                             "2.5",
                                             "0.00002",
                                             "1.5e-7",
                                             "32",
                                             "250kbps",
                                             "16",
                                             "0.5"};
  EXPECT_EQ(args, expected);
  EXPECT_EQ(describe_task(grid, tasks[3]),
            "seed=1 n_nodes=20 bitrate=250kbps, generator seed " +
                std::to_string(tasks[3].seed));

  // The same seeds at every point, as given.
  std::vector<SweepTask> same;
  SweepGrid common = grid;
  common.seeds = SeedMode::kSame;
  ASSERT_TRUE(plan_sweep(common, kPlenty, &same, &err)) << err;
  EXPECT_EQ(same[0].seed, 1);
  EXPECT_EQ(same[3].seed, 1);
  EXPECT_EQ(same[11].seed, 3);
}

TEST(PlanSweep, NamesTooLongForAFileAreShortenedByADigest) {
  // A document's name with its temporary ".NAME.part-PID" (7 digits at
  // most) fits in the 255 bytes of a file name up to 241 bytes: such names
  // stay as they are; a longer one keeps its leading parts that fit, then
  // '~' and 16 hexadecimal digits of the whole name.
  const std::string fits(224, 'a');  // "bitrate-" 224 ".json.zst": 241
  const std::string accented = [] {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "\xC3\xA9";  // 300 bytes as %HH
    return text;
  }();
  const struct {
    std::vector<std::string> settings;
    std::string first;  // the first task's name, or its start before '~'
    bool digest;
  } kRows[] = {
      {{"seed=1", "bitrate=" + fits + ",b"},
       "bitrate-" + fits + ".json.zst",
       false},
      {{"seed=1", "bitrate=" + fits + "a,b"}, "scenario~", true},
      {{"seed=1,2", "n_nodes=10,20", "bitrate=" + accented + ",b"},
       "seed-1_n_nodes-10~",
       true},
      {{"seed=1,2", "compress=none", "bitrate=" + fits + ",b"},
       "seed-1~",
       true},
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const auto& row = kRows[r];
    std::vector<SweepTask> tasks, again;
    std::string err;
    const SweepGrid grid = grid_with(row.settings);
    ASSERT_TRUE(plan_sweep(grid, kPlenty, &tasks, &err)) << "row " << r;
    ASSERT_TRUE(plan_sweep(grid, kPlenty, &again, &err)) << "row " << r;
    std::set<std::string> files;
    for (size_t i = 0; i < tasks.size(); ++i) {
      const std::string& file = tasks[i].file;
      EXPECT_LE(file.size(), 241u) << "row " << r << ": " << file;
      EXPECT_EQ(file, again[i].file) << "row " << r;  // the same every time
      files.insert(file);
    }
    EXPECT_EQ(files.size(), tasks.size()) << "row " << r;
    const std::string& first = tasks[0].file;
    if (!row.digest) {
      EXPECT_EQ(first, row.first) << "row " << r;
      continue;
    }
    ASSERT_EQ(first.rfind(row.first, 0), 0u) << "row " << r << ": " << first;
    const std::string digest = first.substr(row.first.size(), 16);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos)
        << "row " << r << ": " << first;
    EXPECT_EQ(first.substr(row.first.size() + 16),
              document_suffix(grid.compression))
        << "row " << r;
    // The tasks whose names were short enough keep them.
    EXPECT_EQ(tasks[1].file.find('~'), std::string::npos) << "row " << r;
  }
}

// The plan of an awkward grid, pinned: a document's name, its generator seed
// and arguments must not change from version to version, or a folder's
// documents would be made again or read as other tasks. Negative and
// largest seeds, reals as written, no nodes, a text with bytes that names
// escape, an unsigned value that the generator reads wrapped, and a name
// shortened to a digest.
TEST(PlanSweep, AnAwkwardGridPlansAsItAlwaysHas) {
  const std::string longer(230, 'x');
  const SweepGrid grid =
      grid_with({"seed=-7,0,2147483647", "simtime=2.50,1e1", "n_nodes=0,3",
                 "bitrate=1 Mb/s,\xC3\xA9," + longer, "datasize=4294967295",
                 "compress=gzip"});
  const char* const kPlan[] = {
      // name, then generator seed
      "seed--7_simtime-2.50_n_nodes-0_bitrate-1%20Mb%2Fs.json.gz 2005909545",
      "seed--7_simtime-2.50_n_nodes-0_bitrate-%C3%A9.json.gz 1508517635",
      "seed--7_simtime-2.50_n_nodes-0~b4beb653bb654bb5.json.gz 628198186",
      "seed--7_simtime-2.50_n_nodes-3_bitrate-1%20Mb%2Fs.json.gz 1974530925",
      "seed--7_simtime-2.50_n_nodes-3_bitrate-%C3%A9.json.gz 2080433108",
      "seed--7_simtime-2.50_n_nodes-3~81c67d17816998a1.json.gz 300288209",
      "seed--7_simtime-1e1_n_nodes-0_bitrate-1%20Mb%2Fs.json.gz 1296919805",
      "seed--7_simtime-1e1_n_nodes-0_bitrate-%C3%A9.json.gz 1574331002",
      "seed--7_simtime-1e1_n_nodes-0~ea62b4e15b1852df.json.gz 831546464",
      "seed--7_simtime-1e1_n_nodes-3_bitrate-1%20Mb%2Fs.json.gz 419204669",
      "seed--7_simtime-1e1_n_nodes-3_bitrate-%C3%A9.json.gz 1844748505",
      "seed--7_simtime-1e1_n_nodes-3~851bed77f30a17c2.json.gz 436739674",
      "seed-0_simtime-2.50_n_nodes-0_bitrate-1%20Mb%2Fs.json.gz 210348170",
      "seed-0_simtime-2.50_n_nodes-0_bitrate-%C3%A9.json.gz 295436294",
      "seed-0_simtime-2.50_n_nodes-0~48e63e717ecaebc0.json.gz 698767660",
      "seed-0_simtime-2.50_n_nodes-3_bitrate-1%20Mb%2Fs.json.gz 811849591",
      "seed-0_simtime-2.50_n_nodes-3_bitrate-%C3%A9.json.gz 307338539",
      "seed-0_simtime-2.50_n_nodes-3~57e5c170a01d5a76.json.gz 2031902110",
      "seed-0_simtime-1e1_n_nodes-0_bitrate-1%20Mb%2Fs.json.gz 684517984",
      "seed-0_simtime-1e1_n_nodes-0_bitrate-%C3%A9.json.gz 1521816585",
      "seed-0_simtime-1e1_n_nodes-0~bbe2aeaf3ea8e717.json.gz 892993882",
      "seed-0_simtime-1e1_n_nodes-3_bitrate-1%20Mb%2Fs.json.gz 1702592828",
      "seed-0_simtime-1e1_n_nodes-3_bitrate-%C3%A9.json.gz 1714113633",
      "seed-0_simtime-1e1_n_nodes-3~9b94da0d04e5bb6c.json.gz 1207014786",
      "seed-2147483647_simtime-2.50_n_nodes-0_bitrate-1%20Mb%2Fs.json.gz "
      "287963678",
      "seed-2147483647_simtime-2.50_n_nodes-0_bitrate-%C3%A9.json.gz "
      "1324522775",
      "seed-2147483647_simtime-2.50_n_nodes-0~ca3f56319481ceb3.json.gz "
      "1393743797",
      "seed-2147483647_simtime-2.50_n_nodes-3_bitrate-1%20Mb%2Fs.json.gz "
      "1771770297",
      "seed-2147483647_simtime-2.50_n_nodes-3_bitrate-%C3%A9.json.gz "
      "1098183730",
      "seed-2147483647_simtime-2.50_n_nodes-3~45e7109bbfb45238.json.gz "
      "1037759030",
      "seed-2147483647_simtime-1e1_n_nodes-0_bitrate-1%20Mb%2Fs.json.gz "
      "337855146",
      "seed-2147483647_simtime-1e1_n_nodes-0_bitrate-%C3%A9.json.gz 1574046671",
      "seed-2147483647_simtime-1e1_n_nodes-0~cd4d7636540d764a.json.gz "
      "989439209",
      "seed-2147483647_simtime-1e1_n_nodes-3_bitrate-1%20Mb%2Fs.json.gz "
      "1888196933",
      "seed-2147483647_simtime-1e1_n_nodes-3_bitrate-%C3%A9.json.gz 1004606176",
      "seed-2147483647_simtime-1e1_n_nodes-3~abb4c22319cd9cf2.json.gz "
      "172715543",
  };
  std::vector<SweepTask> tasks;
  std::string err;
  ASSERT_TRUE(plan_sweep(grid, kPlenty, &tasks, &err)) << err;
  ASSERT_EQ(tasks.size(), sizeof kPlan / sizeof kPlan[0]);
  for (size_t i = 0; i < tasks.size(); ++i) {
    EXPECT_EQ(tasks[i].file + " " + std::to_string(tasks[i].seed), kPlan[i])
        << "task " << i;
  }
  // The first seed as its documented derivation gives it.
  EXPECT_EQ(tasks[0].seed,
            derive_seed("simtime=2.50\nwakeupevery=10\nwakeupfor=4\nn_nodes=0\n"
                        "extended=true\nhint=false\npoff=0\npon=2.5\n"
                        "prx=0.00002\nptx=1.5e-7\ndatasize=4294967295\n"
                        "bitrate=1 Mb/s\nhintsize=16\nlatency=0.5",
                        -7, 0));
  std::string args;
  for (const std::string& arg : generator_arguments(grid, tasks[7])) {
    args += arg + " ";
  }
  EXPECT_EQ(args,
            "1574331002 1e1 10 4 0 true false 0 2.5 0.00002 1.5e-7 -1 "
            "\xC3\xA9 16 0.5 ");
}

// A grid large enough to be planned on several threads, and for some of
// its seeds to be taken already (about n^2 / 2^32 of n tasks), plans as
// one thread following the definitions does; so does the awkward grid
// whose plan is pinned above, which checks the reference itself.
TEST(PlanSweep, ALargeGridPlansAsTheDefinitionsGiveTaskByTask) {
  std::string simtimes = "simtime=1";  // a real: a list, not a range
  for (int t = 2; t <= 100; ++t) simtimes += "," + std::to_string(t);
  const std::string longer(230, 'x');
  const struct {
    std::vector<std::string> settings;
    bool plain_names;  // so that the reference names them too
    size_t least_retried;
  } kRows[] = {
      {{"seed=1..20", simtimes, "n_nodes=1..100"}, true, 1},
      {{"seed=-7,0,2147483647", "simtime=2.50,1e1", "n_nodes=0,3",
        "bitrate=1 Mb/s,\xC3\xA9," + longer, "datasize=4294967295",
        "compress=gzip"},
       false,
       0},
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const SweepGrid grid = grid_with(kRows[r].settings);
    size_t retried = 0;
    const std::vector<SweepTask> expected =
        reference_plan(grid, kPlenty, &retried);
    EXPECT_GE(retried, kRows[r].least_retried) << "row " << r;
    std::vector<SweepTask> tasks;
    std::string err;
    ASSERT_TRUE(plan_sweep(grid, kPlenty, &tasks, &err)) << "row " << r;
    ASSERT_EQ(tasks.size(), expected.size()) << "row " << r;
    size_t wrong = 0;  // past a few, the rest of the tasks go unreported
    for (size_t i = 0; i < tasks.size() && wrong < 5; ++i) {
      const SweepTask &task = tasks[i], &want = expected[i];
      const bool same = task.index == want.index &&
                        task.choice == want.choice && task.seed == want.seed &&
                        (!kRows[r].plain_names || task.file == want.file) &&
                        task.peak_bytes == want.peak_bytes &&
                        task.text_bytes == want.text_bytes;
      EXPECT_TRUE(same) << "row " << r << ", task " << i << ": " << task.file
                        << " seed " << task.seed << " " << task.peak_bytes
                        << " " << task.text_bytes << ", expected " << want.file
                        << " seed " << want.seed << " " << want.peak_bytes
                        << " " << want.text_bytes;
      wrong += !same;
    }
  }
}

// Refused points in several parts of a grid planned on several threads:
// the message is the first refused task's, as in a small grid that has the
// same values at fault, whichever part is planned first.
TEST(PlanSweep, TheFirstRefusedTaskOfALargeGridIsTheOneReported) {
  const MemoryLimit kGiB = {uint64_t{1} << 30, "a test's limit", 0};
  const struct {
    std::vector<std::string> large, small;
    const char* start;
  } kRows[] = {
      // The tasks of simtime=1e9, the second half, are all refused.
      {{"seed=1", "simtime=25,1e9", "datasize=1..35000"},
       {"seed=1", "simtime=25,1e9", "datasize=1,2"},
       "simtime=1e9 datasize=1: the scenario does not fit in memory: "},
      // Refused in every part, from the first task on.
      {{"seed=1,2", "n_nodes=1,2", "simtime=1e9", "datasize=1..20000"},
       {"seed=1,2", "n_nodes=1,2", "simtime=1e9", "datasize=1,2"},
       "n_nodes=1 datasize=1: the scenario does not fit in memory: "},
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    std::vector<SweepTask> tasks;
    std::string err, expected;
    EXPECT_FALSE(plan_sweep(grid_with(kRows[r].small), kGiB, &tasks, &expected))
        << "row " << r;
    EXPECT_EQ(expected.rfind(kRows[r].start, 0), 0u)
        << "row " << r << ": " << expected;
    EXPECT_FALSE(plan_sweep(grid_with(kRows[r].large), kGiB, &tasks, &err))
        << "row " << r;
    EXPECT_EQ(err, expected) << "row " << r;
  }
}
