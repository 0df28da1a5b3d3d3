/*
 * Exercises reading and atomic writing on real files, each test in a temporary folder of its own.
 * Messages are compared with the folder's path in them, and the folder's names are listed to show
 * that no temporary file stays behind. Links, a FIFO, a directory and a socket are then put where
 * a file is expected; the calls that might block on them run in child processes, whose exit status
 * carries the result back.
 */
#include "common/file_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "common/append_file.h"
#include "tests/test_kit.h"

// The second write meets an existing file, so this covers replacing as well as creating; the bound
// of 1 MiB is far above the nine bytes read.
TEST(FileText, WrittenWholeAndReadBack) {
  TempFolder folder;
  const std::string file = folder.path + "/grid.txt";
  std::string err, text;
  ASSERT_TRUE(write_file_atomically(file, "seed = 1\n", 0644, &err)) << err;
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
  // 3 MiB on disk against a bound of 2 MiB: the message names the bound, not the file's size.
  ASSERT_TRUE(
      write_file_atomically(big, std::string(3 << 20, 'x'), 0644, &err));
  EXPECT_FALSE(read_file_text(big, 2 << 20, &text, &err));
  EXPECT_EQ(err, "cannot read '" + big + "': larger than 2 MiB");
  EXPECT_FALSE(read_file_text(folder.path + "/none", 1 << 20, &text, &err));
  EXPECT_EQ(
      err, "cannot open '" + folder.path + "/none': No such file or directory");
  // The folder "no" does not exist, so the temporary file cannot be made there. Only the start of
  // the message is compared, since random digits follow; rfind() from position 0 can match nowhere
  // but at the start.
  EXPECT_FALSE(
      write_file_atomically(folder.path + "/no/such", "x", 0644, &err));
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
  // This name ends in the process number while the writer draws random digits, so the link should
  // be neither opened nor removed.
  ASSERT_EQ(::symlink(notes.c_str(), planted.c_str()), 0);
  const std::string manifest = folder.path + "/manifest.csv";
  ASSERT_TRUE(write_file_atomically(manifest, "file,status\n", 0644, &err))
      << err;
  const std::string script = folder.path + "/sweep.sbatch";
  // Here the link stands at the target itself. The rename must replace the link, leaving the notes
  // it points to with their old text.
  ASSERT_EQ(::symlink(notes.c_str(), script.c_str()), 0);
  ASSERT_TRUE(write_file_atomically(script, "#!/bin/sh\n", 0755, &err)) << err;
  ASSERT_TRUE(read_file_text(notes, 1 << 20, &text, &err)) << err;
  EXPECT_EQ(text, "mine\n");
  for (const std::string& file : {manifest, script}) {
    // lstat() describes the name itself. stat() would follow a link left in place to the regular
    // notes file, and the check would pass wrongly.
    struct stat info;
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

// What is planted at a folder's file: each is refused by name at once,
// by every way the file is opened, rather than waited on (a FIFO with no
// writer) or read without end (/dev/zero). Each call runs in a child that
// an alarm ends when it blocks.
TEST(FileText, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  TempFolder folder;
  // `plant` makes the thing at the path given and returns whether it could, so a failed set-up is
  // not taken for a failed refusal.
  struct Row {
    const char* name;
    std::function<bool(const std::string&)> plant;
  };
  const std::vector<Row> rows = {
      {"fifo",
       [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
      {"link to /dev/zero",
       [](const std::string& p) {
         return ::symlink("/dev/zero", p.c_str()) == 0;
       }},
      {"directory",
       [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }},
      {"socket",
       [](const std::string& p) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path has a fixed size and must also hold the closing NUL, so a path exactly as long
         // as the array is refused too.
         if (p.size() >= sizeof address.sun_path) return false;
         std::strcpy(address.sun_path, p.c_str());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound =
             fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address),
                               sizeof address) == 0;
         // Closing the descriptor does not remove the name that bind() made, so a socket is still
         // found at the path.
         if (fd >= 0) ::close(fd);
         return bound;
       }},
  };
  // Gives each way of opening one signature: true when the path was opened, else false with the
  // message in *err.
  struct Call {
    const char* name;
    std::function<bool(const std::string&, std::string*)> open;
  };
  const std::vector<Call> calls = {
      {"read_file_text",
       [](const std::string& p, std::string* err) {
         std::string text;
         // The bound is 16 GiB, so that it does not soon end a read of /dev/zero and hide that the
         // device was opened at all.
         return read_file_text(p, size_t{1} << 34, &text, err);
       }},
      {"AppendFile::open",
       [](const std::string& p, std::string* err) {
         AppendFile file;
         std::string text;
         return file.open(p, size_t{1} << 34, &text, err);
       }},
      {"open_regular_file",
       [](const std::string& p, std::string* err) {
         const int fd = open_regular_file(p, O_RDONLY, 0, err);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       }},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each row has a path of its own, f0.rec to f3.rec, and the calls of a row all meet the same
    // planted thing.
    const std::string path = folder.path + "/f" + std::to_string(i) + ".rec";
    ASSERT_TRUE(rows[i].plant(path)) << rows[i].name;
    for (const Call& call : calls) {
      // The child exits with 0 for the exact refusal, 1 when the path was opened and 2 for another
      // message, which it prints for the parent to show. If a call blocks, SIGALRM ends the child
      // after five seconds, so it counts as not exited.
      const Outcome outcome = run_in_child([&] {
        ::alarm(5);
        std::string err;
        if (call.open(path, &err)) return 1;
        std::fprintf(stderr, "%s", err.c_str());
        return err == "cannot open '" + path + "': not a regular file" ? 0 : 2;
      });
      const std::string row = std::string(rows[i].name) + ", " + call.name;
      ASSERT_TRUE(outcome.exited)
          << row << ": blocked, ended by signal " << outcome.status;
      EXPECT_EQ(outcome.status, 0) << row << ": " << outcome.err;
    }
  }
  // A link to a regular file is still read through.
  const std::string notes = folder.path + "/notes.txt";
  const std::string link = folder.path + "/figures.rec";
  std::string err, text;
  ASSERT_TRUE(write_file_atomically(notes, "mine\n", 0644, &err)) << err;
  ASSERT_EQ(::symlink(notes.c_str(), link.c_str()), 0);
  // Guards against too strict a check: what counts is the file a link leads to, so refusing links
  // outright would fail here.
  ASSERT_TRUE(read_file_text(link, 1 << 20, &text, &err)) << err;
  EXPECT_EQ(text, "mine\n");
}
