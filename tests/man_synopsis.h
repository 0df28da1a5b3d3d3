// The SYNOPSIS of a manual page and the synopsis of a usage text, each as
// one line a command, so that the two can be compared with each other and
// with the option tables.
#ifndef SCENARIOS_TESTS_MAN_SYNOPSIS_H_
#define SCENARIOS_TESTS_MAN_SYNOPSIS_H_

#include <string>
#include <vector>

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
// '-' after a blank, '[', '(' or '|', up to a blank, ']', '|' or '['.
std::vector<std::string> named_options(const std::string& synopsis);

// Returns the text of the file at `path`, or "" when it cannot be read.
std::string source_file(const std::string& path);

#endif  // SCENARIOS_TESTS_MAN_SYNOPSIS_H_
