/*
 * Runs run_scenario on one example argument list, whole, altered or cut short, and checks status,
 * messages and text together. The expected text comes from the global rand() sequence, so the
 * run's own random source must reproduce it draw for draw.
 */
#include "generator/scenario_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "generator/scenario_document.h"

namespace {

// Sixteen arguments and the closing null; the program name sits at 0, so a row's position is the
// argv index itself.
const char* const kExample[] = {
    "scenarios", "-3",   "2500",   "10", "4",       "6",  "true", "true", "0",
    "2.5",       "2e-5", "1.5e-7", "32", "250kbps", "16", "0.5",  nullptr};

// 2^34 bytes, 16 GiB, so that size does not refuse the example.
MemoryLimit plenty() { return {uint64_t{1} << 34, "physical memory", 0}; }

}  // namespace

TEST(RunScenario, MakesTheTextOfTheCLibrarySequence) {
  const ScenarioRun run = run_scenario(16, kExample, plenty(), nullptr);
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages, "");
  EXPECT_FALSE(run.stopped);
  // The same document built from rand() itself after srand(seed).
  ScenarioParameters params;
  std::string err;
  ASSERT_TRUE(parse_scenario_parameters(16, kExample, &params, &err));
  std::srand(static_cast<unsigned>(params.seed));
  ScenarioText expected;
  ASSERT_TRUE(render_scenario(build_scenario_document(params), &expected));
  // Compared as a bool, so a mismatch does not print both whole texts.
  EXPECT_TRUE(run.text.view() == expected.view());
}

TEST(RunScenario, RefusesAsTheProgramDoes) {
  const struct {
    const char* row;
    int position;  // of kExample, changed to `text`
    const char* text;
    int status;
    const char* messages;
  } kRows[] = {
      {"a bad real", 2, "x", 2, "scenarios: simtime: not a number: 'x'\n"},
      {"an empty offset range", 4, "11", 2,
       "scenarios: wakeupfor: the offset range is empty: wakeupfor 11 is "
       "wakeupevery 10 + 1 modulo 2^32\n"},
  };
  for (const auto& row : kRows) {
    // A fresh copy for each row, null included, keeps one row's change out of the next.
    std::vector<const char*> argv(kExample, kExample + 17);
    argv[row.position] = row.text;
    const ScenarioRun run = run_scenario(16, argv.data(), plenty(), nullptr);
    EXPECT_EQ(run.status, row.status) << row.row;
    EXPECT_EQ(run.messages, row.messages) << row.row;
    EXPECT_EQ(run.text.size, 0u) << row.row;
  }
  // An argc of 2 fails the count check before any argument is parsed.
  const ScenarioRun usage = run_scenario(2, kExample, plenty(), nullptr);
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.messages, usage_line("scenarios"));
}

TEST(RunScenario, MakesNothingOnceStopped) {
  // Set before the run, yet admission still passes, as the flag is first looked at while the
  // document is made; hence status 0 with no text.
  const std::atomic<bool> stop{true};
  const ScenarioRun run = run_scenario(16, kExample, plenty(), &stop);
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text.size, 0u);
}
