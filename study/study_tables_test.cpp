/*
 * Builds small studies in memory and checks the text, notes and errors that make_summary() and
 * make_receivers() return for them. fill_folder() plans a real grid but invents the results, so
 * expected cells can be worked out by hand. Ungrouped CSV goes through the chunked writer, while
 * grouped tables and JSON are joined whole, and the tests choose format and grouping to reach both
 * paths. whole_csv() rebuilds the table without chunks as a yardstick for the chunked text.
 */
#include "study/study_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "generator/scenario_parameters.h"
#include "run/grid_file.h"
#include "run/sweep_plan.h"
#include "study/study_receivers.h"
#include "study/study_table.h"

namespace {

// A folder `name` of the example grid with `settings` over it, every task
// done with one receiver "r", met at 1 and awake for `awake`.
void fill_folder(const std::string& name,
                 const std::vector<const char*>& settings, double awake,
                 StudyFolder* folder) {
  folder->name = name;
  std::string err;
  // A failed ASSERT returns from this helper alone: the test is marked failed but carries on with
  // a folder only partly filled.
  ASSERT_TRUE(
      read_grid_text(example_grid_text(), "example", &folder->grid, &err));
  SweepGrid over;
  for (const char* setting : settings) {
    ASSERT_TRUE(read_setting(setting, &over, &err)) << setting;
  }
  override_grid(over, &folder->grid);
  // A fixed limit, so that the plan is not given one read from the machine running the test.
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(folder->grid, plenty, &folder->tasks, &err)) << err;
  for (const SweepTask& task : folder->tasks) {
    TaskResult result;
    // The result points into folder->tasks, so the tasks must be planned before this loop and the
    // vector not reallocated while the results are in use.
    result.task = &task;
    result.status = "ok";
    result.span = 30;
    result.receivers = 1;
    // The meeting at 1 lies within the span of 30, so it counts as an event and not as censored.
    result.first_meetings = {1};
    result.receiver_rows = {{"r", true, 1, 2, 3, 1, 0.5, awake}};
    folder->results.push_back(result);
  }
}

// Returns the folders' tables made by `part` as one, rendered whole: after a
// column "study" of the folder's name, the provenance's columns last.
std::string whole_csv(const std::vector<StudyFolder>& folders,
                      const StudyProvenance& provenance,
                      StudyTable (*part)(const StudyFolder&)) {
  StudyTable table;
  std::vector<size_t> row_source;
  for (size_t f = 0; f < folders.size(); ++f) {
    const StudyTable one = part(folders[f]);
    // The head comes from the first folder alone, so `part` must give the same columns for every
    // folder.
    if (f == 0) {
      table.names = {"study"};
      table.names.insert(table.names.end(), one.names.begin(), one.names.end());
    }
    for (const std::vector<StudyCell>& row : one.rows) {
      table.rows.push_back({{StudyCell::kText, folders[f].name, 0}});
      table.rows.back().insert(table.rows.back().end(), row.begin(), row.end());
      // One entry per row, in row order: add_provenance_columns() finds a row's folder by it.
      row_source.push_back(f);
    }
  }
  add_provenance_columns(provenance, row_source, &table);
  std::vector<std::string> notes;
  return render_study_table(table, ReportFormat::kCsv, &notes);
}

}  // namespace

// A summary counts one per task towards a chunk, so 5000 tasks split into 4096 and 904. A
// receivers' task counts its one row plus one, so the same tasks split into 2048, 2048 and 904.
// The second folder begins a chunk of its own, which must add rows but no second head.
TEST(StudyTables, RowsWrittenAChunkAtATimeAreTheWholeTable) {
  // More tasks than a chunk's rows, in the first of two folders.
  std::vector<StudyFolder> folders(2);
  fill_folder("many", {"seed=1..5000", "wakeupfor=1"}, 4, &folders[0]);
  // Three seeds by two values of wakeupfor: six tasks.
  fill_folder("few", {"seed=1..3", "wakeupfor=1,2"}, 5, &folders[1]);
  const StudyProvenance provenance = study_provenance(
      0, {{"many", "crc32:00000001"}, {"few", "crc32:00000002"}});
  StudyRequest command;
  command.format = ReportFormat::kCsv;
  std::string text, err;
  std::vector<std::string> notes;
  ASSERT_TRUE(make_summary(command, folders, provenance, &text, &notes, &err))
      << err;
  // Compared whole, not printed: some 5000 lines.
  EXPECT_TRUE(text == whole_csv(folders, provenance, [](const StudyFolder& f) {
                return task_table(f.grid, f.results);
              }));
  // `text` still holds the summary here; the first chunk's head is assigned over it, not appended.
  ASSERT_TRUE(make_receivers(command, folders, provenance, &text, &notes, &err))
      << err;
  // wakeupfor varies in one of the folders: a column of all the receivers'.
  const std::string receivers =
      whole_csv(folders, provenance, [](const StudyFolder& f) {
        return receiver_table(f.grid, f.results, {param::kWakeupFor});
      });
  EXPECT_TRUE(text == receivers);
  EXPECT_EQ(text.find("study,file,grid_seed,seed,wakeupfor,receiver,"), 0u)
      << text.substr(0, 200);
  EXPECT_TRUE(notes.empty());
}

