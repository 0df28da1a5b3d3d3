/*
 * Runs the whole-file read and the atomic write on real files, each test in a temporary folder of
 * its own. Writes are judged by what is read back, by the kind of file at the path and by the
 * names left in the folder, failures by their messages.
 */
#include "common/file_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "tests/test_kit.h"

TEST(FileText, WrittenWholeAndReadBack) {
  TempFolder folder;
  const std::string file = folder.path + "/grid.txt";
  std::string err, text;
  ASSERT_TRUE(write_file_atomically(file, "seed = 1\n", 0644, &err)) << err;
  // Written over the first file, so the text read back must be the second alone, neither the old
  // one nor both joined.
  ASSERT_TRUE(write_file_atomically(file, "seed = 2\n", 0644, &err)) << err;
  ASSERT_TRUE(read_file_text(file, 1 << 20, &text, &err)) << err;
  EXPECT_EQ(text, "seed = 2\n");
  // No temporary file is left beside it.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"grid.txt"});
}

TEST(FileText, FailuresNameTheFile) {
  TempFolder folder;
  const std::string big = folder.path + "/big";
  std::string err, text;
  ASSERT_TRUE(
      write_file_atomically(big, std::string(3 << 20, 'x'), 0644, &err));
  // The file holds 3 MiB and the limit is 2 << 20 bytes, which the message gives as 2 MiB.
  EXPECT_FALSE(read_file_text(big, 2 << 20, &text, &err));
  EXPECT_EQ(err, "cannot read '" + big + "': larger than 2 MiB");
  EXPECT_FALSE(read_file_text(folder.path + "/none", 1 << 20, &text, &err));
  EXPECT_EQ(
      err, "cannot open '" + folder.path + "/none': No such file or directory");
  EXPECT_FALSE(
      write_file_atomically(folder.path + "/no/such", "x", 0644, &err));
  // Only the beginning is compared, because the temporary file's name ends in random digits. The
  // message names that file, as it is the one that could not be made.
  EXPECT_EQ(err.rfind("cannot create '" + folder.path + "/no/.such.part-", 0),
            0u);
}

TEST(FileText, PlantedLinksAreNeverWrittenThrough) {
  TempFolder folder;
  const std::string notes = folder.path + "/notes.txt";
  std::string err, text;
  ASSERT_TRUE(write_file_atomically(notes, "mine\n", 0644, &err)) << err;
  // A link where the temporary file used to be named, and one at the
  // file itself: the notes stay as they are, the file is a file.
  const std::string planted =
      folder.path + "/.manifest.csv.part-" + std::to_string(getpid());
  ASSERT_EQ(::symlink(notes.c_str(), planted.c_str()), 0);
  const std::string manifest = folder.path + "/manifest.csv";
  ASSERT_TRUE(write_file_atomically(manifest, "file,status\n", 0644, &err))
      << err;
  const std::string script = folder.path + "/sweep.sbatch";
  // Here the target itself is a link to the notes; writing through it would replace their text
  // with the script.
  ASSERT_EQ(::symlink(notes.c_str(), script.c_str()), 0);
  ASSERT_TRUE(write_file_atomically(script, "#!/bin/sh\n", 0755, &err)) << err;
  ASSERT_TRUE(read_file_text(notes, 1 << 20, &text, &err)) << err;
  EXPECT_EQ(text, "mine\n");
  for (const std::string& file : {manifest, script}) {
    struct stat info;
    // lstat looks at the link and not at what it points to, so a path that is still a link fails
    // the check below.
    ASSERT_EQ(::lstat(file.c_str(), &info), 0) << file;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << file;
  }
  ASSERT_TRUE(read_file_text(manifest, 1 << 20, &text, &err)) << err;
  EXPECT_EQ(text, "file,status\n");
  // No temporary file is left; the planted link stays where it was.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{
                                planted.substr(folder.path.size() + 1),
                                "manifest.csv", "notes.txt", "sweep.sbatch"}));
}
