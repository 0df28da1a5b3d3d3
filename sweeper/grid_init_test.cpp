/*
 * Checks that the example grid is written whole into a new file, or that no file is left and the
 * error says why.
 */
#include "sweeper/grid_init.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "sweeper/sweep_grid.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

TEST(GridInit, WritesTheCommentedGridIntoANewFileOnly) {
  TempFolder temp;
  const std::string path = temp.path + "/grid.txt";
  bool exists = true;
  std::string err;
  ASSERT_TRUE(init_grid_file(path, &exists, &err)) << err;
  EXPECT_EQ(read_file(path), example_grid_text());

  put_file(path, "mine");
  // The file's own text must survive, and `exists` tells this failure from the others.
  EXPECT_FALSE(init_grid_file(path, &exists, &err));
  EXPECT_TRUE(exists);
  EXPECT_EQ(err, "cannot create '" + path + "': File exists");
  EXPECT_EQ(read_file(path), "mine");

  // `exists` is still true from the call before, so the check below shows that this call clears
  // it.
  EXPECT_FALSE(init_grid_file(temp.path + "/none/grid.txt", &exists, &err));
  EXPECT_FALSE(exists);
  EXPECT_EQ(err, "cannot create '" + temp.path +
                     "/none/grid.txt': No such file or directory");
}

TEST(GridInit, AFileNotWrittenWholeIsRemoved) {
  TempFolder temp;
  const std::string path = temp.path + "/grid.txt";
  const Outcome outcome = run_in_child([&] {
    // With SIGXFSZ ignored, a write past the 100 bytes allowed fails with an error instead of
    // killing the process. Both settings hold for the whole process, hence the child.
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit size = {100, 100};
    setrlimit(RLIMIT_FSIZE, &size);
    bool exists = true;
    std::string err;
    const bool written = init_grid_file(path, &exists, &err);
    std::fprintf(stderr, "%s", err.c_str());
    return !written && !exists ? 0 : 1;
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "cannot write '" + path + "': File too large");
  EXPECT_FALSE(exists(path));
}
