// scenario-view's usage and its manual page's SYNOPSIS against the option
// tables: the same commands, every option of a table named and no other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/man_synopsis.h"
#include "view/view_command.h"

namespace {

TEST(ViewSynopsis, UsageNamesEveryOptionOfTheTablesAndNoOther) {
  check_usage_against_tables<ViewCommand>(
      [](const std::string& name) { return view_usage(name); }, view_commands(),
      "scenario-view help [stats|plot|html] | --help | --version");
}

TEST(ViewSynopsis, ManualPageAgreesWithTheUsage) {
  const std::string page =
      source_file(SCENARIOS_SOURCE_DIR "/docs/scenario-view.1");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(man_synopsis(page), usage_synopsis(view_usage("")));
}

}  // namespace
