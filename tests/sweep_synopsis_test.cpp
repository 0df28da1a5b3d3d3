// scenario-sweep's usage and its manual page's SYNOPSIS against the option
// tables: the same commands, every option of a table named and no other.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sweeper/sweep_command.h"
#include "tests/man_synopsis.h"

namespace {

TEST(SweepSynopsis, UsageNamesEveryOptionOfTheTablesAndNoOther) {
  const std::vector<std::string> whole = usage_synopsis(sweep_usage(""));
  const std::vector<Command<SweepCommand>>& commands = sweep_commands();
  ASSERT_EQ(whole.size(), commands.size() + 1);  // and help
  for (size_t i = 0; i < commands.size(); ++i) {
    const Command<SweepCommand>& command = commands[i];
    const std::vector<std::string> own =
        usage_synopsis(sweep_usage(command.name));
    ASSERT_EQ(own.size(), 1u) << command.name;
    EXPECT_EQ(own[0], whole[i]) << command.name;
    std::multiset<std::string> shown;
    for (const OptionInfo& info : command.infos()) {
      // An option of the command's own form is in it once, bare.
      EXPECT_NE(own[0].find(usage_item(info)), std::string::npos)
          << command.name << " " << info.name;
      shown.insert(info.name);
      if (info.alias != nullptr && info.alias_shown) shown.insert(info.alias);
    }
    const std::vector<std::string> named = named_options(own[0]);
    EXPECT_EQ(std::multiset<std::string>(named.begin(), named.end()), shown)
        << command.name;
  }
  EXPECT_EQ(whole.back(),
            "scenario-sweep help [run|init|slurm|merge|summary|plot] | --help "
            "| --version");
}

TEST(SweepSynopsis, ManualPageAgreesWithTheUsage) {
  const std::string page =
      source_file(SCENARIOS_SOURCE_DIR "/docs/scenario-sweep.1");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(man_synopsis(page), usage_synopsis(sweep_usage("")));
}

}  // namespace
