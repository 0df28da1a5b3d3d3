// End-to-end runs of the built scenario-view binary where its output is
// awkward: a slow reader of a non-blocking pipe, a file-size limit.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
