/*
 * Whole scenarios are taken from arguments to JSON text and compared with the exact output
 * expected. The helper runs the steps in the order they depend on: admission, seeding of the C
 * library's generator, building, rendering. Because the schedules come from that shared generator,
 * a test can seed it itself and predict a draw. The memory test instead builds inside a child
 * process, so that its small address space does not touch the other tests.
 */
#include "generator/scenario_document.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "generator/json_text.h"
#include "generator/scenario_admission.h"
#include "tests/example_arguments.h"
#include "tests/sanitizer.h"
#include "tests/test_kit.h"

namespace {

// The text of the scenario, checked, seeded and built as a run does.
std::string generate(const ScenarioParameters& params) {
  std::string err;
  // Building requires an accepted scenario. EXPECT is used because gtest's ASSERT macros return
  // void and cannot stand in a function that returns a string.
  EXPECT_EQ(check_scenario(params, memory_limit(), &err), Verdict::kAccepted)
      << err;
  // Must come before the build, which draws its offsets from the C library's generator; the text
  // would otherwise depend on draws made earlier in the process.
  std::srand(static_cast<unsigned>(params.seed));
  const ScenarioDocument document = build_scenario_document(params);
  ScenarioText text;
  // The non-consuming renderer, since the document is const here.
  EXPECT_TRUE(render_scenario(document, &text));
  // Copied into a string because the rendered text ends with this function.
  return std::string(text.view());
}

// With n_nodes 0 the nodes object is opened and closed without a member, and still appears in the
// text as {}.
TEST(ScenarioDocument, NoNode) {
  EXPECT_EQ(generate(example_parameters(
                {{param::kNodes, "0"}, {param::kBitrate, ""}})),
            R"({
    "seed": 7,
    "bitrate": "",
    "latency": 0.5,
    "extended": true,
    "hint_size": 16,
    "nodes": {}
})");
}

// The offset range is 100 - 10 + 1 = 91 values, and the periods start at 0 and 100; a third at 200
// would not be below simtime. The starts are therefore 0 + 3 and 100 + 5. Both pinned numbers rest
// on the C library's rand sequence for this seed.
TEST(ScenarioDocument, OneNodeWithTwoWakeUps) {
  // Seed 1904 draws 3 and 5 modulo 91 first, so the starts are 3 and 105.
  EXPECT_EQ(generate(example_parameters({{param::kSeed, "1904"},
                                         {param::kSimtime, "200"},
                                         {param::kWakeupEvery, "100"},
                                         {param::kWakeupFor, "10"},
                                         {param::kNodes, "1"},
                                         {param::kExtended, "false"}})),
            R"({
    "seed": 1904,
    "bitrate": "250kbps",
    "latency": 0.5,
    "extended": false,
    "hint_size": 16,
    "nodes": {
        "on0": {
            "use_hint": false,
            "power_off": 0.0,
            "power_on": 2.5,
            "power_rx": 0.00002,
            "power_tx": 1.5e-7,
            "is_sender": true,
            "data_size": 32,
            "wake_ts": [
                3.0,
                105.0
            ],
            "wake_duration": [
                10.0,
                10.0
            ]
        }
    }
})");
}

