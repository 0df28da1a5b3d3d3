// The SYNOPSIS of a manual page and the synopsis of a usage text, each as
// one line a command, so that the two can be compared with each other and
// with the option tables.
#ifndef SCENARIOS_TESTS_MAN_SYNOPSIS_H_
#define SCENARIOS_TESTS_MAN_SYNOPSIS_H_

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/command_line.h"

// Returns the commands of the SYNOPSIS section of the man(7) page `text`,
// separated there by .br: each as its words would print, italic words in
// capitals ("[--span T]"), blanks joined into one.
std::vector<std::string> man_synopsis(const std::string& text);

// Returns the commands of a usage text: a line that begins with "Usage: "
// or seven blanks and a word begins one, a line of more blanks goes on with
// it, any other line ends them; blanks joined into one, and what the shell
// redirects (" > page.html") left out.
std::vector<std::string> usage_synopsis(const std::string& usage);

// Returns the options that `synopsis` names: each word that begins with
// '-' after a blank, '[', '(' or '|', up to a blank, ']', '|', '[' or ')'.
std::vector<std::string> named_options(const std::string& synopsis);

// Returns the text of the file at `path`, or "" when it cannot be read.
std::string source_file(const std::string& path);

// Checks a program's usage against its option tables: one synopsis line a
// command, in the tables' order, then `help_line`; each command's own usage
// that same line, naming every option of its table once and no other.
template <typename Record, typename Usage>
void check_usage_against_tables(Usage usage,
                                const std::vector<Command<Record>>& commands,
                                const std::string& help_line) {
  const std::vector<std::string> whole = usage_synopsis(usage(""));
  ASSERT_EQ(whole.size(), commands.size() + 1);  // and help
  for (size_t i = 0; i < commands.size(); ++i) {
    const Command<Record>& command = commands[i];
    const std::vector<std::string> own = usage_synopsis(usage(command.name));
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
  EXPECT_EQ(whole.back(), help_line);
}

#endif  // SCENARIOS_TESTS_MAN_SYNOPSIS_H_
