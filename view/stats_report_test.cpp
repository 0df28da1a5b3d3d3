#include "view/stats_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Figures of the fixture in tests/fixtures/view_small.json, worked out by
// hand in wake_stats_test.cpp, and a key that CSV must quote.
// The sender's own discovery figures are left out of every format. on1 has
// power figures: over the span [0, 32], 11 awake at 2 and 21 asleep at 0.5
// are 32.5; until its first meeting at 2 it was asleep: 1.
std::vector<StatsRow> rows() {
  return {{"on0", true, {3, 12, 0.5, 12, 3, true, 0, 6, 12, 0, 24}},
          {"on1",
           false,
           {3, 11, 0.34375, 3, 2, true, 2, 6, 11, 0, 32},
           true,
           2,
           0.5},
          {"a,\"b\"", false, {2, 8, 0.25, 0, 0, false, 0, 0, 8, 0, 32}}};
}

// Options of a format, with or without the file column and the summary.
ReportOptions options(ReportFormat format, bool with_filename, bool summary) {
  ReportOptions o;
  o.format = format;
  o.with_filename = with_filename;
  o.summary = summary;
  return o;
}

std::string report(const ReportOptions& options,
                   const std::vector<std::string>& files) {
  StatsReport r(options);
  for (const std::string& file : files) r.add_file(file, rows());
  return r.finish();
}

TEST(StatsReport, Table) {
  EXPECT_EQ(report(options(ReportFormat::kTable, false, false), {"s.json"}),
            "node   sender  wakeups  awake  duty_cycle  shared_with_sender  "
            "meetings  first_meeting  longest_wait  span  energy  mean_power  "
            "energy_to_first_meeting\n"
            "on0    *             3     12      0.5000                   -     "
            "    -              -             -    32       -           -      "
            "                  -\n"
            "on1                  3     11      0.3438                   3     "
            "    2              2             6    32    32.5     1.01562      "
            "                  1\n"
            "a,\"b\"                2      8      0.2500                   0   "
            "      0              -             -    32       -           -    "
            "                    -\n"
            "total                8     31      0.3646                   3     "
            "    2              -             -    32       -           -      "
            "                  -\n");
}

TEST(StatsReport, TableAlignsWideAndCombiningCharactersByColumns) {
  // "S, combining cedilla, u" takes two columns and "wide character, x"
  // three, so they are padded like keys of two and three letters.
  StatsReport r(options(ReportFormat::kTable, false, false));
  r.add_file("s.json",
             {{"S\xcc\xa7u", true, {1, 4, 0.5, 4, 1, true, 0, 0}},
              {"\xe6\x97\xa5x", false, {1, 4, 0.5, 0, 0, false, 0, 0}}});
  EXPECT_EQ(r.finish(),
            "node   sender  wakeups  awake  duty_cycle  shared_with_sender  "
            "meetings  first_meeting  longest_wait  span  energy  mean_power  "
            "energy_to_first_meeting\n"
            "S\xCC\xA7u     *             1      4      0.5000                 "
            "  -         -              -             -     0       -          "
            " -                        -\n"
            "\xE6\x97\xA5x                  1      4      0.5000               "
            "    0         0              -             -     0       -        "
            "   -                        -\n"
            "total                2      8      0.5000                   0     "
            "    0              -             -     0       -           -      "
            "                  -\n");
}

TEST(StatsReport, CsvCarriesFullPrecisionAndNoTotal) {
  EXPECT_EQ(
      report(options(ReportFormat::kCsv, false, false), {"s.json"}),
      "node,sender,wakeups,awake,duty_cycle,shared_with_sender,meetings,first_"
      "meeting,longest_wait,span,energy,mean_power,energy_to_first_meeting\n"
      "on0,true,3,12,0.5,,,,,32,,,\n"
      "on1,false,3,11,0.34375,3,2,2,6,32,32.5,1.015625,1\n"
      "\"a,\"\"b\"\"\",false,2,8,0.25,0,0,,,32,,,\n");
}

