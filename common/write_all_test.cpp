/*
 * Runs write_all on real descriptors: a blocking pipe, a non-blocking pipe and two that fail. In
 * the pipe tests a second thread reads, since the blocks are larger than the pipe and writing
 * could not finish without it.
 */
#include "common/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

TEST(WriteAll, WritesABlockLargerThanAPipeHolds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string block(5 << 20, 'x');
  std::string read_back;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
      read_back.append(buffer, static_cast<size_t>(n));
    }
  });
  std::string err;
  EXPECT_TRUE(write_all(fds[1], block.data(), block.size(), &err)) << err;
  // The reader's loop ends only when read returns 0, which needs the write end closed; otherwise
  // join would wait forever.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  // Compared as a bool so that a failure does not print megabytes.
  EXPECT_TRUE(read_back == block);
}

TEST(WriteAll, WaitsWhileANonBlockingPipeIsFull) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Only the write end is made non-blocking; the reader still waits for data.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  const std::string block(3 << 20, 'y');
  size_t read_back = 0;
  std::thread reader([&] {
    char buffer[4096];  // slowly, in small reads
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
      read_back += static_cast<size_t>(n);
    }
  });
  std::string err;
  EXPECT_TRUE(write_all(fds[1], block.data(), block.size(), &err)) << err;
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(read_back, block.size());
}

TEST(WriteAll, ReportsTheSystemsReason) {
  // On Linux, every write to this device fails with ENOSPC.
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  std::string err;
  EXPECT_FALSE(write_all(full, "abc", 3, &err));
  EXPECT_EQ(err, "cannot write standard output: No space left on device");
  close(full);
  EXPECT_FALSE(write_all(-1, "abc", 3, &err));
  EXPECT_EQ(err, "cannot write standard output: Bad file descriptor");
}

}  // namespace
