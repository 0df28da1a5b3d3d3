// End-to-end runs of the built scenario-view binary where its output is
// awkward: a slow reader of a non-blocking pipe, a file-size limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_kit.h"

namespace {

// The generator's document for `args` (simtime and n_nodes of the example).
std::string document(const std::string& simtime, const std::string& nodes) {
  const Outcome made =
      run_program(SCENARIOS_BINARY, "scenarios",
                  {"7", simtime, "10", "4", nodes, "true", "false", "0", "2.5",
                   "0.00002", "1.5e-7", "32", "250kbps", "16", "0.5"});
  EXPECT_EQ(made.status, 0) << made.err;
  return made.out;
}

Outcome view(const std::vector<std::string>& args, const std::string& input,
             Output output) {
  ChildOptions options;
  options.output = output;
  options.has_input = true;
  options.input = input;
  return run_program(SCENARIO_VIEW_BINARY, "scenario-view", args, options);
}

TEST(ViewOutput, ASlowNonBlockingReaderGetsEveryByte) {
  // 100,000 nodes: a table of about 8 MB; 100 nodes of 1,000 wake-ups: a
  // plot of about 1.5 MB. Both far more than a pipe holds.
  const std::string many_nodes = document("0", "100000");
  const std::string many_wakeups = document("10000", "100");
  const struct {
    std::vector<std::string> args;
    const std::string& input;
  } rows[] = {
      {{"stats"}, many_nodes},
      {{"stats", "--format", "json"}, many_nodes},
      {{"plot"}, many_wakeups},
  };
  for (const auto& row : rows) {
    const Outcome piped = view(row.args, row.input, Output::kNonBlockingPipe);
    const Outcome filed = view(row.args, row.input, Output::kFile);
    EXPECT_TRUE(piped.exited) << row.args[0];
    EXPECT_EQ(piped.status, 0) << row.args[0] << ": " << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_GT(filed.out.size(), size_t{1} << 20) << row.args[0];
    EXPECT_TRUE(piped.out == filed.out)
        << row.args[0] << ": " << piped.out.size() << " of "
        << filed.out.size();
  }
}

TEST(ViewOutput, UnwritableOutputIsStatus3WithTheReason) {
  const struct {
    Output output;
    const char* err;
  } rows[] = {
      {Output::kDevFull,
       "scenario-view: cannot write standard output: No space left on "
       "device\n"},
      {Output::kClosed,
       "scenario-view: cannot write standard output: Bad file descriptor\n"},
      {Output::kFileOf100KiB,
       "scenario-view: cannot write standard output: File too large\n"},
  };
  const std::string big = document("10000", "100");
  for (const auto& row : rows) {
    const Outcome result = view({"plot"}, big, row.output);
    EXPECT_TRUE(result.exited) << row.err << ": signal " << result.status;
    EXPECT_EQ(result.status, 3) << row.err;
    EXPECT_EQ(result.err, row.err);
  }
}

// A document with a late sender: node a's first wake-up starts at a_start
// and the sender's at s_start (four digits each, so that versions differ
// only in those bytes near the start), then many nodes that make reading it
// take a while.
std::string late_sender(int a_start, int s_start) {
  std::string text =
      "{\"nodes\": {\"a\": {\"is_sender\": false, \"wake_ts\": [" +
      std::to_string(a_start) +
      ", 5000], \"wake_duration\": [4, 4]}, \"s\": "
      "{\"is_sender\": true, \"wake_ts\": [" +
      std::to_string(s_start) + ", 5001], \"wake_duration\": [4, 4]}";
  for (int k = 0; k < 20000; ++k) {
    text += ", \"f" + std::to_string(100000 + k) +
            "\": {\"is_sender\": false, \"wake_ts\": [7], \"wake_duration\": "
            "[2]}";
  }
  return text + "}}";
}

// A file rewritten in place between its two readings never pairs the rows of
// one version with the sender of the other: each run gives one version's
// figures, or says that the input changed. (The versions differ in a few
// bytes near the start, rewritten in one small write: a reading sees one
// version or the other there, never a mixture.) Paired wrongly, a's first
// meeting would be 1002 (a of the second, the sender of the first) or none.
TEST(ViewOutput, AFileChangedBetweenItsReadingsIsRefused) {
  const std::string versions[] = {late_sender(1000, 1001),
                                  late_sender(1002, 1005)};
  ASSERT_EQ(versions[0].size(), versions[1].size());
  char path[] = "/tmp/scenarios_changing_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, versions[0].data(), versions[0].size(), 0),
            static_cast<ssize_t>(versions[0].size()));
  std::string expected[2];
  for (int v = 0; v < 2; ++v) {
    ChildOptions options;
    options.has_input = true;
    options.input = versions[v];
    expected[v] = run_program(SCENARIO_VIEW_BINARY, "scenario-view",
                              {"stats", "--format", "csv"}, options)
                      .out;
  }
  ASSERT_NE(expected[0], expected[1]);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int v = 1; !stop; v ^= 1) {
      (void)!pwrite(fd, versions[v].data(), 200, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  int refused = 0;
  for (int run = 0; run < 40; ++run) {
    const Outcome result =
        run_program(SCENARIO_VIEW_BINARY, "scenario-view",
                    {"stats", "--format", "csv", path}, ChildOptions());
    if (result.status == 0) {
      EXPECT_TRUE(result.out == expected[0] || result.out == expected[1])
          << result.out;
    } else {
      ++refused;
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, std::string("scenario-view: ") + path +
                                ": the input changed while it was read\n");
    }
  }
  stop = true;
  writer.join();
  close(fd);
  unlink(path);
  std::cout << refused << " of 40 runs saw the file change\n";
}

}  // namespace
