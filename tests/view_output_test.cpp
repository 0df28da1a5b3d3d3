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

#include "test_kit.h"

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

// A document with a late sender, its numbers of one width: `shift` moves the
// sender's wake-ups without changing the document's length.
std::string late_sender(int shift) {
  std::string starts;
  std::string shifted;
  std::string lengths;
  for (int k = 0; k < 100000; ++k) {
    const std::string sep = k == 0 ? "" : ",";
    starts += sep + std::to_string(1000000 + 10 * k);
    shifted += sep + std::to_string(1000000 + 10 * k + shift);
    lengths += sep + "4";
  }
  return "{\"nodes\": {\"a\": {\"is_sender\": false, \"wake_ts\": [" + starts +
         "], \"wake_duration\": [" + lengths +
         "]}, \"s\": {\"is_sender\": true, \"wake_ts\": [" + shifted +
         "], \"wake_duration\": [" + lengths + "]}}}";
}

// A file rewritten in place between its two readings never pairs the rows of
// one version with the sender of the other: each run gives one version's
// figures, or says that the input changed.
TEST(ViewOutput, AFileChangedBetweenItsReadingsIsRefused) {
  const std::string versions[] = {late_sender(1), late_sender(3)};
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
      (void)!pwrite(fd, versions[v].data(), versions[v].size(), 0);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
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
