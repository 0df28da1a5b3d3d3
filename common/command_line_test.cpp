/*
 * Feeds word lists to the command-line reader and compares what it reports with tables of expected
 * results. The tests go from the inside out: the words after a command, the first word alone, then
 * both together, and last the usage text built from the same option descriptions. A small command,
 * kGo, stands in the middle: its setters write into a Record, which shows which options were read,
 * in what order and with what values. Results passed in by pointer often start at a wrong value,
 * so that a reader which leaves them alone fails.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the options of the test's command set, in the order they came.
struct Record {
  // An entry is the option's letter, a colon and the value's text, with "(none)" added when no
  // value was given: `--jobs 15` leaves "j:15", a bare `--group-by` leaves "g:(none)".
  std::vector<std::string> seen;
  // Filled by kGo's last function alone, so it stays empty when that function is not reached.
  std::vector<std::string> operands;
};

// A setter that notes the option and its value.
template <char letter>
bool note(const OptionValue& value, Record* record, std::string*) {
  // The letter belongs to the option and not to the spelling typed, so `-j` and `--jobs` leave the
  // same entry.
  record->seen.push_back(std::string(1, letter) + ":" + value.text +
                         (value.given ? "" : "(none)"));
  // This setter accepts whatever it is handed, so a refusal of a bad value in these tests comes
  // from the reader's own checks.
  return true;
}

// The options differ in how they take a value: none, a count from 1 to 1024, a time from zero, a
// list whose value may be left out, and a path. The function after the options is the finishing
// step, which gets the operands once the words are read.
const Command<Record> kGo = {
    "go",
    "",
    "[FILE...]",
    {
        {flag_option("-H", "").also("--with", true), note<'H'>},
        {count_option("-j", "N", 1, 1024, "").also("--jobs", false), note<'j'>},
        {time_option("--min-overlap", TimeFloor::kFromZero, ""), note<'m'>},
        {list_option("--group-by", "PARAMS", "parameters", "").optional(),
         note<'g'>},
        {valued_option("--out", OptionKind::kPath, "DIR", ""), note<'o'>},
        {flag_option("--veto", ""),
         [](const OptionValue&, Record*, std::string* err) {
           *err = "vetoed";
           // A setter can refuse too; its message is expected to reach the caller unchanged, as
           // the "--veto" row of Refusals checks.
           return false;
         }},
    },
    [](std::vector<std::string>* operands, Record* record, std::string* err) {
      // Copied before the count is checked, so the record shows the operands even when four of
      // them are refused.
      record->operands = *operands;
      if (operands->size() > 3) {
        *err = "go takes three files";
        return false;
      }
      return true;
    }};

// Takes the words after the command's name and puts the program and command in front, since
// read_command is given a whole argv. `args` is a copy, so the rows stay as written.
bool read_go(std::vector<const char*> args, Record* record, bool* help,
             std::string* err) {
  args.insert(args.begin(), {"prog", "go"});
  return read_command(kGo, static_cast<int>(args.size()), args.data(), record,
                      help, err);
}

// Each form of an option and its value, and the words that are operands.
TEST(CommandLineTables, ReadsOptionsAndOperands) {
  using Words = std::vector<std::string>;
  const struct {
    std::vector<const char*> args;
    Words seen;
    Words operands;
  } rows[] = {
      {{"-j15"}, {"j:15"}, {}},
      {{"-j", "15"}, {"j:15"}, {}},
      {{"--jobs=15"}, {"j:15"}, {}},
      {{"--jobs", "15"}, {"j:15"}, {}},
      {{"-j2", "-j3"}, {"j:2", "j:3"}, {}},  // the later one wins
      {{"-H", "--with"}, {"H:(none)", "H:(none)"}, {}},
      {{"--min-overlap=1e-320"}, {"m:1e-320"}, {}},
      {{"--min-overlap", "-0"}, {"m:-0"}, {}},  // a value may begin with '-'
      {{"--group-by"}, {"g:(none)"}, {}},
      {{"--group-by=a,b"}, {"g:a,b"}, {}},
      {{"--group-by", "a,b"}, {"g:(none)"}, {"a,b"}},  // a value only by '='
      {{"--out=a=b"}, {"o:a=b"}, {}},                  // the first '=' splits
      {{"a", "-j2", "b"}, {"j:2"}, {"a", "b"}},
      {{"-", "", "x"}, {}, {"-", "", "x"}},
      {{"--", "-j", "--help", "--"}, {}, {"-j", "--help", "--"}},
      {{"--out", "--", "-j1"}, {"o:--", "j:1"}, {}},  // a value ends nothing
  };
  for (const auto& row : rows) {
    Record record;
    // Starts true, so that the check below also proves that an ordinary reading clears it.
    bool help = true;
    std::string err;
    // A refused row ends the test, as its record would be incomplete.
    ASSERT_TRUE(read_go(row.args, &record, &help, &err))
        << row.args[0] << ": " << err;
    EXPECT_FALSE(help) << row.args[0];
    EXPECT_EQ(record.seen, row.seen) << row.args[0];
    EXPECT_EQ(record.operands, row.operands) << row.args[0];
  }
}

TEST(CommandLineTables, HelpStopsTheReading) {
  // The words after the help option must not matter: `--bogus` would be refused if it were read,
  // and four operands would be refused by kGo's finishing step.
  const std::vector<std::vector<const char*>> rows = {
      {"--help"},
      {"-h"},
      {"-j", "1", "--help", "--bogus"},
      {"a", "b", "c", "d", "-h"},  // finish is not asked
  };
  for (const auto& args : rows) {
    Record record;
    bool help = false;
    std::string err;
    ASSERT_TRUE(read_go(args, &record, &help, &err)) << args[0] << ": " << err;
    EXPECT_TRUE(help) << args[0];
    // Operands are stored by the finishing step alone, so an empty list shows that it was not
    // called, even for the row with four of them.
    EXPECT_TRUE(record.operands.empty()) << args[0];
  }
}

TEST(CommandLineTables, Refusals) {
  // An unknown long option is named without its value, up to the '='. A short option's value is
  // all that follows its letter, so `-j=15` offers "=15", which is no number. A word after an
  // option that needs a value is that value, even "--". The last row holds control bytes, which
  // the message must spell out as \x1B and \x07 and not send to the terminal.
  const struct {
    std::vector<const char*> args;
    const char* err;
  } rows[] = {
      {{"--frmat"}, "unknown option '--frmat'"},
      {{"--frmat=csv"}, "unknown option '--frmat'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-Hj2"}, "unknown option '-Hj2'"},  // no bundled flags
      {{"--jobs15"}, "unknown option '--jobs15'"},
      {{"--with=yes"}, "--with takes no value"},
      {{"--with="}, "--with takes no value"},
      {{"--help=stats"}, "--help takes no value"},
      {{"-j"}, "-j needs a value"},
      {{"a", "--jobs"}, "--jobs needs a value"},
      {{"-j=15"}, "-j takes a whole number from 1 to 1024: '=15'"},
      {{"-j", "--", "x"}, "-j takes a whole number from 1 to 1024: '--'"},
      {{"-j", "0"}, "-j takes a whole number from 1 to 1024: '0'"},
      {{"--min-overlap", "-1"},
       "--min-overlap takes a finite number from 0: '-1'"},
      {{"--group-by="}, "--group-by takes parameters joined by commas: ''"},
      {{"--out="}, "--out takes a non-empty path: ''"},
      {{"--veto"}, "vetoed"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},  // in order
      {{"-j", "0", "--bogus"}, "-j takes a whole number from 1 to 1024: '0'"},
      {{"a", "b", "c", "d"}, "go takes three files"},
      {{"--\x1b]0;x\x07"}, "unknown option '--\\x1B]0;x\\x07'"},
  };
  for (const auto& row : rows) {
    Record record;
    bool help = false;
    std::string err;
    EXPECT_FALSE(read_go(row.args, &record, &help, &err)) << row.err;
    EXPECT_EQ(err, row.err);
  }
}

TEST(CommandLineTables, FirstWord) {
  const std::vector<std::string> commands = {"go", "stop"};
  // "gone" begins with "go" but must not match it. `help stop` puts the topic in `name`, while
  // `--help go` leaves `name` empty and does not object to the second word.
  const struct {
    std::vector<const char*> args;
    Asked asked;
    const char* name;
    const char* err;  // "" when it is read
  } rows[] = {
      {{"go", "-x"}, Asked::kCommand, "go", ""},
      {{"help"}, Asked::kHelp, "", ""},
      {{"--help"}, Asked::kHelp, "", ""},
      {{"-h"}, Asked::kHelp, "", ""},
      {{"help", "stop"}, Asked::kHelp, "stop", ""},
      {{"--help", "go"}, Asked::kHelp, "", ""},
      {{"--version"}, Asked::kVersion, "", ""},
      {{}, Asked::kHelp, "", "no command"},
      {{"gone"}, Asked::kHelp, "", "unknown command 'gone'"},
      {{"-j"}, Asked::kHelp, "", "unknown command '-j'"},
      {{""}, Asked::kHelp, "", "unknown command ''"},
      {{"help", "gone"}, Asked::kHelp, "", "help takes go or stop: 'gone'"},
      {{"help", "go", "x"}, Asked::kHelp, "", "help takes one command: 'x'"},
      {{"--version", "x"}, Asked::kVersion, "", "--version takes nothing more"},
  };
  for (const auto& row : rows) {
    // The row is const, so the program's name goes into a copy. The row with no words becomes an
    // argc of 1, which must give "no command".
    std::vector<const char*> args = row.args;
    args.insert(args.begin(), "prog");
    Asked asked = Asked::kHelp;
    // No row expects "unset", so a name that should be empty has to be cleared by the call.
    std::string name = "unset", err;
    const bool ok = read_first_word(static_cast<int>(args.size()), args.data(),
                                    commands, &asked, &name, &err);
    const std::string tag = row.args.empty() ? "(none)" : row.args[0];
    // The `err` column serves twice: an empty one means that the call must succeed, any other text
    // that it must fail with just that message.
    EXPECT_EQ(ok, *row.err == '\0') << tag;
    EXPECT_EQ(err, row.err) << tag;
    // What was asked and the name count only after a success; in refused rows those two columns
    // are not compared.
    if (!ok) continue;
    EXPECT_EQ(asked, row.asked) << tag;
    EXPECT_EQ(name, row.name) << tag;
  }
}

// The first word and the command's words together, and whose usage
// follows a refusal.
TEST(CommandLineTables, WholeLine) {
  const std::vector<Command<Record>> commands = {kGo};
  const struct {
    std::vector<const char*> args;
    Asked asked;
    const char* name;
    const char* err;    // "" when it is read
    // A refusal inside a command points to that command's usage; an unknown command has none of
    // its own, so its topic is empty.
    const char* topic;  // whose usage follows
  } rows[] = {
      {{"go", "a"}, Asked::kCommand, "go", "", ""},
      {{"go", "-j2", "--help"}, Asked::kHelp, "go", "", ""},
      {{"help", "go"}, Asked::kHelp, "go", "", ""},
      {{"go", "--bogus"},
       Asked::kCommand,
       "go",
       "unknown option '--bogus'",
       "go"},
      {{"go", "a", "b", "c", "d"},
       Asked::kCommand,
       "go",
       "go takes three files",
       "go"},
      {{"gone"}, Asked::kCommand, "", "unknown command 'gone'", ""},
  };
  for (const auto& row : rows) {
    std::vector<const char*> args = row.args;
    args.insert(args.begin(), "prog");
    Record record;
    // No row expects kVersion or a topic of "unset", so both must be written by the call.
    Asked asked = Asked::kVersion;
    std::string name, err, topic = "unset";
    const bool ok =
        read_command_line(commands, static_cast<int>(args.size()), args.data(),
                          &record, &asked, &name, &err, &topic);
    // Rows are told apart by their last word, since most begin with "go".
    EXPECT_EQ(ok, *row.err == '\0') << row.args.back();
    EXPECT_EQ(err, row.err) << row.args.back();
    // A success must clear the topic too, whatever the row holds.
    EXPECT_EQ(topic, ok ? "" : row.topic) << row.args.back();
    if (!ok) continue;
    EXPECT_EQ(asked, row.asked) << row.args.back();
    EXPECT_EQ(name, row.name) << row.args.back();
  }
}

TEST(CommandLineTables, UsageItems) {
  // Brackets mark what may be left out. The flag given to also() decides whether the second
  // spelling is shown: true gives "-H|--with-filename", false leaves `--jobs` out. An optional
  // value has brackets of its own, and shown_in_form() drops the outer ones.
  const struct {
    OptionInfo info;
    const char* item;
  } rows[] = {
      {flag_option("--summary", ""), "[--summary]"},
      {flag_option("-H", "").also("--with-filename", true),
       "[-H|--with-filename]"},
      {count_option("-j", "N", 1, 9, "").also("--jobs", false), "[-j N]"},
      {valued_option("--format", OptionKind::kChoice, "table|csv", ""),
       "[--format table|csv]"},
      {list_option("--group-by", "PARAMS", "", "").optional(),
       "[--group-by[=PARAMS]]"},
      {valued_option("--x", OptionKind::kWord, "PARAM", "").shown_in_form(),
       "--x PARAM"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(usage_item(row.info), row.item) << row.item;
  }
}

TEST(CommandLineTables, UsageWrapsBeneathTheFirstItem) {
  // 26 columns of head, then items: a line ends before one that would pass
  // column 76.
  const std::vector<OptionInfo> infos = {
      valued_option("--format", OptionKind::kChoice, "table|csv|json", ""),
      flag_option("--summary", ""),
      flag_option("-H", "").also("--with-filename", true),
      flag_option("--no-header", ""),
      time_option("--min-overlap", TimeFloor::kFromZero, ""),
      time_option("--span", TimeFloor::kAboveZero, ""),
      flag_option("--keep-going", ""),
      count_option("-j", "N", 1, 1024, ""),
      flag_option("--an-option-of-more-than-seventy-six-columns-which-has-a-"
                  "line-of-its-own",
                  ""),
  };
  // The third line shows the limit: the indent of 27 and "[--min-overlap T]" make 44 columns,
  // "[--span T]" brings them to 55 and "[--keep-going]" to 70. A space and "[-j N]" would make 77,
  // one past 76, so that item moves down. An item too wide for a line is kept whole.
  EXPECT_EQ(
      command_usage("Usage: ", "scenario-view", "stats", "", infos,
                    "[FILE...]"),
      "Usage: scenario-view stats [--format table|csv|json] [--summary]\n"
      "                           [-H|--with-filename] [--no-header]\n"
      "                           [--min-overlap T] [--span T] [--keep-going]\n"
      "                           [-j N]\n"
      "                           [--an-option-of-more-than-seventy-six-"
      "columns-which-has-a-line-of-its-own]\n"
      "                           [FILE...]\n");
  // `--x` already stands in the form "(--x A | --cdf B)", so it must not be listed again as an
  // item. With no operands, nothing follows the last item, not even a space.
  EXPECT_EQ(
      command_usage(
          "       ", "p", "plot", "(--x A | --cdf B)",
          {valued_option("--x", OptionKind::kWord, "A", "").shown_in_form(),
           flag_option("--log", "")},
          ""),
      "       p plot (--x A | --cdf B) [--log]\n");
  // The same limit holds here: the first line reaches column 73 with its last bar, and "
  // --version" would take it to 83.
  EXPECT_EQ(help_usage("scenario-sweep",
                       {"run", "init", "slurm", "merge", "summary", "plot"}),
            "       scenario-sweep help [run|init|slurm|merge|summary|plot] | "
            "--help |\n"
            "                           --version\n");
}

}  // namespace
