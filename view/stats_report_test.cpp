#include "view/stats_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/test_kit.h"
#include "view/node_collection.h"

namespace {

// Figures of the fixture in tests/fixtures/view_small.json, worked out by
// hand in wake_stats_test.cpp, and a key that CSV must quote.
// The sender's own discovery figures are left out of every format. on1 has
// power figures: over the span [0, 32], 11 awake at 2 and 21 asleep at 0.5
// are 32.5; until its first meeting at 2 it was asleep: 1.
std::vector<StatsRow> rows() {
  return {{"on0", true, {3, 12, 0.5, 12, 3, true, 0, 6, 12, 0, 24, 24}},
          {"on1",
           false,
           {3, 11, 0.34375, 3, 2, true, 2, 6, 11, 0, 32, 11},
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
            "meetings  first_meeting  longest_wait  longest_wait_open  span  "
            "energy  mean_power  energy_to_first_meeting\n"
            "on0    *             3     12      0.5000                   -     "
            "    -              -             -                  -    32       "
            "-           -                        -\n"
            "on1                  3     11      0.3438                   3     "
            "    2              2             6                 21    32    "
            "32.5     1.01562                        1\n"
            "a,\"b\"                2      8      0.2500                   0   "
            "      0              -             -                 32    32     "
            "  -           -                        -\n"
            "total                8     31      0.3646                   3     "
            "    2              -             -                  -    32       "
            "-           -                        -\n");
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
            "meetings  first_meeting  longest_wait  longest_wait_open  span  "
            "energy  mean_power  energy_to_first_meeting\n"
            "S\xCC\xA7u     *             1      4      0.5000                 "
            "  -         -              -             -                  -     "
            "0       -           -                        -\n"
            "\xE6\x97\xA5x                  1      4      0.5000               "
            "    0         0              -             -                  0   "
            "  0       -           -                        -\n"
            "total                2      8      0.5000                   0     "
            "    0              -             -                  -     0       "
            "-           -                        -\n");
}

TEST(StatsReport, CsvCarriesFullPrecisionAndNoTotal) {
  EXPECT_EQ(report(options(ReportFormat::kCsv, false, false), {"s.json"}),
            "node,sender,wakeups,awake,duty_cycle,shared_with_sender,meetings,"
            "first_meeting,longest_wait,longest_wait_open,span,energy,mean_"
            "power,energy_to_first_meeting\n"
            "on0,true,3,12,0.5,,,,,,32,,,\n"
            "on1,false,3,11,0.34375,3,2,2,6,21,32,32.5,1.015625,1\n"
            "\"a,\"\"b\"\"\",false,2,8,0.25,0,0,,,32,32,,,\n");
}

TEST(StatsReport, SummaryOfTwoFiles) {
  // Of on1 and a,"b": one meets the sender, first at 2, waiting 6 at most.
  EXPECT_EQ(report(options(ReportFormat::kCsv, false, true), {"a.json", "b,c"}),
            "file,nodes,receivers,wakeups,awake,mean_duty_cycle,shared_with_"
            "sender,meetings,receivers_met,first_meeting_mean,first_meeting_"
            "median,first_meeting_p95,first_meeting_max,longest_wait_mean,"
            "longest_wait_median,longest_wait_p95,longest_wait_max,span,mean_"
            "energy,mean_power,mean_energy_to_first_meeting,receivers_powered,"
            "mean_energy_to_discovery\n"
            "a.json,3,2,8,31,0.3645833333333333,3,2,1,2,2,2,2,6,6,6,6,32,32.5,"
            "1.015625,1,1,1\n"
            "\"b,c\",3,2,8,31,0.3645833333333333,3,2,1,2,2,2,2,6,6,6,6,32,32.5,"
            "1.015625,1,1,1\n");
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
                    "longest_wait_open": null,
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
                    "longest_wait_open": 0,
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
                "mean_energy_to_first_meeting": null,
                "receivers_powered": 0,
                "mean_energy_to_discovery": null
            }
        }
    ]
}
)");
  EXPECT_EQ(StatsReport(options(ReportFormat::kJson, false, true)).finish(),
            "{\n    \"files\": []\n}\n");
}

// The report of a document as the command makes it: its rows collected from
// the text, in the format and shape of `options`.
std::string report_of_document(const std::string& text,
                               const ReportOptions& options) {
  const DocumentStream in(text);
  std::vector<StatsRow> rows;
  NodeKeys keys;
  std::string err;
  EXPECT_TRUE(collect_stats(in.get(), &rows, &keys, &err)) << err;
  StatsReport r(options);
  r.add_file("f", std::move(rows), std::move(keys));
  return r.finish();
}

