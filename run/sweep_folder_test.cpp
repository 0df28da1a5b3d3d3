/*
 * Checks on real temporary folders how a sweep's folder is claimed, refused and listed, and on
 * plain names and records how temporaries and generators are told apart. Refusals are compared
 * with the full message, so a change of wording in sweep_folder.cpp has to be made here too.
 * identity_of gives the grid text that the opening functions expect.
 */
#include "run/sweep_folder.h"

#include <gtest/gtest.h>

#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// The planned tasks are dropped; only the grid's text makes the identity.
std::string identity_of(const std::vector<std::string>& settings) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid(settings, &grid, &tasks);
  return grid_text(grid);
}

}  // namespace

TEST(SweepFolder, HoldsOneSweepAndRefusesAnother) {
  TempFolder temp;
  // Neither "a" nor "b" exists yet, so the first opening has to make both.
  const std::string dir = temp.path + "/a/b";
  const std::string mine = identity_of({"seed=1,2", "n_nodes=3"});
  std::string err;
  bool another = false;
  ASSERT_TRUE(open_sweep_folder(dir, mine, &err, &another)) << err;
  EXPECT_EQ(read_file(dir + "/sweep.txt"),
            "# The sweep this folder holds, as scenario-sweep reads it "
            "(--grid).\n" +
                mine);
  // sweep.txt exists now, so this opening compares it and does not write it.
  EXPECT_TRUE(open_sweep_folder(dir, mine, &err, &another)) << err;
  SweepGrid held;
  ASSERT_TRUE(read_sweep_folder(dir, &held, &err)) << err;
  EXPECT_EQ(grid_text(held), mine);

  // One row for each way to differ: a changed value in the first line, a changed line further
  // down, and a line that only this run has. In the last, grid_text writes "documents" only when
  // it is none, so the held text runs out first and the message says "ends".
  const struct {
    std::vector<std::string> settings;
    const char* message;  // after the folder's name
  } kOthers[] = {
      {{"seed=1,3", "n_nodes=3"},
       " holds another sweep: its sweep.txt has 'seed = 1, 2' where this one "
       "has 'seed = 1, 3'; use another folder"},
      {{"seed=1,2", "n_nodes=3", "compress=gzip"},
       " holds another sweep: its sweep.txt has 'compress = zstd' where this "
       "one has 'compress = gzip'; use another folder"},
      {{"seed=1,2", "n_nodes=3", "documents=none"},
       " holds another sweep: its sweep.txt ends where this one has "
       "'documents = none'; use another folder"},
  };
  for (const auto& other : kOthers) {
    EXPECT_FALSE(
        open_sweep_folder(dir, identity_of(other.settings), &err, &another));
    EXPECT_TRUE(another);
    EXPECT_EQ(err, "'" + dir + "'" + other.message) << other.message;
  }
  // The refusals must have left the file as it was. The cut drops the comment line, which is not
  // part of the identity.
  const std::string held_text = read_file(dir + "/sweep.txt");
  EXPECT_EQ(held_text.substr(held_text.find('\n') + 1), mine);

  // mkdir reports a plain file as existing, so the refusal comes from the check after it. That is
  // before any sweep is compared, hence `another` is false.
  put_file(temp.path + "/file", "");
  EXPECT_FALSE(open_sweep_folder(temp.path + "/file", mine, &err, &another));
  EXPECT_FALSE(another);
  EXPECT_EQ(err, "'" + temp.path + "/file' is not a folder");
  // temp.path itself has no sweep.txt: where opening would write one, reading fails.
  EXPECT_FALSE(read_sweep_folder(temp.path, &held, &err));
}

TEST(SweepFolder, NamesTheTemporaryFilesOfEachTask) {
  EXPECT_EQ(temporary_name("seed-1.json.zst", 42), ".seed-1.json.zst.part-42");
  // The false rows each break one part of the shape: no digits, a letter among them, no leading
  // dot, another task's name, another mark than ".part-". The number is not checked against
  // running processes, so 0 passes.
  const struct {
    const char* entry;
    bool of_seed_1;
  } kEntries[] = {
      {".seed-1.json.part-42", true},  {".seed-1.json.part-", false},
      {".seed-1.json.part-4x", false}, {"seed-1.json.part-42", false},
      {".seed-11.json.part-4", false}, {".seed-1.json.part-0", true},
      {".seed-1.json.tmp-42", false},
  };
  for (const auto& e : kEntries) {
    EXPECT_EQ(is_temporary_of(e.entry, "seed-1.json"), e.of_seed_1) << e.entry;
  }
}

