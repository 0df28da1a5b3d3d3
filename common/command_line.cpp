/*
 * Reads a command line in two stages: the first word picks help, version or a command, then the
 * remaining words are matched against a table of options. Each option is split into spelling and
 * value, checked by its kind and passed to the caller's apply, while other words collect as
 * operands. The usage text is built from the same table, so both follow one description.
 */
#include "common/command_line.h"

#include "common/text_escape.h"

bool read_first_word(int argc, const char* const* argv,
                     const std::vector<std::string>& commands, Asked* asked,
                     std::string* name, std::string* err) {
  name->clear();
  if (argc < 2) {
    *err = "no command";
    return false;
  }
  const std::string first = argv[1];
  const auto known = [&](const std::string& asked) {
    for (const std::string& command : commands) {
      if (command == asked) return true;
    }
    return false;
  };
  if (first == "help" || first == "--help" || first == "-h") {
    *asked = Asked::kHelp;
    // "--help" and "-h" ignore whatever follows them; only the word "help" goes on to read a
    // topic. Until one is accepted, *name stays empty, meaning the whole program.
    if (first != "help" || argc == 2) return true;
    // The topic is checked before the number of words, so "help x y" with an unknown x complains
    // of x.
    if (!known(argv[2])) {
      *err = "help takes " + join_alternatives(commands) + ": " +
             quote_text(argv[2]);
      return false;
    }
    if (argc > 3) {
      *err = "help takes one command: " + quote_text(argv[3]);
      return false;
    }
    *name = argv[2];
    return true;
  }
  if (first == "--version") {
    *asked = Asked::kVersion;
    if (argc == 2) return true;
    *err = "--version takes nothing more";
    return false;
  }
  if (!known(first)) {
    *err = "unknown command " + quote_text(first);
    return false;
  }
  *asked = Asked::kCommand;
  *name = first;
  return true;
}

namespace {

// The row of `infos` spelt `spelling`, or infos.size().
size_t find_option(const std::vector<OptionInfo>& infos,
                   const std::string& spelling) {
  for (size_t row = 0; row < infos.size(); ++row) {
    const OptionInfo& info = infos[row];
    if (spelling == info.name ||
        (info.alias != nullptr && spelling == info.alias)) {
      return row;
    }
  }
  return infos.size();
}

// One option word split: "--name=value" or "-j15" into its spelling and the
// value that came with it.
struct OptionWord {
  std::string spelling;
  std::string value;
  bool has_value = false;
};

// Splits by form alone and reports no errors: a spelling missing from the table is passed on for
// read_one_option to refuse.
OptionWord split_option_word(const std::string& word,
                             const std::vector<OptionInfo>& infos) {
  OptionWord split;
  split.spelling = word;
  if (word.rfind("--", 0) == 0) {
    // The first '=' divides the word, so a value may hold more of them: "--a=b=c" gives "--a" and
    // "b=c". "--a=" has a value, the empty one, unlike "--a".
    const size_t equals = word.find('=');
    if (equals != std::string::npos) {
      split.spelling = word.substr(0, equals);
      split.value = word.substr(equals + 1);
      split.has_value = true;
    }
    return split;
  }
  // A short option that takes a value may have it attached: "-j15".
  const size_t row = find_option(infos, word.substr(0, 2));
  // A short flag with letters attached is not split, so the whole word is looked up and, unless
  // the table has it, named in full as unknown.
  if (word.size() > 2 && row < infos.size() &&
      infos[row].kind != OptionKind::kFlag) {
    split.spelling = word.substr(0, 2);
    split.value = word.substr(2);
    split.has_value = true;
  }
  return split;
}

// Reads the option that begins at argv[*i], its value included, moving *i
// past what it takes, and hands it to apply.
bool read_one_option(
    const std::vector<OptionInfo>& infos, int argc, const char* const* argv,
    int* i,
    const std::function<bool(size_t, const OptionValue&, std::string*)>& apply,
    std::string* err) {
  OptionWord word = split_option_word(argv[*i], infos);
  // The caller handles a bare "--help" itself, so what arrives here is "--help=...".
  if (word.spelling == "--help") {
    *err = "--help takes no value";
    return false;
  }
  const size_t row = find_option(infos, word.spelling);
  if (row == infos.size()) {
    *err = "unknown option " + quote_text(word.spelling);
    return false;
  }
  const OptionInfo& info = infos[row];
  OptionValue value;
  if (info.kind == OptionKind::kFlag && word.has_value) {
    *err = word.spelling + " takes no value";
    return false;
  }
  // An optional value counts only when attached. In "--group-by x" the x is left for the next
  // round, since taking it would swallow an operand.
  if (info.kind != OptionKind::kFlag && !info.value_optional &&
      !word.has_value) {
    if (*i + 1 >= argc) {
      *err = word.spelling + " needs a value";
      return false;
    }
    // Advancing the caller's index keeps the value from being read again as a word. The next word
    // is taken even when it begins with '-', so "-j -5" hands "-5" to the value check.
    word.value = argv[++*i];
    word.has_value = true;
  }
  if (word.has_value &&
      !read_option_value(info, word.spelling, word.value, &value, err)) {
    return false;
  }
  // A flag, or an option whose optional value was left out, reaches apply with a default
  // OptionValue.
  return apply(row, value, err);
}

}  // namespace