TEST(StatsReport, SummaryOfTwoFiles) {
  // Of on1 and a,"b": one meets the sender, first at 2, waiting 6 at most.
  EXPECT_EQ(report(options(ReportFormat::kCsv, false, true), {"a.json", "b,c"}),
            "file,nodes,receivers,wakeups,awake,mean_duty_cycle,shared_with_"
            "sender,meetings,receivers_met,first_meeting_mean,first_meeting_"
            "median,first_meeting_p95,first_meeting_max,longest_wait_mean,"
            "longest_wait_median,longest_wait_p95,longest_wait_max,span,mean_"
            "energy,mean_power,mean_energy_to_first_meeting\n"
            "a.json,3,2,8,31,0.3645833333333333,3,2,1,2,2,2,2,6,6,6,6,32,32.5,"
            "1.015625,1\n"
            "\"b,c\",3,2,8,31,0.3645833333333333,3,2,1,2,2,2,2,6,6,6,6,32,32.5,"
            "1.015625,1\n");
}

TEST(StatsReport, JsonHasOneShapeForAnyNumberOfFiles) {
  const std::vector<StatsRow> one = {
      {"on0", true, {3, 12, 0.5, 12, 3, true, 0, 6}},
      {"on2", false, {2, 8, 0.4210526315789474, 0, 0, false, 0, 0}}};
  StatsReport r(options(ReportFormat::kJson, false, false));
  r.add_file("s.json", one);
  EXPECT_EQ(r.finish(), R"({
    "files": [
        {
            "file": "s.json",
            "nodes": [
                {
                    "node": "on0",
                    "sender": true,
                    "wakeups": 3,
                    "awake": 12,
                    "duty_cycle": 0.5,
                    "shared_with_sender": null,
                    "meetings": null,
                    "first_meeting": null,
                    "longest_wait": null,
                    "span": 0,
                    "energy": null,
                    "mean_power": null,
                    "energy_to_first_meeting": null
                },
                {
                    "node": "on2",
                    "sender": false,
                    "wakeups": 2,
                    "awake": 8,
                    "duty_cycle": 0.4210526315789474,
                    "shared_with_sender": 0,
                    "meetings": 0,
                    "first_meeting": null,
                    "longest_wait": null,
                    "span": 0,
                    "energy": null,
                    "mean_power": null,
                    "energy_to_first_meeting": null
                }
            ],
            "total": {
                "nodes": 2,
                "receivers": 1,
                "wakeups": 5,
                "awake": 20,
                "mean_duty_cycle": 0.4605263157894737,
                "shared_with_sender": 0,
                "meetings": 0,
                "receivers_met": 0,
                "first_meeting_mean": null,
                "first_meeting_median": null,
                "first_meeting_p95": null,
                "first_meeting_max": null,
                "longest_wait_mean": null,
                "longest_wait_median": null,
                "longest_wait_p95": null,
                "longest_wait_max": null,
                "span": 0,
                "mean_energy": null,
                "mean_power": null,
                "mean_energy_to_first_meeting": null
            }
        }
    ]
}
)");
  EXPECT_EQ(StatsReport(options(ReportFormat::kJson, false, true)).finish(),
            "{\n    \"files\": []\n}\n");
}

// Keys with control bytes and file names that are not UTF-8: every format
// is valid UTF-8 without a NUL byte, CSV one line a row.
TEST(StatsReport, AwkwardTextInEveryFormat) {
  const std::string key("n\0l\n", 4);
  const std::vector<StatsRow> awkward = {
      {key, true, {1, 4, 0.5, 4, 1, true, 0, 0}}};
  const std::string file = "\xff.json";
  const struct {
    ReportFormat format;
    const char* line;  // how the row begins
  } rows[] = {
      {ReportFormat::kTable,
       "\\xFF.json  n\\x00l\\x0A  *             1      4"},
      {ReportFormat::kCsv, "\\xFF.json,n\\x00l\\x0A,true,1,4,0.5,"},
  };
  for (const auto& row : rows) {
    StatsReport r(options(row.format, true, false));
    r.add_file(file, awkward);
    const std::string text = r.finish();
    EXPECT_EQ(text.substr(text.find('\n') + 1, std::strlen(row.line)),
              row.line);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              row.format == ReportFormat::kTable ? 3 : 2);
  }
  StatsReport json(options(ReportFormat::kJson, true, false));
  json.add_file(file, awkward);
  const std::string text = json.finish();
  EXPECT_NE(text.find("\"file\": \"\\\\xFF.json\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"node\": \"n\\u0000l\\n\""), std::string::npos) << text;
}

}  // namespace