TEST(SweepFolder, TheGeneratorIsKnownByTheCrc32OfItsFile) {
  TempFolder temp;
  put_file(temp.path + "/generator", "123456789");  // CRC-32's check value
  EXPECT_EQ(generator_identity(temp.path + "/generator"), "crc32:cbf43926");
  EXPECT_EQ(generator_identity(temp.path + "/none"), "");
}

TEST(SweepFolder, RefusesAnotherGeneratorsDocumentsSayingHowToGoOn) {
  // The first two rows match and pass. The next two set a program against a program and a built-in
  // version against another, which gives no hint; the last two mix the kinds, and the hint depends
  // on which side is the program.
  const struct {
    const char* theirs;
    const char* mine;
    std::string message;  // "" where the documents are taken
  } kRows[] = {
      {"crc32:0000fa4e", "crc32:0000fa4e", ""},
      {"scenarios 1.0.0", "scenarios 1.0.0", ""},
      {"crc32:0000fa4e", "crc32:00000bad",
       "'d' holds documents of another generator (crc32:0000fa4e, 'x.json'); "
       "this one is crc32:00000bad; use another folder"},
      {"scenarios 1.0.0", "scenarios 1.1.0",
       "'d' holds documents of another generator (scenarios 1.0.0, "
       "'x.json'); this one is scenarios 1.1.0; use another folder"},
      {"crc32:0000fa4e", "scenarios 1.0.0",
       "'d' holds documents of another generator (crc32:0000fa4e, 'x.json'); "
       "this one is scenarios 1.0.0; use another folder, or name the program "
       "that made them with --generator PATH"},
      {"scenarios 1.0.0", "crc32:0000fa4e",
       "'d' holds documents of another generator (scenarios 1.0.0, "
       "'x.json'); this one is crc32:0000fa4e; use another folder, or leave "
       "out --generator to run the built-in generator"},
  };
  SweepTask task;
  task.file = "x.json";
  const std::vector<const SweepTask*> tasks = {&task};
  for (const auto& row : kRows) {
    std::unordered_map<std::string, ManifestRow> records;
    // The status has to be "ok", as check_generator passes over records with another one and the
    // refusals would not come.
    records["x.json"].status = "ok";
    records["x.json"].generator = row.theirs;
    std::string err;
    EXPECT_EQ(check_generator("d", tasks, records, row.mine, &err),
              row.message.empty())
        << row.theirs << " " << row.mine;
    EXPECT_EQ(err, row.message) << row.theirs << " " << row.mine;
  }
}

// The slices' files by name, and the listing that finds them again: their
// extension after at least one byte, no hidden file, in byte order.
TEST(SweepFolder, ListsTheJournalFilesOfAnExtension) {
  TempFolder temp;
  EXPECT_EQ(slice_file(temp.path, 2, 10, ".csv"),
            temp.path + "/journal/2-of-10.csv");
  // A journal folder that does not exist reads as an empty one.
  EXPECT_TRUE(journal_files(temp.path, ".csv").empty());  // no folder
  const std::string folder = temp.path + "/" + kJournalFolder;
  std::string err;
  ASSERT_TRUE(make_folders(folder, &err)) << err;
  // ".csv" has nothing before its extension and ".1-of-2.csv" is hidden, so neither is listed.
  // "a.csv.rec" counts by its ending alone, as a ".rec" file.
  for (const char* name : {"2-of-10.csv", "10-of-10.csv", ".csv", "a.csv.rec",
                           ".1-of-2.csv", "1-of-10.rec", "x.csv"}) {
    put_file(folder + "/" + name, "");
  }
  // Byte order, not number order: "10-of-10" comes before "2-of-10" because '1' is less than '2'.
  EXPECT_EQ(
      journal_files(temp.path, ".csv"),
      (std::vector<std::string>{folder + "/10-of-10.csv",
                                folder + "/2-of-10.csv", folder + "/x.csv"}));
  EXPECT_EQ(journal_files(temp.path, ".rec"),
            (std::vector<std::string>{folder + "/1-of-10.rec",
                                      folder + "/a.csv.rec"}));
}
