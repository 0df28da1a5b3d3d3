#include "view/view_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses `args` after the program name.
bool parse(std::vector<const char*> args, ViewCommand* command,
           std::string* err, std::string* topic = nullptr) {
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

  c = ViewCommand();
  ASSERT_TRUE(
      parse({"stats", "--format=json", "-H", "--summary", "a", "-", "--", "-b"},
            &c, &err))
      << err;
  EXPECT_EQ(c.report.format, ReportFormat::kJson);
  EXPECT_TRUE(c.report.with_filename && c.report.summary);
  EXPECT_EQ(c.paths, (std::vector<std::string>{"a", "-", "-b"}));

  c = ViewCommand();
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
  ASSERT_TRUE(parse({"plot", "--from", "1e-320"}, &c, &err)) << err;
  EXPECT_EQ(c.plot.from, 1e-320);  // subnormal, and finite
}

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
  EXPECT_NE(view_usage("stats").find("--summary"), std::string::npos);
  EXPECT_EQ(view_usage("plot").find("--summary"), std::string::npos);
}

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
      {{"stats", "--format", "yaml"}, "unknown format 'yaml'", "stats"},
      {{"stats", "--format=yaml"}, "unknown format 'yaml'", "stats"},
      {{"stats", "--format"},
       "unknown option or missing value: '--format'",
       "stats"},
      {{"stats", "--nodes", "3"},
       "unknown option or missing value: '--nodes'",
       "stats"},
      {{"stats", "--summary=yes"},
       "unknown option or missing value: '--summary=yes'",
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
  };
  for (const auto& row : rows) {
    ViewCommand c;
    std::string err;
    std::string topic = "unset";
    EXPECT_FALSE(parse(row.args, &c, &err, &topic)) << row.err;
    EXPECT_EQ(err, row.err);
    EXPECT_EQ(topic, row.topic) << row.err;
  }
}

}  // namespace
