#include "stats_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Figures of the fixture in tests/fixtures/view_small.json, worked out by
// hand in wake_stats_test.cpp, and a key that CSV must quote.
std::vector<StatsRow> rows() {
  return {{"on0", true, {3, 12, 0.5, 12, 3, true, 0, 6}},
          {"on1", false, {3, 11, 0.34375, 3, 2, true, 2, 6}},
          {"a,\"b\"", false, {2, 8, 0.25, 0, 0, false, 0, 0}}};
}

std::string report(const ReportOptions& options,
                   const std::vector<std::string>& files) {
  StatsReport r(options);
  for (const std::string& file : files) r.add_file(file, rows());
  return r.finish();
}

TEST(StatsReport, Table) {
  EXPECT_EQ(report({ReportFormat::kTable, false, false}, {"s.json"}),
            "node   sender  wakeups  awake  duty_cycle  shared_with_sender  "
            "meetings  first_meeting  longest_wait\n"
            "on0    *             3     12      0.5000                  12  "
            "       3              0             6\n"
            "on1                  3     11      0.3438                   3  "
            "       2              2             6\n"
            "a,\"b\"                2      8      0.2500                   0  "
            "       0              -             -\n"
            "total                8     31      0.3646                  15  "
            "       5              -             -\n");
}

TEST(StatsReport, TableAlignsWideAndCombiningCharactersByColumns) {
  // "S, combining cedilla, u" takes two columns and "wide character, x"
  // three, so they are padded like keys of two and three letters.
  StatsReport r({ReportFormat::kTable, false, false});
  r.add_file("s.json",
             {{"S\xcc\xa7u", true, {1, 4, 0.5, 4, 1, true, 0, 0}},
              {"\xe6\x97\xa5x", false, {1, 4, 0.5, 0, 0, false, 0, 0}}});
  EXPECT_EQ(r.finish(),
            "node   sender  wakeups  awake  duty_cycle  shared_with_sender  "
            "meetings  first_meeting  longest_wait\n"
            "S\xcc\xa7u     *             1      4      0.5000             "
            "      4         1              0             0\n"
            "\xe6\x97\xa5x                  1      4      0.5000          "
            "         0         0              -             -\n"
            "total                2      8      0.5000                   4  "
            "       1              -             -\n");
}

TEST(StatsReport, CsvCarriesFullPrecisionAndNoTotal) {
  EXPECT_EQ(report({ReportFormat::kCsv, false, false}, {"s.json"}),
            "node,sender,wakeups,awake,duty_cycle,shared_with_sender,meetings,"
            "first_meeting,longest_wait\n"
            "on0,true,3,12,0.5,12,3,0,6\n"
            "on1,false,3,11,0.34375,3,2,2,6\n"
            "\"a,\"\"b\"\"\",false,2,8,0.25,0,0,,\n");
}

TEST(StatsReport, SummaryOfTwoFiles) {
  // Of on1 and a,"b": one meets the sender, first at 2, waiting 6 at most.
  EXPECT_EQ(report({ReportFormat::kCsv, false, true}, {"a.json", "b,c"}),
            "file,nodes,wakeups,awake,mean_duty_cycle,shared_with_sender,"
            "meetings,nodes_met,worst_first_meeting,worst_longest_wait\n"
            "a.json,3,8,31,0.3645833333333333,15,5,1,2,6\n"
            "\"b,c\",3,8,31,0.3645833333333333,15,5,1,2,6\n");
}

TEST(StatsReport, JsonHasOneShapeForAnyNumberOfFiles) {
  const std::vector<StatsRow> one = {
      {"on0", true, {3, 12, 0.5, 12, 3, true, 0, 6}},
      {"on2", false, {2, 8, 0.4210526315789474, 0, 0, false, 0, 0}}};
  StatsReport r({ReportFormat::kJson, false, false});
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
                    "awake": 12.0,
                    "duty_cycle": 0.5,
                    "shared_with_sender": 12.0,
                    "meetings": 3,
                    "first_meeting": 0.0,
                    "longest_wait": 6.0
                },
                {
                    "node": "on2",
                    "sender": false,
                    "wakeups": 2,
                    "awake": 8.0,
                    "duty_cycle": 0.4210526315789474,
                    "shared_with_sender": 0.0,
                    "meetings": 0,
                    "first_meeting": null,
                    "longest_wait": null
                }
            ],
            "total": {
                "nodes": 2,
                "wakeups": 5,
                "awake": 20.0,
                "mean_duty_cycle": 0.4605263157894737,
                "shared_with_sender": 12.0,
                "meetings": 3,
                "nodes_met": 0,
                "worst_first_meeting": null,
                "worst_longest_wait": null
            }
        }
    ]
}
)");
  EXPECT_EQ(StatsReport({ReportFormat::kJson, false, true}).finish(),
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
    std::string text;
  } rows[] = {
      {ReportFormat::kTable,
       "file       node        sender  wakeups  awake  duty_cycle  "
       "shared_with_sender  meetings  first_meeting  longest_wait\n"
       "\\xFF.json  n\\x00l\\x0A  *             1      4      0.5000    "
       "               4         1              0             0\n"
       "\\xFF.json  total                     1      4      0.5000         "
       "          4         1              -             -\n"},
      {ReportFormat::kCsv,
       "file,node,sender,wakeups,awake,duty_cycle,shared_with_sender,meetings,"
       "first_meeting,longest_wait\n"
       "\\xFF.json,n\\x00l\\x0A,true,1,4,0.5,4,1,0,0\n"},
  };
  for (const auto& row : rows) {
    StatsReport r({row.format, true, false});
    r.add_file(file, awkward);
    EXPECT_EQ(r.finish(), row.text);
  }
  StatsReport json({ReportFormat::kJson, true, false});
  json.add_file(file, awkward);
  const std::string text = json.finish();
  EXPECT_NE(text.find("\"file\": \"\\\\xFF.json\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"node\": \"n\\u0000l\\n\""), std::string::npos) << text;
}

TEST(ShortestReal, ReadsBackTheSameDouble) {
  const struct {
    double value;
    const char* text;
  } rows[] = {{12, "12"},
              {0.4, "0.4"},
              {0.40001336060563086, "0.40001336060563086"},
              {1.0 / 3, "0.3333333333333333"},
              {1e21, "1e+21"},
              {397630, "397630"},
              {1e16, "10000000000000000"},
              {1.5e-7, "1.5e-07"},
              {0.00002, "0.00002"},
              {-0.0, "-0"},
              {5e-324, "5e-324"}};
  for (const auto& row : rows) {
    EXPECT_EQ(shortest_real(row.value), row.text) << row.text;
  }
}

}  // namespace
