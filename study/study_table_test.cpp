#include "study/study_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "study/study_groups.h"
#include "study/study_results.h"
#include "sweeper/sweep_grid.h"

namespace {

StudyCell real(double value) { return {StudyCell::kReal, "", value}; }

// The line of `text` that begins with `start`, or "".
std::string line_of(const std::string& text, const std::string& start) {
  const size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

}  // namespace

TEST(StudyTable, NumbersJsonCannotHoldAreNullAndSaidWhy) {
  StudyTable table;
  table.names = {"a", "b", "c"};
  table.rows = {{real(1.5), real(INFINITY), real(-INFINITY)},
                {real(NAN), real(0.25), real(1e300)}};
  std::vector<std::string> notes;
  EXPECT_EQ(render_study_table(table, ReportFormat::kJson, &notes),
            "[\n  {\"a\": 1.5, \"b\": null, \"c\": null},\n"
            "  {\"a\": null, \"b\": 0.25, \"c\": 1e+300}\n]\n");
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "/0/b: inf (beyond the range of a double) is written "
                       "as null",
                       "/0/c: -inf (beyond the range of a double) is written "
                       "as null",
                       "/1/a: nan (not a number) is written as null"}));
  // CSV and the table say what they hold, and need no note.
  notes.clear();
  EXPECT_EQ(render_study_table(table, ReportFormat::kCsv, &notes),
            "a,b,c\n1.5,inf,-inf\nnan,0.25,1e+300\n");
  EXPECT_EQ(render_study_table(table, ReportFormat::kTable, &notes),
            "a    b     c\n"
            "1.5   inf    -inf\n"
            "nan  0.25  1e+300\n");
  EXPECT_TRUE(notes.empty());
}

TEST(StudyTable, ParametersAsTheGeneratorGotThem) {
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  SweepGrid over;
  for (const char* setting :
       {"seed=1", "ptx=1.5e-7", "pon=2.50", "poff=1e0", "latency=.5", "prx=+2.",
        "extended=true,false", "bitrate=1 Mb/s"}) {
    ASSERT_TRUE(read_setting(setting, &over, &err)) << setting << ": " << err;
  }
  override_grid(over, &grid);
  std::vector<SweepTask> tasks;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    results[i].task = &tasks[i];
    results[i].status = "missing";
  }
  std::vector<std::string> notes;
  const StudyTable table = task_table(grid, results);
  const std::string csv = render_study_table(table, ReportFormat::kCsv, &notes);
  const std::string row =
      "extended-true.json.zst,missing,1," + std::to_string(tasks[0].seed) +
      ",25,10,4,2,true,false,1e0,2.50,+2.,1.5e-7,32,1 Mb/s,16,.5,0.4,";
  EXPECT_EQ(line_of(csv, "extended-true").rfind(row, 0), 0u) << csv;
  const std::string json =
      render_study_table(table, ReportFormat::kJson, &notes);
  for (const char* member :
       {"\"extended\": true, \"hint\": false, \"poff\": 1e0, \"pon\": 2.50, "
        "\"prx\": 2, \"ptx\": 1.5e-7, \"datasize\": 32, "
        "\"bitrate\": \"1 Mb/s\", \"hintsize\": 16, \"latency\": 0.5,",
        "\"extended\": false,"}) {
    EXPECT_NE(json.find(member), std::string::npos) << member << "\n" << json;
  }
  const std::string aligned =
      render_study_table(table, ReportFormat::kTable, &notes);
  EXPECT_NE(aligned.find(
                "  true      false   1e0  2.50  +2.  1.5e-7        32  1 Mb/s"),
            std::string::npos)
      << aligned;
  // The groups too.
  std::vector<size_t> params;
  ASSERT_TRUE(parse_group_by("", &params, &err));
  const std::string groups = render_study_table(
      group_table(grid, group_results(grid, results, params), params),
      ReportFormat::kCsv, &notes);
  EXPECT_NE(groups.find("\n25,10,4,2,true,false,1e0,2.50,+2.,1.5e-7,32,1 Mb/s,"
                        "16,.5,0.4,0,1,"),
            std::string::npos)
      << groups;
  EXPECT_TRUE(notes.empty());
}

TEST(StudyTable, EveryRealTheGridAdmitsIsAJsonNumber) {
  // Each form of a decimal real that the grid reads, and its JSON number:
  // the same digits and value, without what JSON has no room for.
  const struct {
    const char* given;
    const char* json;
  } kRows[] = {
      {"2.50", "2.50"},   {"1.5e-7", "1.5e-7"}, {"1E+5", "1E+5"},
      {"-0", "-0"},       {"+3", "3"},          {"1.", "1"},
      {".5", "0.5"},      {"-.5e3", "-0.5e3"},  {"+.25", "0.25"},
      {"007.50", "7.50"}, {"00", "0"},          {"-00.0", "-0.0"},
      {"1.e5", "1e5"},    {"0.001", "0.001"},   {"-1.e-0", "-1e-0"},
      {"000123", "123"},
  };
  for (const auto& row : kRows) {
    ParameterValue value;
    std::vector<ParameterValue> parsed;
    std::string err;
    ASSERT_TRUE(
        parse_values({"pon", ValueKind::kReal}, row.given, &parsed, &err))
        << row.given << ": " << err;
    StudyTable table;
    table.names = {"pon"};
    table.rows = {{{StudyCell::kGivenNumber, row.given, 0}}};
    std::vector<std::string> notes;
    EXPECT_EQ(render_study_table(table, ReportFormat::kJson, &notes),
              std::string("[\n  {\"pon\": ") + row.json + "}\n]\n")
        << row.given;
    EXPECT_EQ(render_study_table(table, ReportFormat::kCsv, &notes),
              std::string("pon\n") + row.given + "\n")
        << row.given;
  }
}