bool read_option_words(
    const std::vector<OptionInfo>& infos, int argc, const char* const* argv,
    int first,
    const std::function<bool(size_t, const OptionValue&, std::string*)>& apply,
    std::vector<std::string>* operands, bool* help, std::string* err) {
  *help = false;
  bool options_end = false;
  for (int i = first; i < argc; ++i) {
    const std::string word = argv[i];
    // The size test makes "-" and the empty word operands, and protects the look at word[0].
    if (options_end || word.size() < 2 || word[0] != '-') {
      operands->push_back(word);
    } else if (word == "--") {
      // This first "--" is dropped; a second one is an operand like any word after it.
      options_end = true;
    } else if (word == "--help" || word == "-h") {
      *help = true;
      // Later words are not read, so a mistake after the help option goes unreported, but options
      // before it have already been applied.
      return true;
    } else if (!read_one_option(infos, argc, argv, &i, apply, err)) {
      return false;
    }
  }
  return true;
}

std::string usage_item(const OptionInfo& info) {
  std::string item = info.name;
  if (info.alias != nullptr && info.alias_shown) {
    item += std::string("|") + info.alias;
  }
  if (info.kind != OptionKind::kFlag) {
    item += info.value_optional ? std::string("[=") + info.value_name + "]"
                                : std::string(" ") + info.value_name;
  }
  return info.in_form ? item : "[" + item + "]";
}

namespace {

// Returns `head` and the items after it, a blank between two, in lines of
// at most kUsageColumns beneath the first item; one item too long for a
// line has a line of its own.
std::string wrap_usage(const std::string& head,
                       const std::vector<std::string>& items) {
  // One blank wider than the head, to match the blank before the first item: "Usage: prog stats"
  // has 17 columns, so later lines begin after 18.
  const std::string indent(head.size() + 1, ' ');
  std::string text = head;
  size_t columns = head.size();
  bool line_has_item = false;
  for (const std::string& item : items) {
    // The first item stays beside the head however long it is. After that the blank counts too: at
    // column 70 an item of 5 fits exactly in 76, and one of 6 starts a new line.
    if (line_has_item && columns + 1 + item.size() > kUsageColumns) {
      text += "\n" + indent + item;
      columns = indent.size() + item.size();
    } else {
      text += " " + item;
      columns += 1 + item.size();
    }
    line_has_item = true;
  }
  return text + "\n";
}

}  // namespace

std::string command_usage(const std::string& prefix, const std::string& program,
                          const char* name, const char* lead,
                          const std::vector<OptionInfo>& infos,
                          const char* operands) {
  std::vector<std::string> items;
  if (*lead != '\0') items.push_back(lead);
  for (const OptionInfo& info : infos) {
    // Options marked in_form are skipped here, so they show only where lead or operands spells
    // them out.
    if (!info.in_form) items.push_back(usage_item(info));
  }
  if (*operands != '\0') items.push_back(operands);
  return wrap_usage(prefix + program + " " + name, items);
}

std::string help_usage(const std::string& program,
                       const std::vector<std::string>& commands) {
  std::string topics;
  for (const std::string& command : commands) {
    // Builds "[stats|plot" with the bracket still open; it is closed below, and the whole list is
    // a single item that wrapping cannot break.
    topics += (topics.empty() ? "[" : "|") + command;
  }
  // The seven blanks are as wide as "Usage: ", which lines this up under the commands' own usage.
  return wrap_usage("       " + program + " help",
                    {topics + "]", "|", "--help", "|", "--version"});
}
