/*
 * These tests hold check_scenario to its verdicts, its messages and its use of the size estimate.
 * Each case starts from the example arguments (simtime 25, wakeupevery 10) and overrides the few
 * that matter. A table pins the refusals, one test shows which arguments stop mattering without
 * nodes, and the last places the limit just above and just below the estimate.
 */
#include "generator/scenario_admission.h"

#include <gtest/gtest.h>

#include <string>

#include "generator/size_model.h"
#include "tests/example_arguments.h"

namespace {

// The offset range holds wakeupevery - wakeupfor + 1 values modulo 2^32, so 10 - 11 + 1 and
// 4294967295 - 0 + 1 both give 0 and are refused. With simtime inf the period starts wrap at 2^32:
// steps of 10 share only the factor 2 with it, so they reach the even values and 4294967294 is the
// highest.
TEST(CheckScenario, Refusals) {
  // 1 TiB, ample enough that the kInvalid rows turn on their values alone; the row of 4294967295
  // nodes still exceeds it.
  const MemoryLimit plenty{uint64_t{1} << 40, "physical memory"};
  const struct {
    ScenarioParameters params;
    Verdict verdict;
    const char* err;
    MemoryLimit limit;
    // The one row that clears this leaves the size figure at the end of its message unpinned.
    bool whole = true;  // otherwise err is the message's start
  } rows[] = {
      {example_parameters({{param::kWakeupFor, "11"}}), Verdict::kInvalid,
       "wakeupfor: the offset range is empty: wakeupfor 11 is wakeupevery 10 "
       "+ 1 modulo 2^32",
       plenty},
      {example_parameters(
           {{param::kWakeupEvery, "-1"}, {param::kWakeupFor, "0"}}),
       Verdict::kInvalid,
       "wakeupfor: the offset range is empty: wakeupfor 0 is wakeupevery "
       "4294967295 + 1 modulo 2^32",
       plenty},
      {example_parameters(
           {{param::kWakeupEvery, "0"}, {param::kWakeupFor, "0"}}),
       Verdict::kInvalid,
       "simtime: the wake-up schedule never ends: with wakeupevery 0 the "
       "period starts never reach simtime 25 (the highest is 0)",
       plenty},
      {example_parameters({{param::kSimtime, "inf"}}), Verdict::kInvalid,
       "simtime: the wake-up schedule never ends: with wakeupevery 10 the "
       "period starts never reach simtime inf (the highest is 4294967294)",
       plenty},
      {example_parameters({{param::kPtx, "-inf"}}), Verdict::kInvalid,
       "ptx: not a finite number: -inf", plenty},
      {example_parameters({{param::kNodes, "0"}, {param::kLatency, "nan"}}),
       Verdict::kInvalid, "latency: not a finite number: nan", plenty},
      {example_parameters({{param::kSimtime, "1e9"},
                           {param::kWakeupEvery, "1"},
                           {param::kWakeupFor, "0"},
                           {param::kNodes, "-1"}}),
       Verdict::kTooLarge,
       "the scenario does not fit in memory: 4294967295 nodes x 1000000000 "
       "periods = 4294967295000000000 wake-ups need about",
       plenty, false},
      {example_parameters(
           {{param::kSimtime, "1000000"}, {param::kNodes, "100"}}),
       Verdict::kTooLarge,
       "the scenario does not fit in memory: 100 nodes x 100000 periods = "
       "10000000 wake-ups need about 787.24 MiB, above the 512.00 MiB of "
       "address-space limit",
       MemoryLimit{uint64_t{512} << 20, "address-space limit", 6 << 20}},
      // Too many periods for one node: nodes and periods named, not blamed.
      {example_parameters(
           {{param::kSimtime, "2147483648"}, {param::kNodes, "3"}}),
       Verdict::kTooLarge,
       "the scenario does not fit in memory: 3 nodes x more than 29826162 "
       "periods = more than 89478486 wake-ups need more than 7.39 GiB, above "
       "the 2.00 GiB of address-space limit",
       MemoryLimit{uint64_t{2} << 30, "address-space limit", 6 << 20}},
  };
  for (const auto& row : rows) {
    std::string err;
    EXPECT_EQ(check_scenario(row.params, row.limit, &err), row.verdict)
        << row.err;
    // For a partial row the message is cut to the length of the expected text; substr accepts a
    // message shorter than that, which then simply compares unequal.
    EXPECT_EQ(row.whole ? err : err.substr(0, std::string(row.err).size()),
              row.err);
  }
}

// Here wakeupevery 0 and wakeupfor 1 leave 0 - 1 + 1 = 0 offsets. The latency keeps its finite
// example value; a nan there is refused even with no node, as a row of Refusals shows.
TEST(CheckScenario, WithoutNodesOnlyLatencyMatters) {
  // An endless schedule, an empty offset range and infinite powers are never
  // reached when there is no node.
  std::string err;
  EXPECT_EQ(check_scenario(example_parameters({{param::kSimtime, "inf"},
                                               {param::kWakeupEvery, "0"},
                                               {param::kWakeupFor, "1"},
                                               {param::kNodes, "0"},
                                               {param::kPoff, "nan"},
                                               {param::kPon, "inf"},
                                               {param::kPrx, "-inf"},
                                               {param::kPtx, "nan"}}),
                           MemoryLimit{1 << 30, "physical memory"}, &err),
            Verdict::kAccepted)
      << err;
}

TEST(CheckScenario, ComparesTheEstimateWithTheLimit) {
  const ScenarioParameters p = example_parameters(
      {{param::kSimtime, "1000000"}, {param::kNodes, "100"}});
  // 1000000 / 10 gives the 100000 periods of each node.
  const double bytes = estimate_scenario_bytes(p, 100000);
  std::string err;
  // The cast drops the fraction of the estimate, so one byte is added to put the limit above it.
  EXPECT_EQ(check_scenario(p, MemoryLimit{uint64_t(bytes) + 1, "x"}, &err),
            Verdict::kAccepted);
  // One KiB less than the estimate must already tip the verdict.
  EXPECT_EQ(check_scenario(p, MemoryLimit{uint64_t(bytes) - 1024, "x"}, &err),
            Verdict::kTooLarge);
}

}  // namespace
