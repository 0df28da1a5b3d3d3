/*
 * Exercises the loading and merging of a sweep folder's records. Each folder test plans a small
 * grid, writes manifest, journal, figure or document files by hand into a temporary folder, and
 * then checks both what the loaders return and what a merge leaves on disk. Loading comes before
 * merging, because a merge that succeeds rewrites the manifest and figures and removes the
 * journals it read. The last test checks only the wording of a count.
 */
#include "run/sweep_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "run/sweep_folder.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// The 7 and the checksum text are fixed values, not worked out from any file. The merges here pass
// false for `checksums`, so an ok row holds by its file's size alone.
ManifestRow ok(uint64_t bytes) {
  return {"ok", bytes, 7, "crc32:00000001", ""};
}
// A merge looks for a file only for ok rows, so a failed row needs none.
ManifestRow failed(const char* why) {
  return {"failed", 0, 0, "crc32:00000001", why};
}

}  // namespace

TEST(SweepRecords, JournalsInNameOrderReplaceTheManifestsRows) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..4"}, &grid, &tasks);
  TempFolder temp;
  const std::string& dir = temp.path;
  const std::string journals = dir + "/" + kJournalFolder;
  ::mkdir(journals.c_str(), 0777);
  // Manifest and journals share one format, so this makes the text of either; each pair is a place
  // in `tasks` and the row to write for it.
  auto rows = [&](std::vector<std::pair<size_t, ManifestRow>> records) {
    std::string text = manifest_header();
    for (const auto& r : records)
      text += manifest_row(grid, tasks[r.first], r.second);
    return text;
  };
  put_file(dir + "/" + kManifestFile,
           rows({{0, failed("one")}, {1, ok(5)}, {2, ok(3)}}));
  // Task 0 goes from failed "one" to failed "two" to ok with 4 bytes. Read in the other order, the
  // journals would leave it failed.
  put_file(journals + "/2-of-2.csv", rows({{0, ok(4)}}));
  put_file(journals + "/1-of-2.csv", rows({{0, failed("two")}, {3, ok(2)}}));
  // Neither this file nor the hidden one starts with a manifest header, so reading either as a
  // journal would make the load fail.
  put_file(journals + "/notes.txt", "not a journal");
  put_file(journals + "/.0-of-2.csv", "nor this, hidden\n");
  // The files: task 0's as recorded last, task 1's gone, task 2's of
  // another size, task 3's as recorded.
  put_file(dir + "/" + tasks[0].file, "four");
  // Four bytes where the row says 3, so the merge drops the row.
  put_file(dir + "/" + tasks[2].file, "four");
  put_file(dir + "/" + tasks[3].file, "tw");

  TaskRecords records;
  std::vector<std::string> read;
  std::string err;
  ASSERT_TRUE(load_records(dir, &records, &read, &err)) << err;
  EXPECT_EQ(read, (std::vector<std::string>{journals + "/1-of-2.csv",
                                            journals + "/2-of-2.csv"}));
  EXPECT_EQ(records[tasks[0].file].status, "ok");
  EXPECT_EQ(records[tasks[0].file].bytes, 4u);
  EXPECT_EQ(records[tasks[3].file].bytes, 2u);

  // Merged: the rows of ok files gone or of another size are missing.
  std::vector<ManifestRow> merged;
  std::vector<std::string> notes;
  ASSERT_TRUE(merge_records(dir, grid, tasks, false, &merged, &notes, &err))
      << err;
  ASSERT_EQ(merged.size(), tasks.size());
  EXPECT_EQ(merged[0].bytes, 4u);
  // A dropped row comes back with an empty status, while the manifest written lists its task as
  // missing.
  EXPECT_EQ(merged[1].status, "");
  EXPECT_EQ(merged[2].status, "");
  EXPECT_EQ(merged[3].bytes, 2u);
  TaskRecords expected = {{tasks[0].file, ok(4)}, {tasks[3].file, ok(2)}};
  EXPECT_EQ(read_file(dir + "/" + kManifestFile),
            manifest_text(grid, tasks, expected));
  // The journals read are gone; what else is there stays.
  EXPECT_FALSE(exists(journals + "/1-of-2.csv"));
  EXPECT_FALSE(exists(journals + "/2-of-2.csv"));
  // The merge's rmdir removes only an empty folder, so this file also keeps the journal folder in
  // place.
  EXPECT_TRUE(exists(journals + "/notes.txt"));
}