// A parameter gets a column if it has several values within a folder, or if its single value is
// written differently from the first folder's. Here "10" against "4" brings in wakeupevery, though
// neither grid varies it.
TEST(StudyTables, ReceiversShowWhatDiffersBetweenTheFolders) {
  // Each folder's grid has one value of wakeupevery, 10 in one and 4 in
  // the other; n_nodes is 5 in both, and wakeupfor varies in neither.
  std::vector<StudyFolder> folders(2);
  fill_folder("ten", {"seed=1", "wakeupevery=10", "wakeupfor=1", "n_nodes=5"},
              4, &folders[0]);
  fill_folder("four", {"seed=1", "wakeupevery=4", "wakeupfor=1", "n_nodes=5"},
              5, &folders[1]);
  const StudyProvenance provenance = study_provenance(
      0, {{"ten", "crc32:00000001"}, {"four", "crc32:00000002"}});
  // CSV is written in chunks and JSON whole, so the choice of parameters is checked on both paths.
  for (const ReportFormat format : {ReportFormat::kCsv, ReportFormat::kJson}) {
    StudyRequest command;
    command.format = format;
    command.columns = "study,wakeupevery,receiver,awake";
    std::string text, err;
    std::vector<std::string> notes;
    ASSERT_TRUE(
        make_receivers(command, folders, provenance, &text, &notes, &err))
        << err;
    if (format == ReportFormat::kCsv) {
      EXPECT_EQ(text,
                "study,wakeupevery,receiver,awake\nten,10,r,4\nfour,4,r,5\n");
    } else {
      EXPECT_NE(text.find("\"wakeupevery\": 10, \"receiver\""),
                std::string::npos)
          << text;
    }
    // What is the same in both stays out.
    command.columns = "n_nodes";
    // n_nodes was never made a column, so selecting it fails as an unknown name would.
    EXPECT_FALSE(
        make_receivers(command, folders, provenance, &text, &notes, &err));
  }
}

TEST(StudyTables, OneFoldersTableHasNoStudyColumn) {
  std::vector<StudyFolder> folders(1);
  fill_folder("one", {"seed=1,2", "wakeupfor=1,2"}, 4, &folders[0]);
  const StudyProvenance provenance =
      study_provenance(0, {{"one", "crc32:00000001"}});
  StudyRequest command;
  command.format = ReportFormat::kCsv;
  // Grouping takes the whole-table path even for CSV. Two seeds for each wakeupfor give two rows
  // of 2 documents.
  command.grouped = true;
  command.group_by = "wakeupfor";
  command.columns = "wakeupfor,documents,grid_crc32";
  std::string text, err;
  std::vector<std::string> notes;
  ASSERT_TRUE(make_summary(command, folders, provenance, &text, &notes, &err))
      << err;
  EXPECT_EQ(text,
            "wakeupfor,documents,grid_crc32\n1,2,crc32:00000001\n"
            "2,2,crc32:00000001\n");
  // An empty list selects nothing and leaves all the columns in their own order.
  command.columns = "";
  ASSERT_TRUE(make_summary(command, folders, provenance, &text, &notes, &err))
      << err;
  EXPECT_EQ(text.find("wakeupfor,duty_cycle,documents,"), 0u)
      << text.substr(0, 80);
}

