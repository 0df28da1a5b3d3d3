// scenario-view's usage and its manual page's SYNOPSIS against the option
// tables: the same commands, every option of a table named and no other.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/man_synopsis.h"
#include "view/view_command.h"

namespace {

TEST(ViewSynopsis, UsageNamesEveryOptionOfTheTablesAndNoOther) {
  const std::vector<std::string> whole = usage_synopsis(view_usage(""));
  const std::vector<Command<ViewCommand>>& commands = view_commands();
  ASSERT_EQ(whole.size(), commands.size() + 1);  // and help
  for (size_t i = 0; i < commands.size(); ++i) {
    const Command<ViewCommand>& command = commands[i];
    const std::vector<std::string> own =
        usage_synopsis(view_usage(command.name));
    ASSERT_EQ(own.size(), 1u) << command.name;
    EXPECT_EQ(own[0], whole[i]) << command.name;
    std::multiset<std::string> shown;
    for (const OptionInfo& info : command.infos()) {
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
            "scenario-view help [stats|plot|html] | --help | --version");
}

TEST(ViewSynopsis, ManualPageAgreesWithTheUsage) {
  const std::string page =
      source_file(SCENARIOS_SOURCE_DIR "/docs/scenario-view.1");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(man_synopsis(page), usage_synopsis(view_usage("")));
}

}  // namespace
