/*
 * Checks the command-line parser and the usage text through their public functions alone. Accepted
 * lines are compared field by field with the record they fill, and refused ones by their exact
 * error line and by the command whose usage should follow. The cases go through parse(), which
 * supplies the program name, and each starts from a new ViewCommand, since the parser leaves alone
 * the fields that a line does not mention. Usage and error wording is pinned to the letter, so
 * changing an option table means changing the expected strings here.
 */
#include "view/view_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses `args` after the program name.
bool parse(std::vector<const char*> args, ViewCommand* command,
           std::string* err, std::string* topic = nullptr) {
  // The parser starts at argv[1], so a program name has to fill argv[0]; an empty list thus
  // becomes argc 1, the "no command" case. The vector is a copy, and the caller's rows stay as
  // they are.
  args.insert(args.begin(), "scenario-view");
  std::string ignored;
  return parse_view_command(static_cast<int>(args.size()), args.data(), command,
                            err, topic != nullptr ? topic : &ignored);
}

TEST(ParseViewCommand, ReadsEachCommand) {
  ViewCommand c;
  std::string err;
  ASSERT_TRUE(parse({"stats", "--format", "csv", "s.json"}, &c, &err)) << err;
  EXPECT_EQ(c.action, ViewAction::kStats);
  EXPECT_EQ(c.report.format, ReportFormat::kCsv);
  EXPECT_EQ(c.paths, (std::vector<std::string>{"s.json"}));

  // Without the reset, the format and path of the line before would remain and could hide an
  // option that was not stored.
  c = ViewCommand();
  // A lone "-" is an operand, standard input, and not an option. After "--" everything is an
  // operand, so "-b" is a file name and "--" itself is dropped.
  ASSERT_TRUE(
      parse({"stats", "--format=json", "-H", "--summary", "a", "-", "--", "-b"},
            &c, &err))
      << err;
  EXPECT_EQ(c.report.format, ReportFormat::kJson);
  EXPECT_TRUE(c.report.with_filename && c.report.summary);
  EXPECT_EQ(c.paths, (std::vector<std::string>{"a", "-", "-b"}));

  c = ViewCommand();
  // The three values cover a separate word, a negative number after '=' and an exponent: 1e3 is
  // read as 1000. No file is given, so the default path must survive.
  ASSERT_TRUE(parse({"plot", "--nodes", "3", "--from=-2.5", "--until", "1e3"},
                    &c, &err))
      << err;
  EXPECT_EQ(c.action, ViewAction::kPlot);
  EXPECT_EQ(c.plot.nodes, 3u);
  EXPECT_TRUE(c.plot.has_from && c.plot.has_until);
  EXPECT_EQ(c.plot.from, -2.5);
  EXPECT_EQ(c.plot.until, 1000);
  EXPECT_EQ(c.paths, (std::vector<std::string>{"-"}));  // standard input

  c = ViewCommand();
  // 1e-320 lies below the smallest normal double, about 2.2e-308, yet is not 0. Some conversions
  // report a range error for such values, so the reader must not refuse on that alone; 1e-400,
  // which does become 0, is among the refusals.
  ASSERT_TRUE(parse({"plot", "--from", "1e-320"}, &c, &err)) << err;
  EXPECT_EQ(c.plot.from, 1e-320);  // subnormal, and finite

  c = ViewCommand();
  // A key may hold a space, as "on 7" does. The second --nodes replaces the list instead of adding
  // to it, so one key is left and the node count drops from 2 to 1.
  ASSERT_TRUE(parse({"plot", "--nodes=on1,on 7", "--nodes", "on3", "--", "-"},
                    &c, &err))
      << err;
  EXPECT_EQ(c.plot.keys, (std::vector<std::string>{"on3"}));  // the later
  EXPECT_EQ(c.plot.nodes, 1u);
  EXPECT_EQ(c.paths, (std::vector<std::string>{"-"}));

  c = ViewCommand();
  // 25000000 is the highest count accepted; one more is refused below. The "--" lets a file be
  // called "--x".
  ASSERT_TRUE(parse({"html", "--span=7.5", "--min-overlap", "1e-320",
                     "--max-wakeups", "25000000", "--", "--x"},
                    &c, &err))
      << err;
  EXPECT_EQ(c.action, ViewAction::kHtml);
  EXPECT_TRUE(c.report.figures.has_span);
  EXPECT_EQ(c.report.figures.span, 7.5);
  EXPECT_EQ(c.report.figures.min_overlap, 1e-320);
  EXPECT_EQ(c.plot.min_overlap, 1e-320);  // the page's marks take it too
  EXPECT_EQ(c.max_wakeups, 25000000u);
  EXPECT_EQ(c.paths, (std::vector<std::string>{"--x"}));
}