// With simtime 0 no period starts, so both arrays are empty and wakeupfor 11, whose offset range
// is empty, is still accepted. The other values probe the conversions and the number format: "1"
// is not "true", so extended is false; -1 wraps to 4294967295 in the unsigned fields while the
// seed stays signed; 1e20 is written out in digits and 1e21 with an exponent. Only the first of
// the two nodes is the sender.
TEST(ScenarioDocument, EmptySchedulesAndWrappedSizes) {
  EXPECT_EQ(generate(example_parameters({{param::kSeed, "-5"},
                                         {param::kSimtime, "0"},
                                         {param::kWakeupFor, "11"},
                                         {param::kExtended, "1"},
                                         {param::kHint, "true"},
                                         {param::kPoff, "-0"},
                                         {param::kPon, "1e20"},
                                         {param::kPrx, "1e21"},
                                         {param::kPtx, "4.43045"},
                                         {param::kDatasize, "-1"},
                                         {param::kBitrate, "12345"},
                                         {param::kHintsize, "-1"},
                                         {param::kLatency, "-1e-7"}})),
            R"({
    "seed": -5,
    "bitrate": "12345",
    "latency": -1e-7,
    "extended": false,
    "hint_size": 4294967295,
    "nodes": {
        "on0": {
            "use_hint": true,
            "power_off": -0.0,
            "power_on": 100000000000000000000.0,
            "power_rx": 1e21,
            "power_tx": 4.4304500000000008,
            "is_sender": true,
            "data_size": 4294967295,
            "wake_ts": [],
            "wake_duration": []
        },
        "on1": {
            "use_hint": true,
            "power_off": -0.0,
            "power_on": 100000000000000000000.0,
            "power_rx": 1e21,
            "power_tx": 4.4304500000000008,
            "is_sender": false,
            "data_size": 4294967295,
            "wake_ts": [],
            "wake_duration": []
        }
    }
})");
}

TEST(ScenarioDocument, NegativeSeedSeedsItsUnsignedBits) {
  // Seed -5 seeds the generator as 2^32 - 5; durations wrap to 2^32 - 5 too.
  std::srand(4294967291u);
  // The first draw after this seed. The helper seeds again with the same bits, so the build's
  // first draw is this same number.
  const uint32_t r1 = static_cast<uint32_t>(std::rand());
  const std::string text =
      generate(example_parameters({{param::kSeed, "-5"},
                                   {param::kSimtime, "1"},
                                   {param::kWakeupFor, "-5"},
                                   {param::kNodes, "1"}}));
  std::ostringstream expected;
  // The offset range is 10 - 4294967291 + 1, which is 16 modulo 2^32, and simtime 1 leaves a
  // single period starting at 0: the start is the draw modulo 16.
  expected << "            \"wake_ts\": [\n                " << r1 % 16
           << ".0\n            ],\n            \"wake_duration\": [\n"
           << "                4294967291.0\n            ]\n";
  EXPECT_NE(text.find(expected.str()), std::string::npos) << text;
}

// Eleven nodes bring in "on10", which must follow "on9"; an order by text would put it right after
// "on1". Simtime 0 keeps the schedules empty.
TEST(ScenarioDocument, NodeKeysInIndexOrder) {
  const std::string text = generate(
      example_parameters({{param::kSimtime, "0"}, {param::kNodes, "11"}}));
  std::vector<std::string> keys;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Eight spaces and then a quote match the node keys alone: root members are indented by four
    // spaces and node members by twelve.
    if (line.rfind("        \"", 0) == 0) keys.push_back(line);
  }
  std::vector<std::string> expected;
  for (int i = 0; i <= 10; ++i) {
    expected.push_back("        \"on" + std::to_string(i) + "\": {");
  }
  EXPECT_EQ(keys, expected);
  // The text ends at the closing brace, with no line end after it.
  EXPECT_EQ(text.back(), '}');
}

TEST(BuildScenarioDocument, RunningOutOfMemoryThrows) {
  // In a child with little address space, a document that cannot fit ends in
  // std::bad_alloc, never in a fault through a null pointer.
  if (kAddressSanitizer) GTEST_SKIP() << "no small address space under ASan";
  ChildOptions options;
  options.address_space = 256u << 20;
  const Outcome child = run_in_child(
      [] {
        // The build is called without check_scenario, so that the allocation itself is what fails.
        // 1e6 periods for each of 200 nodes make the 200 million wake-ups.
        ScenarioParameters p;
        p.simtime = 1e6;
        p.wakeupevery = 1;
        p.n_nodes = 200;  // 200 million entries: gigabytes
        try {
          const ScenarioDocument d = build_scenario_document(p);
          return 0;
        } catch (const std::bad_alloc&) {
          // A status of its own, to tell the exception from a completed build, which returns 0.
          return 42;
        }
      },
      options);
  // A child ended by a signal has no exit status to compare, so the test stops here and reports
  // the signal.
  ASSERT_TRUE(child.exited) << "signal " << child.status;
  EXPECT_EQ(child.status, 42);
}

}  // namespace
