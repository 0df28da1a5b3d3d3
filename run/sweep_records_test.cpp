#include "run/sweep_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "run/sweep_folder.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

ManifestRow ok(uint64_t bytes) {
  return {"ok", bytes, 7, "crc32:00000001", ""};
}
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
  auto rows = [&](std::vector<std::pair<size_t, ManifestRow>> records) {
    std::string text = manifest_header();
    for (const auto& r : records)
      text += manifest_row(grid, tasks[r.first], r.second);
    return text;
  };
  put_file(dir + "/" + kManifestFile,
           rows({{0, failed("one")}, {1, ok(5)}, {2, ok(3)}}));
  put_file(journals + "/2-of-2.csv", rows({{0, ok(4)}}));
  put_file(journals + "/1-of-2.csv", rows({{0, failed("two")}, {3, ok(2)}}));
  put_file(journals + "/notes.txt", "not a journal");
  put_file(journals + "/.0-of-2.csv", "nor this, hidden\n");
  // The files: task 0's as recorded last, task 1's gone, task 2's of
  // another size, task 3's as recorded.
  put_file(dir + "/" + tasks[0].file, "four");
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
  ASSERT_TRUE(merge_records(dir, grid, tasks, false, &merged, &err)) << err;
  ASSERT_EQ(merged.size(), tasks.size());
  EXPECT_EQ(merged[0].bytes, 4u);
  EXPECT_EQ(merged[1].status, "");
  EXPECT_EQ(merged[2].status, "");
  EXPECT_EQ(merged[3].bytes, 2u);
  TaskRecords expected = {{tasks[0].file, ok(4)}, {tasks[3].file, ok(2)}};
  EXPECT_EQ(read_file(dir + "/" + kManifestFile),
            manifest_text(grid, tasks, expected));
  // The journals read are gone; what else is there stays.
  EXPECT_FALSE(exists(journals + "/1-of-2.csv"));
  EXPECT_FALSE(exists(journals + "/2-of-2.csv"));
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
  EXPECT_FALSE(merge_records(temp.path, grid, tasks, false, &rows, &err));
  EXPECT_TRUE(exists(journals + "/1-of-1.csv"));  // kept for a look
  EXPECT_FALSE(exists(temp.path + "/" + kManifestFile));
}
