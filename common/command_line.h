// A program's command line read through tables, after ninja's kTools: the
// command word, help and version, each command's options by its own table,
// and the usage made from the same tables.
#ifndef SCENARIOS_COMMON_COMMAND_LINE_H_
#define SCENARIOS_COMMON_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <vector>

#include "common/option_values.h"

// One option of a command's table, and where its value goes.
template <typename Record>
struct Option {
  OptionInfo info;
  // Puts the value into *record. Returns false and fills *err when the
  // value is refused for a reason of its own ("--slice takes K/M...").
  bool (*set)(const OptionValue& value, Record* record, std::string* err);
};

// One command: its name, the form of its usage and its options.
template <typename Record>
struct Command {
  const char* name;      // "stats"
  const char* lead;      // the usage's words before the options, or ""
  const char* operands;  // the usage's words after them: "[FILE...]"
  std::vector<Option<Record>> options;
  // Takes the operands into *record, with what no option checks alone (one
  // file at most, --from below --until). Returns false and fills *err.
  bool (*finish)(std::vector<std::string>* operands, Record* record,
                 std::string* err);

  std::vector<OptionInfo> infos() const {
    std::vector<OptionInfo> all;
    for (const Option<Record>& option : options) all.push_back(option.info);
    return all;
  }
};

// Returns the names of the commands, in order.
template <typename Record>
std::vector<std::string> command_names(
    const std::vector<Command<Record>>& commands) {
  std::vector<std::string> names;
  for (const Command<Record>& command : commands) names.push_back(command.name);
  return names;
}

// Returns the command called `name`. REQUIRES: there is one.
template <typename Record>
const Command<Record>& find_command(
    const std::vector<Command<Record>>& commands, const std::string& name) {
  for (const Command<Record>& command : commands) {
    if (name == command.name) return command;
  }
  return commands.front();
}

// What a command line asks for.
enum class Asked { kHelp, kVersion, kCommand };

// Reads argv[1]: "help [COMMAND]", "--help", "-h", "--version" or one of
// `commands`. Fills *asked, and *name with the command (kCommand) or the one
// whose help is asked for (kHelp; empty for the whole program). Returns
// false and fills *err: "no command", "unknown command 'x'", "help takes
// stats, plot or html: 'x'", "help takes one command: 'x'", "--version
// takes nothing more".
bool read_first_word(int argc, const char* const* argv,
                     const std::vector<std::string>& commands, Asked* asked,
                     std::string* name, std::string* err);

// Hands each option of argv[first..argc-1] to apply(row of `infos`, value,
// err), in order, and puts the other words into *operands: "-", the empty
// word, a word that does not begin with '-', every word after "--". An
// option is "--name=value", "--name value", "-j15", "-j 15" or a flag.
// Returns true with *help set at "--help" or "-h". Returns false and fills
// *err at the first refusal: "unknown option '--x'", "--x needs a value",
// "--x takes no value", a value refused (read_option_value), or apply's.
bool read_option_words(
    const std::vector<OptionInfo>& infos, int argc, const char* const* argv,
    int first,
    const std::function<bool(size_t, const OptionValue&, std::string*)>& apply,
    std::vector<std::string>* operands, bool* help, std::string* err);

// Reads the words after `command`'s name (argv[2...]) into *record through
// its table, then finishes it. Returns true with *help set at --help or -h;
// false with *err as read_option_words and finish say.
template <typename Record>
bool read_command(const Command<Record>& command, int argc,
                  const char* const* argv, Record* record, bool* help,
                  std::string* err) {
  std::vector<std::string> operands;
  *help = false;
  const auto apply = [&](size_t row, const OptionValue& value,
                         std::string* why) {
    return command.options[row].set(value, record, why);
  };
  if (!read_option_words(command.infos(), argc, argv, 2, apply, &operands, help,
                         err)) {
    return false;
  }
  return *help || command.finish(&operands, record, err);
}

// Reads the whole line argv[1..argc-1]: its first word, then the command's
// words into *record. Fills *asked (kHelp for "stats --help" too) and *name
// with the command or the help's topic. Returns false and fills *err as
// read_first_word and read_command do, and *topic with the command whose
// usage should follow ("" for the whole program's).
template <typename Record>
bool read_command_line(const std::vector<Command<Record>>& commands, int argc,
                       const char* const* argv, Record* record, Asked* asked,
                       std::string* name, std::string* err,
                       std::string* topic) {
  topic->clear();
  if (!read_first_word(argc, argv, command_names(commands), asked, name, err)) {
    return false;
  }
  if (*asked != Asked::kCommand) return true;
  bool help = false;
  if (!read_command(find_command(commands, *name), argc, argv, record, &help,
                    err)) {
    *topic = *name;
    return false;
  }
  if (help) *asked = Asked::kHelp;
  return true;
}

// The most columns a line of usage takes.
constexpr size_t kUsageColumns = 76;

// Returns how the usage shows one option: "[-j N]", "[--summary]",
// "[-H|--with-filename]", "[--group-by[=PARAMS]]"; bare ("--x PARAM") for
// one shown in its command's form.
std::string usage_item(const OptionInfo& info);

// Returns the usage lines of one command, line ends included: `prefix`
// ("Usage: " or as many blanks), "PROGRAM NAME", its lead, its options in
// the table's order and its operands, wrapped at kUsageColumns beneath the
// first word after the name. An item is never broken.
std::string command_usage(const std::string& prefix, const std::string& program,
                          const char* name, const char* lead,
                          const std::vector<OptionInfo>& infos,
                          const char* operands);

// Returns "       PROGRAM help [a|b|c] | --help | --version", wrapped as
// command_usage wraps.
std::string help_usage(const std::string& program,
                       const std::vector<std::string>& commands);

// Returns the lines of every command, "Usage: " before the first and blanks
// before the others, and then "PROGRAM help [a|b|c] | --help | --version".
template <typename Record>
std::string program_usage(const std::string& program,
                          const std::vector<Command<Record>>& commands) {
  std::string text;
  for (const Command<Record>& command : commands) {
    text += command_usage(text.empty() ? "Usage: " : "       ", program,
                          command.name, command.lead, command.infos(),
                          command.operands);
  }
  return text + help_usage(program, command_names(commands));
}

#endif  // SCENARIOS_COMMON_COMMAND_LINE_H_
