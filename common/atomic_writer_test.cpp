#include "common/atomic_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "common/file_text.h"
#include "tests/test_kit.h"

namespace {

std::string read_back(const std::string& path) {
  std::string text, err;
  EXPECT_TRUE(read_file_text(path, size_t{1} << 30, &text, &err)) << err;
  return text;
}

}  // namespace

// Pieces of every size, small ones held and large ones past the block,
// come out in order; until commit() the old file is what is there.
TEST(AtomicWriter, PiecesMakeTheWholeFileAtCommit) {
  struct Case {
    const char* name;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"one small piece", {7}},
      {"many small pieces", std::vector<size_t>(5000, 300)},
      {"a piece past the block", {10, 3 << 20, 5}},
      {"pieces filling the block exactly", {1 << 20, 1 << 20, 1}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string file = folder.path + "/figures.rec";
    std::string err;
    ASSERT_TRUE(write_file_atomically(file, "old\n", 0644, &err)) << c.name;
    AtomicWriter writer;
    ASSERT_TRUE(writer.open(file, 0644, &err)) << c.name << ": " << err;
    std::string whole;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const std::string piece(c.pieces[i], static_cast<char>('a' + i % 26));
      whole += piece;
      ASSERT_TRUE(writer.add(piece, &err)) << c.name << ": " << err;
    }
    EXPECT_EQ(read_back(file), "old\n") << c.name;
    ASSERT_TRUE(writer.commit(&err)) << c.name << ": " << err;
    EXPECT_EQ(read_back(file) == whole, true) << c.name;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"figures.rec"})
        << c.name;
  }
}

// A writer dropped before commit leaves the old file and no temporary.
TEST(AtomicWriter, DroppedBeforeCommitLeavesNothing) {
  TempFolder folder;
  const std::string file = folder.path + "/manifest.csv";
  std::string err;
  ASSERT_TRUE(write_file_atomically(file, "old\n", 0644, &err)) << err;
  {
    AtomicWriter writer;
    ASSERT_TRUE(writer.open(file, 0644, &err)) << err;
    ASSERT_TRUE(writer.add(std::string(3 << 20, 'x'), &err)) << err;
  }
  EXPECT_EQ(read_back(file), "old\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"manifest.csv"});
}

// A link planted at the path is replaced by the file, never written
// through: what it points to stays as it was.
TEST(AtomicWriter, PlantedLinkIsNotWrittenThrough) {
  TempFolder folder;
  const std::string notes = folder.path + "/notes.txt";
  const std::string file = folder.path + "/figures.rec";
  std::string err;
  ASSERT_TRUE(write_file_atomically(notes, "mine\n", 0644, &err)) << err;
  ASSERT_EQ(::symlink(notes.c_str(), file.c_str()), 0);
  AtomicWriter writer;
  ASSERT_TRUE(writer.open(file, 0644, &err)) << err;
  ASSERT_TRUE(writer.add("records\n", &err)) << err;
  ASSERT_TRUE(writer.commit(&err)) << err;
  EXPECT_EQ(read_back(notes), "mine\n");
  EXPECT_EQ(read_back(file), "records\n");
  struct stat info {};
  ASSERT_EQ(::lstat(file.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

// A disk that fills (here a file size limit, the same refusal to write)
// fails the writer, naming the file, and leaves no temporary file; the
// old file stays.
TEST(AtomicWriter, FullDiskLeavesNoTemporary) {
  struct Case {
    const char* name;
    size_t piece;  // written until the limit is met
    bool fails_at_commit;
  };
  const Case cases[] = {
      {"small pieces, the last written at commit", 1000, true},
      {"pieces past the block", 3 << 20, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string file = folder.path + "/figures.rec";
    std::string err;
    ASSERT_TRUE(write_file_atomically(file, "old\n", 0644, &err)) << c.name;
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 1 << 19;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    AtomicWriter writer;
    bool ok = writer.open(file, 0644, &err);
    EXPECT_TRUE(ok) << c.name << ": " << err;
    bool failed_in_add = false;
    // Less than the block in all, for the small pieces: held until commit.
    for (size_t written = 0;
         ok && written < (c.fails_at_commit ? 900000 : 8u << 20);
         written += c.piece) {
      ok = writer.add(std::string(c.piece, 'x'), &err);
      failed_in_add = !ok;
    }
    if (ok) ok = writer.commit(&err);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(failed_in_add, !c.fails_at_commit) << c.name;
    EXPECT_EQ(err.rfind("cannot write '" + file + "': ", 0), 0u)
        << c.name << ": " << err;
    EXPECT_EQ(read_back(file), "old\n") << c.name;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"figures.rec"})
        << c.name;
  }
}