// The flags of stats, and -j in each of its forms.
TEST(ParseViewCommand, StatsFlagsAndJobs) {
  // The value may be attached, the next word or after '='. Both spellings write one field, so in
  // --jobs 1 -j2 the later 2 wins; 1024 is the top of the range, and 1 the default.
  const struct {
    std::vector<const char*> args;
    size_t jobs;
  } rows[] = {
      {{"stats", "-j15"}, 15},
      {{"stats", "-j", "15"}, 15},
      {{"stats", "--jobs=1024"}, 1024},
      {{"stats", "--jobs", "1", "-j2"}, 2},
      {{"stats"}, 1},
  };
  for (const auto& row : rows) {
    ViewCommand c;
    std::string err;
    ASSERT_TRUE(parse(row.args, &c, &err)) << row.args.back() << ": " << err;
    EXPECT_EQ(c.jobs, row.jobs) << row.args.back();
  }
  ViewCommand c;
  std::string err;
  ASSERT_TRUE(parse({"stats", "--with-filename", "--no-header", "--keep-going",
                     "--summary", "--format", "table"},
                    &c, &err))
      << err;
  EXPECT_TRUE(c.report.with_filename && c.report.summary && c.keep_going);
  // The one flag here that clears its field: the header is on unless it is refused.
  EXPECT_FALSE(c.report.header);
  EXPECT_EQ(c.report.format, ReportFormat::kTable);
}

// Help can be asked for alone, as a command with or without a topic, or after a command and its
// options, which then becomes the topic. With --version the topic stays empty.
TEST(ParseViewCommand, HelpAndVersion) {
  const struct {
    std::vector<const char*> args;
    ViewAction action;
    const char* topic;
  } rows[] = {
      {{"--help"}, ViewAction::kHelp, ""},
      {{"-h"}, ViewAction::kHelp, ""},
      {{"help"}, ViewAction::kHelp, ""},
      {{"help", "plot"}, ViewAction::kHelp, "plot"},
      {{"stats", "--format", "csv", "--help"}, ViewAction::kHelp, "stats"},
      {{"plot", "-h"}, ViewAction::kHelp, "plot"},
      {{"--version"}, ViewAction::kVersion, ""},
  };
  for (const auto& row : rows) {
    ViewCommand c;
    std::string err;
    ASSERT_TRUE(parse(row.args, &c, &err)) << row.args[0] << ": " << err;
    EXPECT_EQ(c.action, row.action) << row.args[0];
    EXPECT_EQ(c.help_topic, row.topic) << row.args[0];
  }
  // --summary belongs to stats alone, so finding it in the usage of plot would mean that the
  // option tables are mixed up.
  EXPECT_NE(view_usage("stats").find("--summary"), std::string::npos);
  EXPECT_EQ(view_usage("plot").find("--summary"), std::string::npos);
}

// The whole text is compared, line breaks included. Continuation lines are indented to the first
// option: 27 columns for stats, which is 7 for "Usage: ", 14 for "scenario-view " and 6 for "stats
// ". An unknown or empty name gives the usage of the whole program.
TEST(ParseViewCommand, Usage) {
  EXPECT_EQ(
      view_usage(""),
      "Usage: scenario-view stats [--format table|csv|json] [--summary]\n"
      "                           [-H|--with-filename] [--no-header]\n"
      "                           [--min-overlap T] [--span T] [--keep-going]\n"
      "                           [-j N] [FILE...]\n"
      "       scenario-view plot [--nodes N|KEYS] [--from T] [--until T]\n"
      "                          [--min-overlap T] [FILE]\n"
      "       scenario-view html [--min-overlap T] [--span T] [--max-wakeups "
      "N]\n"
      "                          [FILE] > page.html\n"
      "       scenario-view help [stats|plot|html] | --help | --version\n"
      "FILE is a scenario document, plain, gzip or zstd; '-' or none reads\n"
      "standard input. Options take their value as the next word or after\n"
      "'=' (--format=csv).\n");
  // html has no --format, so its closing example must be an option of its own.
  EXPECT_EQ(view_usage("html"),
            "Usage: scenario-view html [--min-overlap T] [--span T] "
            "[--max-wakeups N]\n"
            "                          [FILE] > page.html\n"
            "FILE is a scenario document, plain, gzip or zstd; '-' or none "
            "reads\n"
            "standard input. Options take their value as the next word or "
            "after\n"
            "'=' (--min-overlap=2).\n");
}

