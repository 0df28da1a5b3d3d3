#include "run/sweep_journal.h"

#include <gtest/gtest.h>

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
