// End-to-end runs of the built scenarios binary.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/example_arguments.h"
#include "tests/sanitizer.h"
#include "tests/test_kit.h"

namespace {

// Runs the generator as `program` with `args`, standard output as asked, and
// at most `address_space` bytes of address space when that is not 0.
Outcome run(const std::vector<std::string>& args, Output output = Output::kFile,
            rlim_t address_space = 0, const char* program = SCENARIOS_BINARY) {
  ChildOptions options;
  options.output = output;
  options.address_space = address_space;
  return run_program(SCENARIOS_BINARY, program, args, options);
}

// Runs the generator with a pseudo-terminal of `columns` columns (0: the
// system's default) as standard error; Outcome::err is what it showed.
Outcome run_on_terminal(const std::vector<std::string>& args, Output output,
                        unsigned short columns = 0) {
  ChildOptions options;
  options.output = output;
  options.terminal_stderr = true;
  options.terminal_columns = columns;
  return run_program(SCENARIOS_BINARY, "scenarios", args, options);
}

// A message without the figures that depend on the process's own size and
// on the machine.
std::string without_sizes(const std::string& message) {
  return message.substr(0, message.find(" need "));
}

const char kUsageTail[] =
    " <seed> <simtime> <wakeupevery> <wakeupfor> <n_nodes> <extended> <hint>"
    " <poff> <pon> <prx> <ptx> <datasize> <bitrate> <hintsize> <latency>\n";

TEST(CommandLine, WritesTheDocument) {
  std::srand(7);
  std::vector<unsigned> r;
  for (int i = 0; i < 6; ++i)
    r.push_back(static_cast<unsigned>(std::rand()) % 7);
  const Outcome result = run(example_arguments());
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

// Each refusal is one line with the program's prefix, the status of its
// kind and nothing on standard output.
TEST(CommandLine, Refusals) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } rows[] = {
      {example_arguments({{param::kWakeupFor, "2147483648"}}), 2,
       "wakeupfor: not an integer in the signed 32-bit range: '2147483648'"},
      {example_arguments({{param::kSimtime, "abc"}}), 2,
       "simtime: not a number: 'abc'"},
      {example_arguments({{param::kLatency, "1e400"}}), 2,
       "latency: overflows the range of a double: '1e400'"},
      {example_arguments({{param::kWakeupFor, "11"}}), 2,
       "wakeupfor: the offset range is empty: wakeupfor 11 is wakeupevery 10 "
       "+ 1 modulo 2^32"},
      {example_arguments({{param::kWakeupEvery, "0"}}), 2,
       "simtime: the wake-up schedule never ends: with wakeupevery 0 the "
       "period starts never reach simtime 25 (the highest is 0)"},
      {example_arguments({{param::kPon, "nan"}}), 2,
       "pon: not a finite number: nan"},
      {example_arguments({{param::kBitrate, "250\xffkbps"}}), 2,
       "bitrate: not valid UTF-8: '250\\xFFkbps'"},
      {example_arguments({{param::kBitrate, "a\nb"}}), 0, ""},
  };
  for (const auto& row : rows) {
    const Outcome result = run(row.args);
    EXPECT_TRUE(result.exited) << row.err;
    EXPECT_EQ(result.status, row.status) << row.err;
    if (row.status == 0) {
      EXPECT_EQ(result.err, "");
      continue;
    }
    EXPECT_EQ(result.out, "") << row.err;
    EXPECT_EQ(result.err, std::string("scenarios: ") + row.err + "\n");
  }
}

TEST(CommandLine, UnwritableOutput) {
  for (Output output : {Output::kDevFull, Output::kClosed}) {
    const Outcome result = run(example_arguments(), output);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, output == Output::kDevFull
                              ? "scenarios: cannot write standard output: No "
                                "space left on device\n"
                              : "scenarios: cannot write standard output: Bad "
                                "file descriptor\n");
  }
}

TEST(CommandLine, NonBlockingOutputIsWaitedFor) {
  const std::vector<std::string> args =
      example_arguments({{param::kSimtime, "100000"}, {param::kNodes, "10"}});
  const Outcome piped = run(args, Output::kNonBlockingPipe);
  const Outcome filed = run(args);
  EXPECT_TRUE(piped.exited);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_GT(filed.out.size(), size_t{1} << 20);  // far more than a pipe holds
  EXPECT_TRUE(piped.out == filed.out);
}

// On a terminal, a long run draws a progress line on standard error and
// erases it at the end; elsewhere standard error stays empty (every other
// test here checks that).
TEST(CommandLine, ShowsProgressOnATerminal) {
  // 30 nodes x 100,000 periods: about 141 MB of text.
  const Outcome result = run_on_terminal(
      example_arguments({{param::kSimtime, "1000000"}, {param::kNodes, "30"}}),
      Output::kDevNull);
  const std::string& shown = result.err;
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << shown;
  EXPECT_EQ(shown.rfind("\rscenarios: building nodes: 1 of 30\033[K", 0), 0u)
      << shown;
  EXPECT_NE(shown.find("\rscenarios: rendering the text\033[K"),
            std::string::npos);
  EXPECT_EQ(shown.find('\n'), std::string::npos);  // one line, redrawn
  const std::string erase = "\r\033[K";
  EXPECT_EQ(shown.substr(shown.size() - erase.size()), erase);
}

