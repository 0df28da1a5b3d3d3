#include "run/task_figures.h"

#include <gtest/gtest.h>

#include <string>

// Each receiver's energy to discovery, summed by hand from the schedule
// below over the span [0, 20] at power_on 3 and power_off 0.5. The sender
// is awake in [-1,1) [10,14) [21,24).
// - r1, awake [2,4) [11,13), first meets it at 11: awake 2 of [0,11),
//   2 x 3 + 9 x 0.5 = 10.5.
// - r2, awake [1,3) [15,18), never meets it: censored at 20, awake 5 of
//   [0,20), 5 x 3 + 15 x 0.5 = 22.5.
// - r3, awake [5,7) [22,23), meets it at 22, after the span: censored at
//   20, awake 2 of it, 6 + 18 x 0.5 = 15 (to its meeting it would be 16;
//   to its last end, 23, 19).
// - r4 meets it at 10 and has no power figures: no energy to discovery.
// - r5, awake [-2,0.5), meets it at -1, before 0: discovered at 0, energy 0.
// The mean over every receiver with power figures: 48 / 4 = 12; over those
// that met, first at 0 or later (r1 and r3, the one past the span too):
// (10.5 + 16) / 2 = 13.25.
TEST(TaskFigures, EnergyToDiscoveryCountsEveryReceiver) {
  const std::string document = R"({"nodes": {
      "s": {"is_sender": true, "wake_ts": [-1, 10, 21],
            "wake_duration": [2, 4, 3], "power_on": 3, "power_off": 0.5},
      "r1": {"is_sender": false, "wake_ts": [2, 11], "wake_duration": [2, 2],
             "power_on": 3, "power_off": 0.5},
      "r2": {"is_sender": false, "wake_ts": [1, 15], "wake_duration": [2, 3],
             "power_on": 3, "power_off": 0.5},
      "r3": {"is_sender": false, "wake_ts": [5, 22], "wake_duration": [2, 1],
             "power_on": 3, "power_off": 0.5},
      "r4": {"is_sender": false, "wake_ts": [9], "wake_duration": [3]},
      "r5": {"is_sender": false, "wake_ts": [-2], "wake_duration": [2.5],
             "power_on": 3, "power_off": 0.5}}})";
  TaskResult result;
  std::string err;
  ASSERT_TRUE(text_task_figures(document, 0, 20, &result, &err)) << err;
  const struct {
    const char* key;
    bool powered;
    double energy;
    bool censored;
  } kReceivers[] = {
      {"r1", true, 10.5, false}, {"r2", true, 22.5, true},
      {"r3", true, 15, true},    {"r4", false, 0, false},
      {"r5", true, 0, false},
  };
  ASSERT_EQ(result.receiver_rows.size(), 5u);
  size_t powered = 0;
  for (size_t i = 0; i < 5; ++i) {
    const auto& want = kReceivers[i];
    const ReceiverResult& got = result.receiver_rows[i];
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.powered, want.powered) << want.key;
    EXPECT_EQ(got.energy_to_discovery, want.energy) << want.key;
    if (!want.powered) continue;
    ASSERT_LT(powered, result.discovery_energies.size()) << want.key;
    EXPECT_EQ(result.discovery_energies[powered].energy, want.energy)
        << want.key;
    EXPECT_EQ(result.discovery_energies[powered].censored, want.censored)
        << want.key;
    ++powered;
  }
  EXPECT_EQ(result.discovery_energies.size(), 4u);
  EXPECT_EQ(result.summary.powered, 4u);
  EXPECT_EQ(result.summary.mean_energy_to_discovery, 12);
  EXPECT_EQ(result.summary.mean_energy_to_first_meeting, 13.25);
  EXPECT_EQ(result.undiscovered, 2u);
}
