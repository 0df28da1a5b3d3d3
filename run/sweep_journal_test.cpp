#include "run/sweep_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/figure_records.h"
#include "run/sweep_manifest.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

TEST(SweepJournal, OpensWithItsHeaderAndCutsATornRow) {
  EXPECT_EQ(journal_path("out", 2, 5), "out/journal/2-of-5.csv");
  const std::string header = manifest_header();
  const std::string row = "a.json,failed,,,crc32:00000001,1,2\n";
  const struct {
    const char* name;
    bool present;
    std::string before;
    std::string after;  // once opened
  } kCases[] = {
      {"absent", false, "", header},
      {"empty", true, "", header},
      {"whole", true, header + row, header + row},
      {"torn row", true, header + row + "b.json,o", header + row},
      {"torn header", true, header.substr(0, 9), header},
      // Zeros after the last whole row: what a power loss leaves.
      {"1 zero", true, header + row + std::string(1, '\0'), header + row},
      {"7 zeros", true, header + row + std::string(7, '\0'), header + row},
      {"8 zeros", true, header + row + std::string(8, '\0'), header + row},
      {"4096 zeros", true, header + row + std::string(4096, '\0'),
       header + row},
      {"only zeros", true, std::string(4096, '\0'), header},
  };
  for (const auto& c : kCases) {
    TempFolder temp;
    const std::string path = temp.path + "/1-of-1.csv";
    if (c.present) put_file(path, c.before);
    Journal journal;
    std::string err;
    ASSERT_TRUE(journal.open(path, &err)) << c.name << ": " << err;
    EXPECT_EQ(read_file(path), c.after) << c.name;
    ASSERT_TRUE(journal.append(row, &err)) << c.name << ": " << err;
    EXPECT_EQ(read_file(path), c.after + row) << c.name;
  }
  Journal nowhere;
  std::string err;
  EXPECT_FALSE(nowhere.open("/nonexistent/1-of-1.csv", &err));
  EXPECT_EQ(err,
            "cannot open '/nonexistent/1-of-1.csv': No such file or directory");
}

// Rows that cannot be written whole (past a file-size limit) leave none of
// themselves: a later row, once there is room, follows a whole one.
TEST(SweepJournal, RowsWrittenInPartAreCutBack) {
  TempFolder temp;
  const std::string path = temp.path + "/1-of-1.csv";
  const std::string row = "a.json,failed,,,crc32:00000001,1,2\n";
  const size_t room = manifest_header().size() + row.size() * 3 / 2;
  ChildOptions limit;
  limit.file_size = room;
  const Outcome limited = run_in_child(
      [&] {
        Journal journal;
        std::string err;
        if (!journal.open(path, &err) || !journal.append(row, &err)) return 1;
        if (journal.append(row + row, &err)) return 2;
        std::fprintf(stderr, "%s", err.c_str());
        return 0;
      },
      limit);
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_EQ(limited.err, "cannot write '" + path + "': File too large");
  EXPECT_EQ(read_file(path), manifest_header() + row);
}

namespace {

// The settings of a small grid with every parameter given, so that the
// golden files hold no value of the example grid's.
const std::vector<std::string> kGoldenGrid = {
    "seed=7..9",    "simtime=100",    "wakeupevery=20", "wakeupfor=5",
    "n_nodes=3",    "extended=false", "hint=true",      "poff=0.5",
    "pon=3",        "prx=0.0001",     "ptx=2e-7",       "datasize=64",
    "bitrate=a\"b", "hintsize=8",     "latency=0.25"};

}  // namespace