TEST(SweepRecords, AJournalThatIsNotAManifestIsRefused) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1"}, &grid, &tasks);
  TempFolder temp;
  const std::string journals = temp.path + "/" + kJournalFolder;
  ::mkdir(journals.c_str(), 0777);
  put_file(journals + "/1-of-1.csv", "file,status\n");
  TaskRecords records;
  std::vector<std::string> read;
  std::string err;
  EXPECT_FALSE(load_records(temp.path, &records, &read, &err));
  EXPECT_EQ(err, journals +
                     "/1-of-1.csv:1: not a sweep manifest: its header "
                     "differs");
  std::vector<ManifestRow> rows;
  std::vector<std::string> notes;
  // The merge fails while loading, before it opens any file to write or removes a journal.
  EXPECT_FALSE(
      merge_records(temp.path, grid, tasks, false, &rows, &notes, &err));
  EXPECT_TRUE(exists(journals + "/1-of-1.csv"));  // kept for a look
  EXPECT_FALSE(exists(temp.path + "/" + kManifestFile));
}

// One bit flipped in figures.rec, at the second record's length, checksum
// or payload: that record is left out and said, the others read; its task
// lacks figures, and a merge names it and, where documents stand in, keeps
// its row; where none are kept, the task is missing.
TEST(SweepRecords, ADamagedFigureRecordIsLeftOutAndItsTaskNamed) {
  const struct {
    const char* row;
    size_t at;  // in the second record, the byte whose low bit is flipped
    bool documents;
  } kCases[] = {
      {"length", 0, true},
      {"checksum", 5, true},
      {"payload", 30, true},
      {"length, no documents", 0, false},
      {"payload, no documents", 30, false},
  };
  for (const auto& c : kCases) {
    SweepGrid grid;
    std::vector<SweepTask> tasks;
    plan_grid({"seed=1..3"}, &grid, &tasks);
    grid.keep_documents = c.documents;
    TempFolder temp;
    const std::string& dir = temp.path;
    std::string manifest = manifest_header();
    std::vector<std::string> record(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
      encode_figure_record(tasks[i].index, task_parameters(grid, tasks[i]),
                           TaskResult(), &record[i]);
      // The 4 is the size of "four", so with documents kept every row holds by its file.
      manifest += manifest_row(grid, tasks[i], ok(4));
      put_file(dir + "/" + tasks[i].file, "four");
    }
    put_file(dir + "/" + kManifestFile, manifest);
    const std::string path = dir + "/" + kFigureRecordsFile;
    const std::string header = figure_records_header(kRecordedMinOverlap);
    std::string text = header + record[0] + record[1] + record[2];
    // The offset in the whole file, header included, which is also what the damage line must name.
    const size_t second = header.size() + record[0].size();
    text[second + c.at] = static_cast<char>(text[second + c.at] ^ 1);
    put_file(path, text);

    FolderFigures figures;
    TaskRecords records;
    std::vector<std::string> journals;
    std::string err;
    ASSERT_TRUE(load_figures(dir, kRecordedMinOverlap, &figures, &err))
        << c.row << ": " << err;
    ASSERT_TRUE(load_records(dir, &records, &journals, &err)) << c.row;
    // Just one line is expected even when the length is hit: reading must find the third record
    // again.
    EXPECT_EQ(figures.damaged,
              std::vector<std::string>{damaged_record_line(path, second)})
        << c.row;
    for (size_t i = 0; i < tasks.size(); ++i) {
      EXPECT_EQ(has_figures(grid, tasks[i], figures), i != 1)
          << c.row << ": task " << i;
      // All three rows say ok, so only the missing figures set task 1 apart.
      EXPECT_EQ(lacks_figures(grid, tasks[i], records, figures), i == 1)
          << c.row << ": task " << i;
    }
    EXPECT_FALSE(task_done(dir, grid, tasks[1], records, figures) &&
                 !c.documents)
        << c.row;

    std::vector<ManifestRow> rows;
    std::vector<std::string> notes;
    ASSERT_TRUE(merge_records(dir, grid, tasks, false, &rows, &notes, &err))
        << c.row << ": " << err;
    // The merge puts damage lines ahead of the lines about lacking tasks, so the order matters
    // here.
    std::vector<std::string> said = {damaged_record_line(path, second)};
    if (c.documents) {
      said.push_back(lacking_figures_line(
          grid, tasks[1],
          "its figures are its document's until scenario-sweep run records "
          "them again"));
    }
    EXPECT_EQ(notes, said) << c.row;
    // With documents the file's size upholds the row; without them only figures can, and task 1
    // has none left.
    EXPECT_EQ(rows[1].status, c.documents ? "ok" : "") << c.row;
    // The merge copies the bytes of the surviving records unchanged, so the new file is the old
    // one less its second record.
    EXPECT_EQ(read_file(path) == header + record[0] + record[2], true) << c.row;
  }
}

TEST(SweepRecords, TasksPastTheTenthLackingARecordAreCounted) {
  EXPECT_EQ(more_lacking_line(kMostLackingNamed, "made again"), "");
  // With 11 tasks, 10 are named and 11 - 10 = 1 is counted; at exactly 10 there is no line.
  EXPECT_EQ(more_lacking_line(kMostLackingNamed + 1, "made again"),
            "... and 1 more tasks whose figure records are damaged or lost; "
            "made again");
}