// JSON has no infinity, so the cell becomes null and a note says where. The renderer's pointer
// counts from the array of rows; "/rows" is put before it because the array sits inside an object.
TEST(StudyTables, JsonHoldsTheProvenanceAndPointsIntoTheRows) {
  std::vector<StudyFolder> folders(1);
  fill_folder("one", {"seed=1", "wakeupfor=1"}, INFINITY, &folders[0]);
  const StudyProvenance provenance =
      study_provenance(0, {{"one", "crc32:00000001"}});
  StudyRequest command;
  command.format = ReportFormat::kJson;
  command.columns = "receiver,awake";
  std::string text, err;
  std::vector<std::string> notes;
  ASSERT_TRUE(make_receivers(command, folders, provenance, &text, &notes, &err))
      << err;
  EXPECT_EQ(text, "{\"metadata\": " + provenance_json(provenance) +
                      ",\n\"rows\": [\n  {\"receiver\": \"r\", \"awake\": "
                      "null}\n]}\n");
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "/rows/0/awake: inf (beyond the range of a double) is "
                       "written as null"}));
}

// The --by-time and grouping rows fail before a table is made, the column rows only once one
// exists to select from. "seed,size" shows that the error names just the unknown column.
TEST(StudyTables, RefusesWhatTheTablesCannotBe) {
  std::vector<StudyFolder> folders(1);
  fill_folder("one", {"seed=1", "wakeupfor=1"}, 4, &folders[0]);
  const StudyProvenance provenance =
      study_provenance(0, {{"one", "crc32:00000001"}});
  const struct {
    const char* tag;
    bool grouped;
    const char* group_by;
    bool by_time;
    const char* columns;
    ReportFormat format;
    const char* err;
  } kRows[] = {
      {"--by-time alone", false, "", true, "", ReportFormat::kTable,
       "--by-time needs --group-by"},
      {"an unknown grouping", true, "wake", false, "", ReportFormat::kTable,
       "--group-by: no parameter is called 'wake'"},
      {"an unknown column, chunked", false, "", false, "seed,size",
       ReportFormat::kCsv, "--columns: not a column of this table: 'size'"},
      {"an unknown column, whole", true, "", false, "size", ReportFormat::kJson,
       "--columns: not a column of this table: 'size'"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    StudyRequest command;
    command.grouped = row.grouped;
    command.group_by = row.group_by;
    if (row.by_time) command.by_times = {10};
    command.columns = row.columns;
    command.format = row.format;
    std::string text, err;
    std::vector<std::string> notes;
    EXPECT_FALSE(
        make_summary(command, folders, provenance, &text, &notes, &err));
    // Only the beginning is compared, so a message may go on after it.
    EXPECT_EQ(err.substr(0, std::string(row.err).size()), row.err) << err;
  }
}

TEST(StudyTables, TimesToSharesNotReachedAreEmptyAndSaidWhy) {
  // Every receiver met at 1 of one in each document: half of them at most
  // are discovered, so time_to_90pct is empty in each of the two groups.
  std::vector<StudyFolder> folders(1);
  fill_folder("one", {"seed=1..3", "wakeupfor=1,2"}, 4, &folders[0]);
  // Each group now has 3 documents of 2 receivers: 3 of 6 met at 1, the other 3 censored at 30.
  // Survival falls to 0.5 at time 1 and stays there, so 50% is reached at 1 and 90% never.
  for (TaskResult& result : folders[0].results) {
    result.receivers = 2;
    result.undiscovered = 1;
  }
  const StudyProvenance provenance =
      study_provenance(0, {{"one", "crc32:00000001"}});
  StudyRequest command;
  command.grouped = true;
  command.group_by = "wakeupfor";
  command.quantiles = {0.5, 0.9};
  command.by_times = {0.5, 2};
  // The documents of a group are all alike, so resampling whole documents gives 1 each time and
  // both bounds are 1.
  command.intervals = IntervalKind::kBoot;
  command.columns =
      "time_to_50pct,time_to_90pct,discovered_by_0.5,discovered_by_2,"
      "time_to_50pct_boot_low95,time_to_50pct_boot_high95";
  command.format = ReportFormat::kCsv;
  // A nonzero count is used as given, instead of the number of processors.
  command.jobs = 2;
  std::string text, err;
  std::vector<std::string> notes;
  ASSERT_TRUE(make_summary(command, folders, provenance, &text, &notes, &err))
      << err;
  EXPECT_EQ(text,
            "time_to_50pct,time_to_90pct,discovered_by_0.5,discovered_by_2,"
            "time_to_50pct_boot_low95,time_to_50pct_boot_high95\n"
            "1,,0,0.5,1,1\n1,,0,0.5,1,1\n");
  // One note per share, counting the empty cells of both groups; the 50% column has none and so no
  // note.
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "time_to_90pct is empty for 2 groups: the Kaplan-Meier "
                       "estimate does not reach that share discovered within "
                       "the span (too few met by its end)"}));
}
