// scenario-sweep's usage and its manual page's SYNOPSIS against the option
// tables: the same commands, every option of a table named and no other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sweep/sweep_command.h"
#include "tests/man_synopsis.h"

namespace {

TEST(SweepSynopsis, UsageNamesEveryOptionOfTheTablesAndNoOther) {
  check_usage_against_tables<SweepCommand>(
      [](const std::string& name) { return sweep_usage(name); },
      sweep_commands(),
      "scenario-sweep help "
      "[run|init|slurm|merge|status|summary|plot|receivers] | "
      "--help | --version");
}

TEST(SweepSynopsis, ManualPageAgreesWithTheUsage) {
  const std::string page =
      source_file(SCENARIOS_SOURCE_DIR "/docs/scenario-sweep.1");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(man_synopsis(page), usage_synopsis(sweep_usage("")));
}

}  // namespace
