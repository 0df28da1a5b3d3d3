#include "run/sweep_manifest.h"

#include <gtest/gtest.h>

namespace {

void plan(const std::vector<std::string>& settings, SweepGrid* grid,
          std::vector<SweepTask>* tasks) {
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", grid, &err));
  SweepGrid over;
  for (const std::string& s : settings)
    ASSERT_TRUE(read_setting(s, &over, &err));
  override_grid(over, grid);
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(*grid, plenty, tasks, &err)) << err;
}

}  // namespace

TEST(SweepManifest, RowsReadBackAndLaterOnesWin) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan({"seed=1,2", "bitrate=a\"b"}, &grid, &tasks);
  const TaskRecord ok{"ok", 1234, 0xdeadbeef, "crc32:00000001", ""};
  const TaskRecord failed{"failed", 0, 0, "crc32:00000001",
                          "scenarios: no, \"really\" (exit status 2)"};
  const std::string journal =
      manifest_header() + manifest_row(grid, tasks[0], failed) +
      manifest_row(grid, tasks[1], failed) + manifest_row(grid, tasks[0], ok);
  std::unordered_map<std::string, TaskRecord> records;
  std::string err;
  ASSERT_TRUE(read_manifest(journal, "j", &records, &err)) << err;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[tasks[0].file].status, "ok");
  EXPECT_EQ(records[tasks[0].file].bytes, 1234u);
  EXPECT_EQ(records[tasks[0].file].crc32, 0xdeadbeefu);
  EXPECT_EQ(records[tasks[1].file].message, failed.message);
  // The hash of a row read back is that of its task, quoted values too.
  EXPECT_EQ(records[tasks[0].file].parameters, task_parameters(grid, tasks[0]));
  EXPECT_NE(records[tasks[0].file].parameters, task_parameters(grid, tasks[1]));

  // By place: rows in any order, a later one winning, a stranger's left out.
  SweepTask stranger = tasks[1];
  stranger.file = "elsewhere.json.zst";
  std::vector<TaskRecord> rows(tasks.size());
  ASSERT_TRUE(read_manifest_rows(journal + manifest_row(grid, stranger, ok),
                                 "j", TaskPlaces(tasks), &rows, &err))
      << err;
  EXPECT_EQ(rows[0].status, "ok");
  EXPECT_EQ(rows[0].parameters, task_parameters(grid, tasks[0]));
  EXPECT_EQ(rows[1].status, "failed");
  EXPECT_EQ(rows[1].message, failed.message);
  EXPECT_EQ(manifest_row(grid, tasks[0], ok).substr(0, 66),
            "seed-1.json.zst,ok,1234,deadbeef,crc32:00000001,1," +
                std::to_string(tasks[0].seed) + ",25,10");

  // A row cut short by a crash is left out; the rows before it stand.
  std::unordered_map<std::string, TaskRecord> cut;
  ASSERT_TRUE(
      read_manifest(journal.substr(0, journal.size() - 5), "j", &cut, &err));
  EXPECT_EQ(cut[tasks[0].file].status, "failed");

  // The merged manifest holds every task in order, missing ones too.
  records.erase(tasks[1].file);
  const std::string text = manifest_text(grid, tasks, records);
  EXPECT_EQ(text.substr(0, manifest_header().size()), manifest_header());
  EXPECT_NE(text.find("seed-2.json.zst,missing,,,,2,"), std::string::npos);
}

TEST(SweepManifest, RefusesWhatIsNoManifest) {
  const struct {
    std::string text;
    const char* message;
  } kRows[] = {
      {"file,status\n", "m:1: not a sweep manifest: its header differs"},
      {manifest_header() + "a,ok,1\n", "m:2: not a manifest row"},
      {manifest_header() + "a,ok,,,,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,\n",
       "m:2: a row of status ok without its size and checksum"},
      {manifest_header() +
           "a,done,1,2,,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,\n",
       "m:2: a status other than ok, failed, missing"},
  };
  for (const auto& row : kRows) {
    std::unordered_map<std::string, TaskRecord> records;
    std::string err;
    EXPECT_FALSE(read_manifest(row.text, "m", &records, &err)) << row.text;
    EXPECT_EQ(err, row.message);
  }
}

// A row's size and checksum read as the C library reads numbers: white
// space before them and "0x" before a checksum are taken, a sign is not.
TEST(SweepManifest, SizesAndChecksumsReadAsTheCLibraryReadsThem) {
  const std::string rest =
      ",scenarios 1.0.0,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,\n";
  const struct {
    const char* fields;  // bytes,crc32
    bool read;
    uint64_t bytes;
    uint32_t crc32;
  } kRows[] = {
      {"280,0000abcd", true, 280, 0xabcd},
      {" 280,0000ABCD", true, 280, 0xabcd},
      {"\t280,0x00abcd", true, 280, 0xabcd},
      {"-280,0000abcd", false, 0, 0},
      {"+280,0000abcd", false, 0, 0},
      {"280,000abcd", false, 0, 0},
      {"28x,0000abcd", false, 0, 0},
      {"99999999999999999999,0000abcd", false, 0, 0},
  };
  for (const auto& row : kRows) {
    std::unordered_map<std::string, TaskRecord> records;
    std::string err;
    const std::string text =
        manifest_header() + "a.json,ok," + row.fields + rest;
    EXPECT_EQ(read_manifest(text, "m", &records, &err), row.read)
        << row.fields << ": " << err;
    if (!row.read) continue;
    EXPECT_EQ(records["a.json"].bytes, row.bytes) << row.fields;
    EXPECT_EQ(records["a.json"].crc32, row.crc32) << row.fields;
  }
}