// Limits are tried just outside the range, such as 0 and 1025 for -j, and the error names the
// option as it was typed, -j or --jobs. In plot -- a --from the last word is a file, hence two
// files. The 20-digit node count exceeds 64 bits and must be refused, not wrapped. The topic is
// empty as long as no command of the table has been recognised, which includes help show and
// --version x.
TEST(ParseViewCommand, Refusals) {
  const struct {
    std::vector<const char*> args;
    const char* err;
    const char* topic;  // whose usage follows
  } rows[] = {
      {{}, "no command", ""},
      {{"show"}, "unknown command 'show'", ""},
      {{"help", "show"}, "help takes stats, plot or html: 'show'", ""},
      {{"help", "plot", "extra"}, "help takes one command: 'extra'", ""},
      {{"--version", "x"}, "--version takes nothing more", ""},
      {{"stats", "--format", "yaml"},
       "--format takes table, csv or json: 'yaml'",
       "stats"},
      {{"stats", "--format=yaml"},
       "--format takes table, csv or json: 'yaml'",
       "stats"},
      {{"stats", "--format"}, "--format needs a value", "stats"},
      {{"stats", "--nodes", "3"}, "unknown option '--nodes'", "stats"},
      {{"stats", "--summary=yes"}, "--summary takes no value", "stats"},
      {{"stats", "-Hx"}, "unknown option '-Hx'", "stats"},
      {{"stats", "-j", "0"},
       "-j takes a whole number from 1 to 1024: '0'",
       "stats"},
      {{"stats", "--jobs=1025"},
       "--jobs takes a whole number from 1 to 1024: '1025'",
       "stats"},
      {{"stats", "-j+4"},
       "-j takes a whole number from 1 to 1024: '+4'",
       "stats"},
      {{"stats", "-j"}, "-j needs a value", "stats"},
      {{"plot", "-j", "2"}, "unknown option '-j'", "plot"},
      {{"stats", "--span", "0"},
       "--span takes a finite number above 0: '0'",
       "stats"},
      {{"stats", "--min-overlap", "1e-400"},
       "--min-overlap takes a finite number from 0: '1e-400' underflows to 0",
       "stats"},
      {{"plot", "--nodes", "0"},
       "--nodes takes a whole number from 1: '0'",
       "plot"},
      {{"html", "a.json", "b.json"}, "html takes one file", "html"},
      {{"html", "--min-overlap=-1"},
       "--min-overlap takes a finite number from 0: '-1'",
       "html"},
      {{"html", "--nodes", "3"}, "unknown option '--nodes'", "html"},
      {{"html", "--max-wakeups=0"},
       "--max-wakeups takes a whole number from 1 to 25000000: '0'",
       "html"},
      {{"html", "--max-wakeups", "25000001"},
       "--max-wakeups takes a whole number from 1 to 25000000: '25000001'",
       "html"},
      {{"html", "--span"}, "--span needs a value", "html"},
      {{"plot", "--nodes=on1,"},
       "--nodes takes a count or node keys joined by commas: 'on1,'",
       "plot"},
      {{"plot", "--from", "inf"},
       "--from takes a finite number: 'inf'",
       "plot"},
      {{"plot", "--until", "1e400"},
       "--until takes a finite number: '1e400'",
       "plot"},
      {{"plot", "--from", "1e-400"},
       "--from takes a finite number: '1e-400' underflows to 0",
       "plot"},
      {{"plot", "--from", "5", "--until", "5"},
       "--from must be below --until",
       "plot"},
      {{"plot", "a", "b"}, "plot takes one file", "plot"},
      {{"plot", "--", "a", "--from"}, "plot takes one file", "plot"},
      {{"plot", "--nodes", "99999999999999999999"},
       "--nodes takes a whole number from 1: '99999999999999999999'",
       "plot"},
  };
  for (const auto& row : rows) {
    ViewCommand c;
    std::string err;
    // Starting from a word that no row expects proves that the parser writes the topic itself,
    // even when it is empty.
    std::string topic = "unset";
    EXPECT_FALSE(parse(row.args, &c, &err, &topic)) << row.err;
    EXPECT_EQ(err, row.err);
    EXPECT_EQ(topic, row.topic) << row.err;
  }
}

}  // namespace
