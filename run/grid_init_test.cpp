/*
 * Checks that init_grid_file leaves either the whole example grid or no new file, and that a file
 * already there keeps its content.
 */
#include "run/grid_init.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "run/grid_file.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

TEST(GridInit, WritesTheCommentedGridIntoANewFileOnly) {
  TempFolder temp;
  const std::string path = temp.path + "/grid.txt";
  // Starts as true to show that the call itself resets it.
  bool exists = true;
  std::string err;
  ASSERT_TRUE(init_grid_file(path, &exists, &err)) << err;
  EXPECT_EQ(read_file(path), example_grid_text());

  put_file(path, "mine");
  EXPECT_FALSE(init_grid_file(path, &exists, &err));
  EXPECT_TRUE(exists);
  EXPECT_EQ(err, "cannot create '" + path + "': File exists");
  EXPECT_EQ(read_file(path), "mine");

  EXPECT_FALSE(init_grid_file(temp.path + "/none/grid.txt", &exists, &err));
  EXPECT_FALSE(exists);
  EXPECT_EQ(err, "cannot create '" + temp.path +
                     "/none/grid.txt': No such file or directory");
}

TEST(GridInit, AFileNotWrittenWholeIsRemoved) {
  TempFolder temp;
  const std::string path = temp.path + "/grid.txt";
  ChildOptions limit;
  // Less than the example's length, so the file is made but cannot be filled. The child process
  // keeps the limit away from the other tests.
  limit.file_size = 100;
  const Outcome outcome = run_in_child(
      [&] {
        bool exists = true;
        std::string err;
        const bool written = init_grid_file(path, &exists, &err);
        std::fprintf(stderr, "%s", err.c_str());
        // Status 0 stands for the expected failure, with `exists` false.
        return !written && !exists ? 0 : 1;
      },
      limit);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "cannot write '" + path + "': File too large");
  EXPECT_FALSE(exists(path));
}
