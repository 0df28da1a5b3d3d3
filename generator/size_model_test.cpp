#include "generator/size_model.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "generator/scenario_document.h"
#include "tests/example_arguments.h"
#include "tests/sanitizer.h"
#include "tests/test_kit.h"

namespace {

// Builds and writes the scenario in a child and returns what its address
// space grew by at the peak.
uint64_t measured_growth(const ScenarioParameters& p) {
  const Outcome child = run_in_child([&p] {
    const uint64_t before = process_status_bytes("VmSize");
    std::srand(static_cast<unsigned>(p.seed));
    const int null = open("/dev/null", O_WRONLY);
    std::string err;
    write_scenario(build_scenario_document(p), null, &err);
    const uint64_t growth = process_status_bytes("VmPeak") - before;
    std::printf("%llu", static_cast<unsigned long long>(growth));
    std::fflush(stdout);
    return 0;
  });
  EXPECT_EQ(child.status, 0);
  return std::strtoull(child.out.c_str(), nullptr, 10);
}

// The estimate is above what a run takes, and within 15% of it with the
// program's own few MiB: many small nodes, one node of many periods, and
// sizes just past a slab's doubling.
TEST(EstimateScenarioBytes, BoundsARealRunClosely) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory";
  const double kProgram = 6 << 20;  // the generator's own, measured
  const struct {
    ArgumentChanges changes;
    uint64_t periods;
  } rows[] = {
      {{{param::kSimtime, "1"}, {param::kNodes, "1"}}, 1},
      {{{param::kSimtime, "0"}, {param::kNodes, "5000"}}, 0},
      {{{param::kSimtime, "100"}, {param::kNodes, "30000"}}, 10},
      {{{param::kSimtime, "1000"},
        {param::kWakeupEvery, "1"},
        {param::kWakeupFor, "1"},
        {param::kNodes, "2071"}},
       1000},
      {{{param::kSimtime, "100000"}, {param::kNodes, "100"}}, 10000},
      {{{param::kSimtime, "1"}, {param::kNodes, "200000"}}, 1},
      {{{param::kSimtime, "2000000"}, {param::kNodes, "2"}}, 200000},
  };
  for (const auto& row : rows) {
    const ScenarioParameters p = example_parameters(row.changes);
    const double estimate = estimate_scenario_bytes(p, row.periods);
    const double growth = static_cast<double>(measured_growth(p));
    EXPECT_GE(estimate, growth) << p.n_nodes << " nodes";
    EXPECT_LE(estimate + kProgram, 1.15 * (growth + kProgram))
        << p.n_nodes << " nodes: " << estimate << " for " << growth;
  }
}

// Without a schedule the text's size is exact: a table of tasks in turn, as
// a sweep plans them, that differ in the seed's digits and sign, the node
// count, or what else the text holds.
TEST(EstimateTextBytes, ExactWithoutAScheduleTaskAfterTask) {
  const ArgumentChanges rows[] = {
      {{param::kSeed, "7"}, {param::kNodes, "3"}},
      {{param::kSeed, "8"}, {param::kNodes, "3"}},
      {{param::kSeed, "12"}, {param::kNodes, "3"}},
      {{param::kSeed, "-12"}, {param::kNodes, "3"}},
      {{param::kSeed, "0"}, {param::kNodes, "0"}},
      {{param::kSeed, "-2147483648"}, {param::kNodes, "11"}},
      {{param::kSeed, "2147483647"}, {param::kNodes, "11"}},
      {{param::kSeed, "2147483647"},
       {param::kNodes, "11"},
       {param::kBitrate, "1kbps"}},
      {{param::kSeed, "2147483647"},
       {param::kNodes, "11"},
       {param::kLatency, "1e300"}},
      {{param::kSeed, "99"},
       {param::kNodes, "100"},
       {param::kExtended, "false"}},
      {{param::kSeed, "10"},
       {param::kNodes, "100"},
       {param::kHint, "true"},
       {param::kHintsize, "123456"}},
  };
  for (const ArgumentChanges& row : rows) {
    ArgumentChanges changes = row;
    changes.push_back({param::kSimtime, "0"});  // simtime 0: no schedule
    const ScenarioParameters p = example_parameters(changes);
    ScenarioText text;
    render_scenario(build_scenario_document(p), &text);
    EXPECT_EQ(estimate_text_bytes(p, 0), static_cast<double>(text.size))
        << "seed " << p.seed << ", " << p.n_nodes << " nodes, bitrate "
        << p.bitrate;
  }
}

}  // namespace
