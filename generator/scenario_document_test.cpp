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
  EXPECT_EQ(check_scenario(params, memory_limit(), &err), Verdict::kAccepted)
      << err;
  std::srand(static_cast<unsigned>(params.seed));
  const ScenarioDocument document = build_scenario_document(params);
  ScenarioText text;
  EXPECT_TRUE(render_scenario(document, &text));
  return std::string(text.view());
}

TEST(ScenarioDocument, NoNode) {
  EXPECT_EQ(generate(example_parameters({{5, "0"}, {13, ""}})),
            R"({
    "seed": 7,
    "bitrate": "",
    "latency": 0.5,
    "extended": true,
    "hint_size": 16,
    "nodes": {}
})");
}

TEST(ScenarioDocument, OneNodeWithTwoWakeUps) {
  // Seed 1904 draws 3 and 5 modulo 91 first, so the starts are 3 and 105.
  EXPECT_EQ(generate(example_parameters({{1, "1904"},
                                         {2, "200"},
                                         {3, "100"},
                                         {4, "10"},
                                         {5, "1"},
                                         {6, "false"}})),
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

TEST(ScenarioDocument, EmptySchedulesAndWrappedSizes) {
  EXPECT_EQ(generate(example_parameters({{1, "-5"},
                                         {2, "0"},
                                         {4, "11"},
                                         {6, "1"},
                                         {7, "true"},
                                         {8, "-0"},
                                         {9, "1e20"},
                                         {10, "1e21"},
                                         {11, "4.43045"},
                                         {12, "-1"},
                                         {13, "12345"},
                                         {14, "-1"},
                                         {15, "-1e-7"}})),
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
  const uint32_t r1 = static_cast<uint32_t>(std::rand());
  const std::string text =
      generate(example_parameters({{1, "-5"}, {2, "1"}, {4, "-5"}, {5, "1"}}));
  std::ostringstream expected;
  expected << "            \"wake_ts\": [\n                " << r1 % 16
           << ".0\n            ],\n            \"wake_duration\": [\n"
           << "                4294967291.0\n            ]\n";
  EXPECT_NE(text.find(expected.str()), std::string::npos) << text;
}

TEST(ScenarioDocument, NodeKeysInIndexOrder) {
  const std::string text = generate(example_parameters({{2, "0"}, {5, "11"}}));
  std::vector<std::string> keys;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("        \"", 0) == 0) keys.push_back(line);
  }
  std::vector<std::string> expected;
  for (int i = 0; i <= 10; ++i) {
    expected.push_back("        \"on" + std::to_string(i) + "\": {");
  }
  EXPECT_EQ(keys, expected);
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
        ScenarioParameters p;
        p.simtime = 1e6;
        p.wakeupevery = 1;
        p.n_nodes = 200;  // 200 million entries: gigabytes
        try {
          const ScenarioDocument d = build_scenario_document(p);
          return 0;
        } catch (const std::bad_alloc&) {
          return 42;
        }
      },
      options);
  ASSERT_TRUE(child.exited) << "signal " << child.status;
  EXPECT_EQ(child.status, 42);
}

}  // namespace
