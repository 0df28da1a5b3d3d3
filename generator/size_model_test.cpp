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
      {{{2, "1"}, {5, "1"}}, 1},
      {{{2, "0"}, {5, "5000"}}, 0},
      {{{2, "100"}, {5, "30000"}}, 10},
      {{{2, "1000"}, {3, "1"}, {4, "1"}, {5, "2071"}}, 1000},
      {{{2, "100000"}, {5, "100"}}, 10000},
      {{{2, "1"}, {5, "200000"}}, 1},
      {{{2, "2000000"}, {5, "2"}}, 200000},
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
      {{1, "7"}, {5, "3"}},
      {{1, "8"}, {5, "3"}},
      {{1, "12"}, {5, "3"}},
      {{1, "-12"}, {5, "3"}},
      {{1, "0"}, {5, "0"}},
      {{1, "-2147483648"}, {5, "11"}},
      {{1, "2147483647"}, {5, "11"}},
      {{1, "2147483647"}, {5, "11"}, {13, "1kbps"}},
      {{1, "2147483647"}, {5, "11"}, {15, "1e300"}},
      {{1, "99"}, {5, "100"}, {6, "false"}},
      {{1, "10"}, {5, "100"}, {7, "true"}, {14, "123456"}},
  };
  for (const ArgumentChanges& row : rows) {
    ArgumentChanges changes = row;
    changes.push_back({2, "0"});  // simtime 0: no schedule
    const ScenarioParameters p = example_parameters(changes);
    ScenarioText text;
    render_scenario(build_scenario_document(p), &text);
    EXPECT_EQ(estimate_text_bytes(p, 0), static_cast<double>(text.size))
        << "seed " << p.seed << ", " << p.n_nodes << " nodes, bitrate "
        << p.bitrate;
  }
}

}  // namespace