// The progress line on a terminal narrower than it, and with a reader that
// closes the pipe early: cut to the width, erased, and the run ends by
// SIGPIPE as any filter does.
TEST(CommandLine, ProgressFitsTheTerminalAndIsErasedWhenThePipeCloses) {
  const Outcome result = run_on_terminal(
      example_arguments({{param::kSimtime, "1000000"}, {param::kNodes, "30"}}),
      Output::kPipeClosedEarly, 24);
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.status, SIGPIPE);
  EXPECT_EQ(result.out.size(), 100u);
  const std::string& shown = result.err;
  EXPECT_EQ(shown.rfind("\rscenarios: building nod\033[K", 0), 0u) << shown;
  EXPECT_EQ(shown.find("\rscenarios: rendering the text"), std::string::npos);
  const std::string erase = "\r\033[K";
  ASSERT_GE(shown.size(), erase.size());
  EXPECT_EQ(shown.substr(shown.size() - erase.size()), erase) << shown;
}

// A text below 64 MiB gets no progress line, however large the tree.
TEST(CommandLine, NoProgressBelow64MiBOfText) {
  // 7 nodes x 100,000 periods: 44 MiB of text, 109 MiB at the peak.
  const Outcome result = run_on_terminal(
      example_arguments({{param::kSimtime, "1000000"}, {param::kNodes, "7"}}),
      Output::kDevNull);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

TEST(CommandLine, AFileSizeLimitIsAFailedWrite) {
  const Outcome result = run(
      example_arguments({{param::kSimtime, "10000"}, {param::kNodes, "10"}}),
      Output::kFileOf100KiB);
  EXPECT_TRUE(result.exited) << "signal " << result.status;
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err,
            "scenarios: cannot write standard output: File too large\n");
}

// Under address-space limits from 32 MiB to 1 GiB, scenarios around the
// boundary of what fits are written whole or refused up front: memory never
// runs out once a run is accepted, and one just inside the boundary is taken.
TEST(Faults, AnAcceptedRunNeverRunsOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "no small address space under ASan";
  for (rlim_t mib : {32, 64, 256, 1024}) {
    const rlim_t limit = mib << 20;
    // Nodes of one period each (about 1.2 kB a node), and one node of many
    // periods (about 80 bytes a period).
    const struct {
      ArgumentChanges (*changes)(double);
      double per_unit;
    } families[] = {
        {[](double n) -> ArgumentChanges {
           return {{param::kSimtime, "1"},
                   {param::kNodes, std::to_string(static_cast<uint64_t>(n))}};
         },
         1200},
        {[](double n) -> ArgumentChanges {
           return {
               {param::kSimtime, std::to_string(static_cast<uint64_t>(n) * 10)},
               {param::kNodes, "1"}};
         },
         80},
    };
    for (const auto& family : families) {
      const double guess = static_cast<double>(limit) / family.per_unit;
      bool taken = false;
      for (double share : {0.5, 0.7, 0.85, 1.0, 1.15}) {
        const Outcome result =
            run(example_arguments(family.changes(guess * share)),
                Output::kDevNull, limit);
        const std::string name = std::to_string(mib) + " MiB, " +
                                 std::to_string(share) + " of the guess";
        EXPECT_TRUE(result.exited) << name;
        if (result.status == 0) {
          taken = true;
          continue;
        }
        EXPECT_EQ(result.status, 3) << name;
        EXPECT_EQ(result.err.find("scenarios: the scenario does not fit"), 0u)
            << name << ": " << result.err;
      }
      EXPECT_TRUE(taken) << mib << " MiB, " << family.per_unit;
    }
  }
}

// Inputs that would hang, fault or exhaust the machine end at once instead.
TEST(Faults, EndWithinSecondsWithAStatusAndAMessage) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    rlim_t address_space;
    int status;
    const char* err;  // up to the figures that depend on the machine
  } rows[] = {
      {"large scenario in 512 MiB of address space",
       example_arguments(
           {{param::kSimtime, "1000000"}, {param::kNodes, "100"}}),
       rlim_t{512} << 20, 3,
       "the scenario does not fit in memory: 100 nodes x 100000 periods = "
       "10000000 wake-ups"},
      {"2^32 - 1 nodes without a schedule",
       example_arguments({{param::kSimtime, "0"}, {param::kNodes, "-1"}}), 0, 3,
       "the scenario does not fit in memory: 4294967295 nodes x 0 periods = "
       "0 wake-ups"},
      {"2^32 - 1 nodes with a schedule",
       example_arguments({{param::kNodes, "-1"}}), 0, 3,
       "the scenario does not fit in memory: 4294967295 nodes x 3 periods = "
       "12884901885 wake-ups"},
      {"endless schedule", example_arguments({{param::kSimtime, "inf"}}), 0, 2,
       "simtime: the wake-up schedule never ends: with wakeupevery 10 the "
       "period starts never reach simtime inf (the highest is 4294967294)\n"},
      {"offset range 0 with wakeupevery -1",
       example_arguments(
           {{param::kWakeupEvery, "-1"}, {param::kWakeupFor, "0"}}),
       0, 2,
       "wakeupfor: the offset range is empty: wakeupfor 0 is wakeupevery "
       "4294967295 + 1 modulo 2^32\n"},
      {"infinite figure with 2^32 - 1 nodes",
       example_arguments({{param::kNodes, "-1"}, {param::kPtx, "-inf"}}), 0, 2,
       "ptx: not a finite number: -inf\n"},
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
    EXPECT_EQ(without_sizes(result.err), std::string("scenarios: ") + row.err)
        << row.name;
    EXPECT_LT(seconds, 5.0) << row.name;
  }
}

}  // namespace
