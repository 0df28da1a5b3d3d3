#include "run/sweep_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/memory_limit.h"
#include "run/grid_file.h"
#include "run/sweep_plan.h"
#include "tests/test_kit.h"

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
  const ManifestRow ok{"ok", 1234, 0xdeadbeef, "crc32:00000001", ""};
  const ManifestRow failed{"failed", 0, 0, "crc32:00000001",
                           "scenarios: no, \"really\" (exit status 2)"};
  const std::string journal =
      manifest_header() + manifest_row(grid, tasks[0], failed) +
      manifest_row(grid, tasks[1], failed) + manifest_row(grid, tasks[0], ok);
  std::unordered_map<std::string, ManifestRow> records;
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
  std::vector<ManifestRow> rows(tasks.size());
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
  std::unordered_map<std::string, ManifestRow> cut;
  ASSERT_TRUE(
      read_manifest(journal.substr(0, journal.size() - 5), "j", &cut, &err));
  EXPECT_EQ(cut[tasks[0].file].status, "failed");
  // So are zeros after the last whole row, what a power loss leaves.
  for (const size_t zeros : {1, 7, 8, 4096}) {
    std::unordered_map<std::string, ManifestRow> zeroed;
    ASSERT_TRUE(
        read_manifest(journal + std::string(zeros, '\0'), "j", &zeroed, &err))
        << zeros << " zeros: " << err;
    EXPECT_EQ(zeroed.size(), 2u) << zeros << " zeros";
    EXPECT_EQ(zeroed[tasks[0].file].status, "ok") << zeros << " zeros";
  }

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
      // Zeros with a row after them are damage, not a torn tail.
      {manifest_header() + std::string(8, '\0') + "\na,ok,1\n",
       "m:2: not a manifest row"},
  };
  for (const auto& row : kRows) {
    std::unordered_map<std::string, ManifestRow> records;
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
    std::unordered_map<std::string, ManifestRow> records;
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

namespace {

// Returns the fields of one CSV line that quotes none.
std::vector<std::string> plain_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else if (c != '\n') {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

// The merged manifest on disk: tests/fixtures/formats/manifest.csv holds
// the header and a row of each status, ok, failed and missing, of a grid
// with every parameter given. Made by this test under
// SCENARIOS_REMAKE_FORMATS=1 and checked by hand, column by column against
// the header: the header's names in the order below, the size in decimal,
// the checksum as 8 hexadecimal digits, empty size and checksum when not
// ok, no generator when missing, the grid's seed then the task's own.
TEST(SweepManifest, TheFormatOnDiskIsTheGoldenFile) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan(
      {"seed=4..6", "simtime=50", "wakeupevery=25", "wakeupfor=2", "n_nodes=6",
       "extended=true", "hint=false", "poff=0.125", "pon=1.5", "prx=0.003",
       "ptx=4e-7", "datasize=16", "bitrate=9600bps", "hintsize=4", "latency=1"},
      &grid, &tasks);
  ASSERT_EQ(tasks.size(), 3u);
  const ManifestRow ok{"ok", 55555, 0x00c0ffee, "scenarios 9.8.7", ""};
  const ManifestRow failed{"failed", 0, 0, "crc32:13572468",
                           "scenarios: made to fail (exit status 3)"};
  std::unordered_map<std::string, ManifestRow> records = {
      {tasks[0].file, ok}, {tasks[1].file, failed}};
  const std::string text = manifest_text(grid, tasks, records);
  expect_golden("manifest.csv", text);

  std::ifstream in(golden_path("manifest.csv"), std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  for (size_t at = 0; at < golden.size();) {
    const size_t end = golden.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(golden.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "file,status,bytes,crc32,generator,grid_seed,seed,simtime,"
            "wakeupevery,wakeupfor,n_nodes,extended,hint,poff,pon,prx,ptx,"
            "datasize,bitrate,hintsize,latency,message");
  // Each row's columns, the task's seed apart (its own derivation's).
  const struct {
    const char* row;
    size_t line;
    const char* leading;  // file,status,bytes,crc32,generator,grid_seed
    const char* message;
  } kRows[] = {
      {"ok", 1, "seed-4.json.zst,ok,55555,00c0ffee,scenarios 9.8.7,4", ""},
      {"failed", 2, "seed-5.json.zst,failed,,,crc32:13572468,5",
       "scenarios: made to fail (exit status 3)"},
      {"missing", 3, "seed-6.json.zst,missing,,,,6", ""},
  };
  for (const auto& r : kRows) {
    SCOPED_TRACE(r.row);
    const std::vector<std::string> f = plain_fields(lines[r.line]);
    ASSERT_EQ(f.size(), 22u);
    std::string leading = f[0];
    for (size_t i = 1; i < 6; ++i) leading += "," + f[i];
    EXPECT_EQ(leading, r.leading);
    EXPECT_EQ(f[6], std::to_string(tasks[r.line - 1].seed));
    std::string rest = f[7];
    for (size_t i = 8; i < 21; ++i) rest += "," + f[i];
    EXPECT_EQ(rest, "50,25,2,6,true,false,0.125,1.5,0.003,4e-7,16,9600bps,4,1");
    EXPECT_EQ(f[21], r.message);
  }

  std::unordered_map<std::string, ManifestRow> back;
  std::string err;
  ASSERT_TRUE(read_manifest(golden, "m", &back, &err)) << err;
  ASSERT_EQ(back.size(), 3u);
  const ManifestRow missing{"missing", 0, 0, "", ""};
  const ManifestRow* want[] = {&ok, &failed, &missing};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kRows[i].row);
    const ManifestRow& got = back[tasks[i].file];
    EXPECT_EQ(got.status, want[i]->status);
    EXPECT_EQ(got.bytes, want[i]->bytes);
    EXPECT_EQ(got.crc32, want[i]->crc32);
    EXPECT_EQ(got.generator, want[i]->generator);
    EXPECT_EQ(got.message, want[i]->message);
    EXPECT_EQ(got.parameters, task_parameters(grid, tasks[i]));
  }
}