// A slice's journal and figure records on disk, as the run writes them:
// tests/fixtures/formats/journal/2-of-3.csv (the header, task 0 failed,
// task 1 ok, task 0 ok again) and journal/2-of-3.rec (the header for the
// recorded --min-overlap, the figures of tasks 1 and 0 by their index and
// the hash of their parameters). Made by this test under
// SCENARIOS_REMAKE_FORMATS=1 and checked by hand: the rows' columns (the
// sizes, checksums as 8 hexadecimal digits, the grid's seed before the
// task's own, the bitrate a"b quoted as "a""b", the message quoted for its
// comma and quote, its line end as \x0A), and the records' header, index
// and parameters, read apart from this code with python's struct.
TEST(SweepJournal, TheFormatOnDiskIsTheGoldenFiles) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid(kGoldenGrid, &grid, &tasks);
  ASSERT_EQ(tasks.size(), 3u);
  const ManifestRow failed{"failed", 0, 0, "crc32:89abcdef",
                           "scenarios: no, \"not\" now\n(exit status 2)"};
  const ManifestRow ok1{"ok", 4321, 0x0a1b2c3d, "crc32:89abcdef", ""};
  const ManifestRow ok0{"ok", 987654321, 0xfedcba98, "crc32:89abcdef", ""};
  TaskResult one;
  one.summary.nodes = 3;
  one.summary.receivers = 2;
  one.span = 100;
  one.receivers = 2;
  one.undiscovered = 1;
  ReceiverResult met;
  met.key = "1";
  met.met = true;
  met.first_meeting = 12.5;
  met.longest_wait = 20.25;
  met.longest_wait_open = 21.75;
  met.meetings = 3;
  met.shared = 1.5;
  met.awake = 25;
  ReceiverResult unmet;
  unmet.key = "2";
  unmet.longest_wait_open = 100;
  unmet.awake = 20;
  one.receiver_rows = {met, unmet};
  one.first_meetings = {12.5};
  one.longest_waits = {20.25};
  one.longest_waits_open = {21.75, 100};
  TaskResult other = one;
  other.receiver_rows[0].meetings = 4;
  other.summary.wakeups = 9;

  TempFolder temp;
  ASSERT_EQ(::mkdir((temp.path + "/journal").c_str(), 0777), 0);
  const std::string csv = journal_path(temp.path, 2, 3);
  const std::string rec = figure_records_path(temp.path, 2, 3);
  {
    Journal journal;
    FigureRecordsFile figures;
    std::string err, first, second;
    ASSERT_TRUE(journal.open(csv, &err)) << err;
    ASSERT_TRUE(figures.open(rec, kRecordedMinOverlap, &err)) << err;
    ASSERT_TRUE(journal.append(manifest_row(grid, tasks[0], failed), &err))
        << err;
    encode_figure_record(tasks[1].index, task_parameters(grid, tasks[1]), one,
                         &first);
    ASSERT_TRUE(figures.append(first, &err)) << err;
    ASSERT_TRUE(journal.append(manifest_row(grid, tasks[1], ok1), &err)) << err;
    encode_figure_record(tasks[0].index, task_parameters(grid, tasks[0]), other,
                         &second);
    ASSERT_TRUE(figures.append(second, &err)) << err;
    ASSERT_TRUE(journal.append(manifest_row(grid, tasks[0], ok0), &err)) << err;
  }
  expect_golden("journal/2-of-3.csv", read_file(csv));
  expect_golden("journal/2-of-3.rec", read_file(rec));

  // Read back: every column of every row, the last row of a task winning.
  const std::string rows = read_file(golden_path("journal/2-of-3.csv"));
  std::unordered_map<std::string, ManifestRow> records;
  std::string err;
  ASSERT_TRUE(read_manifest(rows, "j", &records, &err)) << err;
  ASSERT_EQ(records.size(), 2u);
  const struct {
    const char* row;
    const SweepTask& task;
    const ManifestRow& record;
  } kRows[] = {{"task 0", tasks[0], ok0}, {"task 1", tasks[1], ok1}};
  for (const auto& r : kRows) {
    SCOPED_TRACE(r.row);
    const ManifestRow& got = records[r.task.file];
    EXPECT_EQ(got.status, r.record.status);
    EXPECT_EQ(got.bytes, r.record.bytes);
    EXPECT_EQ(got.crc32, r.record.crc32);
    EXPECT_EQ(got.generator, r.record.generator);
    EXPECT_EQ(got.message, r.record.message);
    EXPECT_EQ(got.parameters, task_parameters(grid, r.task));
  }
  std::unordered_map<std::string, ManifestRow> before;
  const size_t last = rows.rfind('\n', rows.size() - 2) + 1;
  ASSERT_TRUE(read_manifest(rows.substr(0, last), "j", &before, &err)) << err;
  EXPECT_EQ(before[tasks[0].file].status, "failed");
  // The message as the row holds it: its line end escaped, for good.
  EXPECT_EQ(before[tasks[0].file].message,
            "scenarios: no, \"not\" now\\x0A(exit status 2)");

  const std::string text = read_file(golden_path("journal/2-of-3.rec"));
  double min_overlap = -1;
  size_t whole = 0;
  std::vector<RecordFrame> found;
  ASSERT_TRUE(
      read_figure_records(text, "r", &min_overlap, &found, &whole, &err))
      << err;
  EXPECT_EQ(min_overlap, kRecordedMinOverlap);
  EXPECT_EQ(whole, text.size());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].index, tasks[1].index);
  EXPECT_EQ(found[0].parameters, task_parameters(grid, tasks[1]));
  EXPECT_EQ(found[1].index, tasks[0].index);
  EXPECT_EQ(found[1].parameters, task_parameters(grid, tasks[0]));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    TaskResult back;
    ASSERT_TRUE(decode_figure_record(found[i], &back, &err)) << err;
    const TaskResult& want = i == 0 ? one : other;
    EXPECT_EQ(back.summary.wakeups, want.summary.wakeups);
    ASSERT_EQ(back.receiver_rows.size(), 2u);
    EXPECT_EQ(back.receiver_rows[0].meetings, want.receiver_rows[0].meetings);
    EXPECT_EQ(back.receiver_rows[1].longest_wait_open, 100);
    EXPECT_EQ(back.first_meetings, want.first_meetings);
    EXPECT_EQ(back.longest_waits_open, want.longest_waits_open);
  }
}
