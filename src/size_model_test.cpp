#include "src/size_model.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/scenario_document.h"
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

}  // namespace
