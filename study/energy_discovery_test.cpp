#include "study/energy_discovery.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TaskResult with_energies(std::vector<DiscoveryEnergy> energies) {
  TaskResult result;
  result.discovery_energies = std::move(energies);
  return result;
}

}  // namespace

// The Kaplan-Meier estimate on the energy scale, worked out by hand: each
// receiver censored at its own energy over the span, which lies among the
// others' energies to their first meetings.
TEST(EnergyDiscovery, CensoredReceiversStayAtRiskUntilTheirEnergy) {
  const double kNone = -1;
  const struct {
    const char* row;
    std::vector<DiscoveryEnergy> energies;
    double median;  // kNone: the estimate does not fall to a half
    double p95;
  } kRows[] = {
      // S: 3/4 at 0, 1/2 at 10.5; the two censored at 15 and 22.5 keep it
      // there.
      {"task of two censored",
       {{10.5, false}, {22.5, true}, {15, true}, {0, false}},
       10.5,
       kNone},
      // At 5, 3 at risk: S 2/3; the one censored at 10 leaves; at 20 the
      // last: S 0. Leaving out the censored one would make the median 5;
      // taking it as discovered, 10.
      {"censored between", {{5, false}, {10, true}, {20, false}}, 20, 20},
      // Ties of energy: the discoveries first, the censored at risk there.
      {"tie", {{8, false}, {8, true}, {8, false}, {9, false}}, 8, 9},
      {"none discovered", {{3, true}, {4, true}}, kNone, kNone},
      {"no receiver with power", {}, kNone, kNone},
  };
  for (const auto& row : kRows) {
    const std::vector<SurvivalStep> steps =
        energy_discovery_steps(with_energies(row.energies));
    for (const auto& [share, want] :
         {std::pair{0.5, row.median}, std::pair{0.95, row.p95}}) {
      double energy = kNone;
      const bool found = energy_quantile(steps, share, &energy);
      EXPECT_EQ(found, want != kNone) << row.row << " " << share;
      EXPECT_EQ(energy, want) << row.row << " " << share;
    }
  }
}

// A group pools its documents' receivers: the observations of each in
// turn.
TEST(EnergyDiscovery, ObservationsAddToWhatIsThere) {
  std::vector<SurvivalObservation> pooled = {{1, true, 1}};
  add_energy_observations(with_energies({{2, true}, {3, false}}), &pooled);
  ASSERT_EQ(pooled.size(), 3u);
  EXPECT_EQ(pooled[1].time, 2);
  EXPECT_FALSE(pooled[1].event);
  EXPECT_EQ(pooled[2].time, 3);
  EXPECT_TRUE(pooled[2].event);
}
