// End-to-end runs of the built scenarios binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sanitizer.h"

namespace {

enum class Output { kFile, kDevFull, kClosed };

struct Outcome {
  bool exited = false;
  int status = -1;  // the exit status, or the signal when !exited
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the binary as `program` with `args`, standard output as asked, and at
// most `address_space` bytes of address space when that is not 0.
Outcome run(const std::vector<std::string>& args, Output output = Output::kFile,
            rlim_t address_space = 0, const char* program = SCENARIOS_BINARY) {
  char out_path[] = "/tmp/scenarios_out_XXXXXX";
  char err_path[] = "/tmp/scenarios_err_XXXXXX";
  const int out_fd = mkstemp(out_path);
  const int err_fd = mkstemp(err_path);
  // No program name at all when `program` is null.
  std::vector<char*> argv;
  if (program != nullptr) argv.push_back(const_cast<char*>(program));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A hang ends in SIGXCPU instead of blocking the suite.
    const struct rlimit cpu = {30, 30};
    setrlimit(RLIMIT_CPU, &cpu);
    if (address_space != 0) {
      const struct rlimit as = {address_space, address_space};
      setrlimit(RLIMIT_AS, &as);
    }
    dup2(err_fd, STDERR_FILENO);
    if (output == Output::kFile) dup2(out_fd, STDOUT_FILENO);
    if (output == Output::kDevFull) {
      const int full = open("/dev/full", O_WRONLY);
      dup2(full, STDOUT_FILENO);
    }
    if (output == Output::kClosed) close(STDOUT_FILENO);
    execv(SCENARIOS_BINARY, argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(out_fd);
  close(err_fd);
  Outcome result;
  result.exited = WIFEXITED(wait_status);
  result.status =
      result.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  unlink(out_path);
  unlink(err_path);
  return result;
}

// The example command line, with positions (1 to 15) set to other texts.
std::vector<std::string> example(
    const std::vector<std::pair<int, std::string>>& changes = {}) {
  std::vector<std::string> args = {
      "7",   "25",      "10",     "4",  "2",       "true", "false", "0",
      "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16",   "0.5"};
  for (const auto& [position, text] : changes) args[position - 1] = text;
  return args;
}

const char kUsageTail[] =
    " <seed> <simtime> <wakeupevery> <wakeupfor> <n_nodes> <extended> <hint>"
    " <poff> <pon> <prx> <ptx> <datasize> <bitrate> <hintsize> <latency>\n";

TEST(CommandLine, WritesTheDocument) {
  std::srand(7);
  std::vector<unsigned> r;
  for (int i = 0; i < 6; ++i)
    r.push_back(static_cast<unsigned>(std::rand()) % 7);
  const Outcome result = run(example());
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::ostringstream expected;
  expected << "{\n    \"seed\": 7,\n    \"bitrate\": \"250kbps\",\n"
              "    \"latency\": 0.5,\n    \"extended\": true,\n"
              "    \"hint_size\": 16,\n    \"nodes\": {\n";
  for (int node = 0; node < 2; ++node) {
    expected << "        \"on" << node << "\": {\n"
             << "            \"use_hint\": false,\n"
                "            \"power_off\": 0.0,\n"
                "            \"power_on\": 2.5,\n"
                "            \"power_rx\": 0.00002,\n"
                "            \"power_tx\": 1.5e-7,\n"
             << "            \"is_sender\": " << (node == 0 ? "true" : "false")
             << ",\n            \"data_size\": 32,\n"
                "            \"wake_ts\": [\n";
    for (int k = 0; k < 3; ++k) {
      expected << "                " << 10 * k + r[3 * node + k] << ".0"
               << (k < 2 ? ",\n" : "\n");
    }
    expected << "            ],\n            \"wake_duration\": [\n"
                "                4.0,\n                4.0,\n"
                "                4.0\n            ]\n"
             << (node == 0 ? "        },\n" : "        }\n");
  }
  expected << "    }\n}";
  EXPECT_EQ(result.out, expected.str());
}

TEST(CommandLine, WrongCountPrintsUsage) {
  const std::vector<std::vector<std::string>> counts = {
      {},
      std::vector<std::string>(14, "1"),
      std::vector<std::string>(16, "1"),
      {"--help"}};
  for (const auto& args : counts) {
    const Outcome result = run(args);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1) << args.size();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              std::string("Usage: ") + SCENARIOS_BINARY + kUsageTail);
  }
  const Outcome named = run({"a"}, Output::kFile, 0, "./some/where/scenarios");
  EXPECT_EQ(named.err,
            std::string("Usage: ./some/where/scenarios") + kUsageTail);
  const Outcome nameless = run({}, Output::kFile, 0, nullptr);
  EXPECT_EQ(nameless.status, 1);
  EXPECT_EQ(nameless.err, std::string("Usage: scenarios") + kUsageTail);
}

TEST(CommandLine, Refusals) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } rows[] = {
      {example({{4, "2147483648"}}), 2,
       "scenarios: wakeupfor: not an integer in the signed 32-bit range: "
       "'2147483648'\n"},
      {example({{2, "abc"}}), 2, "scenarios: simtime: not a number: 'abc'\n"},
      {example({{15, "1e400"}}), 2,
       "scenarios: latency: overflows the range of a double: '1e400'\n"},
      {example({{4, "11"}}), 2,
       "scenarios: wakeupfor: the offset range is empty: wakeupfor 11 is "
       "wakeupevery 10 + 1 modulo 2^32\n"},
      {example({{3, "0"}}), 2,
       "scenarios: simtime: the wake-up schedule never ends: with wakeupevery "
       "0 the period starts never reach simtime 25 (the highest is 0)\n"},
      {example({{9, "nan"}}), 2, "scenarios: pon: not a finite number: nan\n"},
  };
  for (const auto& row : rows) {
    const Outcome result = run(row.args);
    EXPECT_TRUE(result.exited) << row.err;
    EXPECT_EQ(result.status, row.status) << row.err;
    EXPECT_EQ(result.out, "") << row.err;
    EXPECT_EQ(result.err, row.err);
  }
}