// Figures that their definitions leave without a value. In "before 0", at
// power_on 2 and power_off 0.5 over the span [0, 10]: the sender s is awake
// in [-4,2) [6,10), 6 of the span (energy 14); a, in [-3,1), first meets it
// at -3, before 0, so it has no energy to its first meeting and the mean
// over b alone is b's: asleep in [0, 1) until its first meeting, 0.5; its
// energy to discovery is 0, and the mean of both (0 + 0.5) / 2. b, in
// [1,3) [7,9), shares [1,2) and [7,9) and waits 1 and 5. A document with no
// node has no mean duty cycle; its sums are 0.
TEST(StatsReport, FiguresWithoutAValue) {
  const std::string before_zero = R"({"nodes": {
      "s": {"is_sender": true, "wake_ts": [-4, 6], "wake_duration": [6, 4],
            "power_on": 2, "power_off": 0.5},
      "a": {"is_sender": false, "wake_ts": [-3], "wake_duration": [4],
            "power_on": 2, "power_off": 0.5},
      "b": {"is_sender": false, "wake_ts": [1, 7], "wake_duration": [2, 2],
            "power_on": 2, "power_off": 0.5}}})";
  const std::string no_node = R"({"nodes": {}})";
  const struct {
    const char* name;
    const std::string& document;
    ReportOptions options;
    const char* expected;
  } rows[] = {
      {"before 0, rows", before_zero, options(ReportFormat::kCsv, false, false),
       "node,sender,wakeups,awake,duty_cycle,shared_with_sender,meetings,first_"
       "meeting,longest_wait,longest_wait_open,span,energy,mean_power,energy_"
       "to_first_meeting\n"
       "s,true,2,10,0.6,,,,,,10,14,1.4,\n"
       "a,false,1,4,1,4,1,-3,0,9,10,6.5,0.65,\n"
       "b,false,2,4,0.4444444444444444,3,2,1,5,5,10,11,1.1,0.5\n"},
      {"before 0, summary", before_zero,
       options(ReportFormat::kCsv, false, true),
       "file,nodes,receivers,wakeups,awake,mean_duty_cycle,shared_with_sender,"
       "meetings,receivers_met,first_meeting_mean,first_meeting_median,first_"
       "meeting_p95,first_meeting_max,longest_wait_mean,longest_wait_median,"
       "longest_wait_p95,longest_wait_max,span,mean_energy,mean_power,mean_"
       "energy_to_first_meeting,receivers_powered,mean_energy_to_discovery\n"
       "f,3,2,5,18,0.6814814814814815,7,3,2,-1,-3,1,1,2.5,0,5,5,10,8.75,0.875,"
       "0.5,2,0.25\n"},
      {"no node, table", no_node, options(ReportFormat::kTable, false, false),
       "node   sender  wakeups  awake  duty_cycle  shared_with_sender  "
       "meetings  first_meeting  longest_wait  longest_wait_open  span  energy "
       " mean_power  energy_to_first_meeting\n"
       "total                0      0           -                   0         "
       "0              -             -                  -     0       -        "
       "   -                        -\n"},
      {"no node, summary", no_node, options(ReportFormat::kCsv, false, true),
       "file,nodes,receivers,wakeups,awake,mean_duty_cycle,shared_with_sender,"
       "meetings,receivers_met,first_meeting_mean,first_meeting_median,first_"
       "meeting_p95,first_meeting_max,longest_wait_mean,longest_wait_median,"
       "longest_wait_p95,longest_wait_max,span,mean_energy,mean_power,mean_"
       "energy_to_first_meeting,receivers_powered,mean_energy_to_discovery\n"
       "f,0,0,0,0,,0,0,0,,,,,,,,,0,,,,0,\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(report_of_document(row.document, row.options), row.expected)
        << row.name;
  }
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

// A file rendered to text as it is prepared reads as one kept as rows until
// the end, in every format and shape, among files of both kinds whose cells
// widen the table's columns in turn (a later file's wider key, a key of
// control bytes, a name that is not UTF-8), prepared by their own reports.
TEST(StatsReport, RenderedFilesReadAsFilesKeptAsRows) {
  const std::string control("n\0l\n", 4);
  std::vector<StatsRow> wide = rows();
  wide.push_back({"a much wider key", false, {2, 8, 0.25, 0, 0}});
  wide.push_back({control, false, {1, 1, 1, 0, 0}});
  const struct {
    std::string name;
    std::vector<StatsRow> rows;
  } files[] = {{"s.json", rows()}, {"\xff.json", wide}, {"t.json", {}}};
  const struct {
    const char* name;
    ReportFormat format;
  } formats[] = {{"table", ReportFormat::kTable},
                 {"csv", ReportFormat::kCsv},
                 {"json", ReportFormat::kJson}};
  for (const auto& [name, format] : formats) {
    for (const bool summary : {false, true}) {
      ReportOptions each = options(format, true, summary);
      std::string texts[3];
      const size_t rendered[3] = {0, 3, SIZE_MAX};  // rows at most
      for (size_t r = 0; r < 3; ++r) {
        each.rendered_rows = rendered[r];
        StatsReport report(each);
        const StatsReport preparer(each);
        for (const auto& file : files) {
          report.add(preparer.prepare(file.name, file.rows));
        }
        texts[r] = report.finish();
      }
      const std::string row =
          std::string(name) + (summary ? " summary" : " rows");
      EXPECT_EQ(texts[1], texts[0]) << row;
      EXPECT_EQ(texts[2], texts[0]) << row;
      EXPECT_EQ(texts[0].find('\0'), std::string::npos) << row;
    }
  }
}

}  // namespace
