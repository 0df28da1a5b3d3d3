#include "common/file_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A folder of its own for a test, removed when it goes.
struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/file-text-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

}  // namespace

TEST(FileText, WrittenWholeAndReadBack) {
  Folder folder;
  const std::string file = folder.path + "/grid.txt";
  std::string err, text;
  ASSERT_TRUE(write_file_atomically(file, "seed = 1\n", 0644, &err)) << err;
  ASSERT_TRUE(write_file_atomically(file, "seed = 2\n", 0644, &err)) << err;
  ASSERT_TRUE(read_file_text(file, 1 << 20, &text, &err)) << err;
  EXPECT_EQ(text, "seed = 2\n");
  // No temporary file is left beside it.
  EXPECT_NE(
      ::access(
          (folder.path + "/.grid.txt.part-" + std::to_string(getpid())).c_str(),
          F_OK),
      0);
}

TEST(FileText, FailuresNameTheFile) {
  Folder folder;
  const std::string big = folder.path + "/big";
  std::string err, text;
  ASSERT_TRUE(
      write_file_atomically(big, std::string(3 << 20, 'x'), 0644, &err));
  EXPECT_FALSE(read_file_text(big, 2 << 20, &text, &err));
  EXPECT_EQ(err, "cannot read '" + big + "': larger than 2 MiB");
  EXPECT_FALSE(read_file_text(folder.path + "/none", 1 << 20, &text, &err));
  EXPECT_EQ(
      err, "cannot open '" + folder.path + "/none': No such file or directory");
  EXPECT_FALSE(
      write_file_atomically(folder.path + "/no/such", "x", 0644, &err));
  EXPECT_EQ(err.rfind("cannot create '" + folder.path + "/no/.such.part-", 0),
            0u);
}