TEST(CommandLine, UnwritableOutput) {
  for (Output output : {Output::kDevFull, Output::kClosed}) {
    const Outcome result = run(example(), output);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, output == Output::kDevFull
                              ? "scenarios: cannot write standard output: No "
                                "space left on device\n"
                              : "scenarios: cannot write standard output: Bad "
                                "file descriptor\n");
  }
}

// Inputs that would hang, fault or exhaust the machine end at once instead.
TEST(Faults, EndWithinSecondsWithAStatusAndAMessage) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    rlim_t address_space;
    int status;
    const char* err;
  } rows[] = {
      {"large scenario in 512 MiB of address space",
       example({{2, "1000000"}, {5, "100"}}), rlim_t{512} << 20, 3,
       "scenarios: n_nodes: the scenario does not fit in memory: 100 nodes x "
       "100000 "
       "periods need about 856.69 MiB, above the 512.00 MiB of address-space "
       "limit\n"},
      {"2^32 - 1 nodes without a schedule", example({{2, "0"}, {5, "-1"}}), 0,
       3, nullptr},
      {"2^32 - 1 nodes with a schedule", example({{5, "-1"}}), 0, 3, nullptr},
      {"endless schedule", example({{2, "inf"}}), 0, 2,
       "scenarios: simtime: the wake-up schedule never ends: with wakeupevery "
       "10 the period starts never reach simtime inf (the highest is "
       "4294967294)\n"},
      {"offset range 0 with wakeupevery -1", example({{3, "-1"}, {4, "0"}}), 0,
       2,
       "scenarios: wakeupfor: the offset range is empty: wakeupfor 0 is "
       "wakeupevery 4294967295 + 1 modulo 2^32\n"},
      {"infinite figure with 2^32 - 1 nodes",
       example({{5, "-1"}, {11, "-inf"}}), 0, 2,
       "scenarios: ptx: not a finite number: -inf\n"},
  };
  for (const auto& row : rows) {
    if (row.address_space != 0 && kAddressSanitizer) continue;
    const auto start = std::chrono::steady_clock::now();
    const Outcome result = run(row.args, Output::kFile, row.address_space);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_TRUE(result.exited) << row.name << ": signal " << result.status;
    EXPECT_EQ(result.status, row.status) << row.name;
    EXPECT_EQ(result.out, "") << row.name;
    if (row.err != nullptr) {
      EXPECT_EQ(result.err, row.err) << row.name;
    } else {
      EXPECT_EQ(
          result.err.rfind("scenarios: n_nodes: the scenario does not fit in "
                           "memory: 4294967295 nodes x ",
                           0),
          0u)
          << row.name << ": " << result.err;
    }
    EXPECT_LT(seconds, 5.0) << row.name;
  }
}

}  // namespace
