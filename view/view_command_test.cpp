#include "view_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses `args` after the program name.
bool parse(std::vector<const char*> args, ViewCommand* command,
           std::string* err) {
  args.insert(args.begin(), "scenario-view");
  return parse_view_command(static_cast<int>(args.size()), args.data(), command,
                            err);
}

TEST(ParseViewCommand, ReadsEachCommand) {
  ViewCommand c;
  std::string err;
  ASSERT_TRUE(parse({"stats", "--format", "csv", "s.json"}, &c, &err)) << err;
  EXPECT_EQ(c.action, ViewAction::kStats);
  EXPECT_EQ(c.format, ReportFormat::kCsv);
  EXPECT_EQ(c.path, "s.json");

  c = ViewCommand();
  ASSERT_TRUE(parse(
      {"plot", "--nodes", "3", "--from", "-2.5", "--until", "1e3"}, &c, &err))
      << err;
  EXPECT_EQ(c.action, ViewAction::kPlot);
  EXPECT_EQ(c.plot.nodes, 3u);
  EXPECT_TRUE(c.plot.has_from && c.plot.has_until);
  EXPECT_EQ(c.plot.from, -2.5);
  EXPECT_EQ(c.plot.until, 1000);
  EXPECT_EQ(c.path, "-");  // standard input

  c = ViewCommand();
  ASSERT_TRUE(parse({"plot", "--from", "1e-320"}, &c, &err)) << err;
  EXPECT_EQ(c.plot.from, 1e-320);  // subnormal, and finite

  for (const char* help : {"--help", "-h"}) {
    c = ViewCommand();
    ASSERT_TRUE(parse({help}, &c, &err));
    EXPECT_EQ(c.action, ViewAction::kHelp);
  }
}

TEST(ParseViewCommand, Refusals) {
  const struct {
    std::vector<const char*> args;
    const char* err;
  } rows[] = {
      {{}, "no command"},
      {{"show"}, "unknown command 'show'"},
      {{"stats", "--format", "yaml"}, "unknown format 'yaml'"},
      {{"stats", "--format"}, "unknown option or missing value: '--format'"},
      {{"stats", "--nodes", "3"}, "unknown option or missing value: '--nodes'"},
      {{"plot", "--nodes", "0"}, "--nodes takes a whole number from 1: '0'"},
      {{"plot", "--nodes", "2x"}, "--nodes takes a whole number from 1: '2x'"},
      {{"plot", "--from", "inf"}, "--from takes a finite number: 'inf'"},
      {{"plot", "--until", "1e400"}, "--until takes a finite number: '1e400'"},
      {{"plot", "--from", "1e-400"},
       "--from takes a finite number: '1e-400' underflows to 0"},
      {{"plot", "--from", "5", "--until", "5"}, "--from must be below --until"},
      {{"stats", "a", "b"}, "more than one file"},
  };
  for (const auto& row : rows) {
    ViewCommand c;
    std::string err;
    EXPECT_FALSE(parse(row.args, &c, &err)) << row.err;
    EXPECT_EQ(err, row.err);
  }
}

}  // namespace
