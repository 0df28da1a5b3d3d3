/*
 * Checks the in-process generator against the program itself: arguments() varies one example list,
 * make() runs it and gathers the text, and expect_as_program() also runs the list as a child
 * process and compares the two endings. Further tests cover what single runs cannot show: several
 * threads at once, stops and refusals part way, memory running out, and figures made without the
 * text. A stop holds for the rest of a generator's life, so tests that stop one use a fresh
 * generator or stop it after their other cases.
 */
#include "run/generator_in_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "generator/scenario_parameters.h"
#include "run/figure_records.h"
#include "run/task_figures.h"
#include "tests/sanitizer.h"
#include "tests/test_kit.h"

namespace {

using Args = std::vector<std::string>;

// The machine's memory with nothing in use, as a sweep passes it.
MemoryLimit sweep_limit() {
  MemoryLimit limit = memory_limit();
  limit.in_use = 0;
  return limit;
}

// The program's arguments, `changes` (position from 1, text) put in.
Args arguments(std::initializer_list<std::pair<int, const char*>> changes) {
  // The example has 100 periods for each of its 5 nodes: the second argument, 1000, over the
  // third, 10. Tests scale the work by changing the second and the fifth.
  Args args = {"7",   "1000", "10",     "4",  "5",       "true", "false", "0",
               "2.5", "2e-5", "1.5e-7", "32", "250kbps", "16",   "0.5"};
  // Positions must lie from 1 to 15, as the index is not checked: {5, "1"} sets args[4]. The text
  // is copied into the list, so a caller's c_str() need only last for this call.
  for (const auto& change : changes) args[change.first - 1] = change.second;
  return args;
}

// What the in-process generator hands on, whole, and how it ended.
struct Made {
  GeneratorRun run;
  std::string text;
  // Pieces handed on; 0 tells that no text came out at all, as after a refusal or an early stop.
  int calls = 0;
};

Made make(Generator* generator, const Args& args) {
  Made made;
  made.run = generator->run(args, [&made](const char* data, size_t size) {
    made.text.append(data, size);
    ++made.calls;
    // Accepts every piece; a false here would end the run as killed by SIGTERM.
    return true;
  });
  return made;
}

// Fails unless the in-process run of `args` ends as the program's does:
// the same bytes, status and message.
void expect_as_program(Generator* generator, const Args& args,
                       const std::string& row) {
  const Outcome program = run_program(SCENARIOS_BINARY, "scenarios", args);
  const Made made = make(generator, args);
  // A failed ASSERT leaves this helper only, so the caller's loop goes on to its next row.
  ASSERT_TRUE(program.exited) << row;
  EXPECT_EQ(made.run.kind, GeneratorRun::kEnded) << row;
  EXPECT_TRUE(made.run.exited) << row;
  EXPECT_FALSE(made.run.stopped) << row;
  EXPECT_EQ(made.run.code, program.status) << row;
  EXPECT_EQ(made.run.messages, program.err) << row;
  // Pieces of 4 MiB, the last one shorter.
  EXPECT_EQ(made.calls, (program.out.size() + (4 << 20) - 1) >> 22) << row;
  // Compared inside EXPECT_TRUE, so that a mismatch prints the row and not megabytes of text.
  EXPECT_TRUE(made.text == program.out) << row << ": the texts differ";
}

}  // namespace

TEST(GeneratorInProcess, EndsAsTheProgramOnAwkwardArguments) {
  // No row states its expected ending: that comes from running the program on the same arguments,
  // so rows that are refused and rows that give text are checked alike.
  const struct {
    const char* row;
    std::initializer_list<std::pair<int, const char*>> changes;
  } kRows[] = {
      {"the example", {}},
      {"no period", {{2, "0"}}},
      {"a negative simtime", {{2, "-5"}}},
      {"one node", {{5, "1"}}},
      {"no node", {{5, "0"}}},
      {"400 nodes", {{5, "400"}}},
      {"wakeupfor equals wakeupevery", {{4, "10"}}},
      {"wakeupfor above wakeupevery", {{4, "25"}}},
      {"an empty offset range", {{4, "11"}}},
      {"wakeupevery 0", {{3, "0"}}},
      {"wakeupevery 0 and no period", {{2, "0"}, {3, "0"}}},
      {"the cursor wraps", {{2, "3500000000"}, {3, "3000000000"}}},
      {"endless past the highest start",
       {{2, "4294967295"}, {3, "3000000000"}}},
      {"one period of 2^32 - 1", {{2, "4294967295"}, {3, "-1"}, {4, "7"}}},
      {"an endless schedule", {{2, "4294967295.5"}, {3, "2"}}},
      {"a fractional simtime", {{2, "99.5"}}},
      {"simtime as an exponent", {{2, "1e3"}}},
      {"simtime in hexadecimal", {{2, "0x3e8"}}},
      {"lenient integers", {{1, "12abc"}, {3, " 10x"}, {5, "3.9"}}},
      {"the lowest seed", {{1, "-2147483648"}}},
      {"seed past its range", {{1, "99999999999"}}},
      {"seed -1", {{1, "-1"}}},
      {"a non-numeric simtime", {{2, "abc"}}},
      {"simtime overflows", {{2, "1e999"}}},
      {"a fractional wakeupfor", {{4, "4.5"}}},
      {"wakeupfor out of range", {{4, "3000000000"}}},
      {"a NaN power", {{9, "nan"}}},
      {"an infinite latency", {{15, "inf"}}},
      {"a bitrate not UTF-8",
       {{13,
         "\xff"
         "kbps"}}},
      {"an empty bitrate", {{13, ""}}},
      {"a bitrate to escape", {{13, "\"a\\b\"\t\x01"}}},
      {"flags other than true", {{6, "TRUE"}, {7, "true"}}},
      {"a power as an exponent", {{8, "-1.5E-300"}}},
      {"too large to fit", {{2, "4e9"}, {3, "1"}, {5, "4000000000"}}},
  };
  // One generator serves all rows, so a refused run must leave nothing behind that changes the
  // next.
  GeneratorInProcess generator(sweep_limit());
  for (const auto& row : kRows) {
    expect_as_program(&generator, arguments(row.changes), row.row);
  }
  // A count other than fifteen: the usage line, status 1.
  const Made usage = make(&generator, {"1", "2"});
  EXPECT_EQ(usage.run.code, 1);
  EXPECT_EQ(usage.run.messages, usage_line("scenarios"));
  EXPECT_EQ(usage.calls, 0);
}

TEST(GeneratorInProcess, EndsAsTheProgramOnRandomTasks) {
  // A fixed seed makes the tasks the same at each run with the same standard library, so a failing
  // task number can be run again.
  std::mt19937 random(20261225);
  auto pick = [&random](uint32_t low, uint32_t high) {
    return std::to_string(
        std::uniform_int_distribution<uint32_t>(low, high)(random));
  };
  GeneratorInProcess generator(sweep_limit());
  for (int task = 0; task < 300; ++task) {
    // Starts at 1, as a zero third argument has rows of its own above. The fourth argument goes up
    // to 6000 whatever this is, so it can exceed the third.
    const std::string every = pick(1, 5000);
    // The cast brings in negative seeds: a draw of 4294967295 becomes -1.
    const std::string seed = std::to_string(static_cast<int32_t>(random()));
    // A braced list is evaluated from left to right, so the draws keep their order; moving an
    // entry changes all tasks after it.
    const Args args = {seed,
                       pick(0, 60000),
                       every,
                       pick(0, 6000),
                       pick(1, 12),
                       pick(0, 1) == "1" ? "true" : "false",
                       pick(0, 1) == "1" ? "true" : "false",
                       pick(0, 9),
                       pick(1, 9) + "." + pick(0, 99),
                       pick(0, 99) + "e-6",
                       "1.5e-7",
                       pick(0, 4096),
                       "250kbps",
                       pick(0, 64),
                       pick(0, 9) + ".25"};
    expect_as_program(&generator, args, "task " + std::to_string(task));
  }
}

TEST(GeneratorInProcess, ThreadsAtOnceGiveTheBytesOfOne) {
  std::vector<Args> tasks;
  for (int i = 0; i < 48; ++i) {
    // Spreads the seeds from -100 to 372093, each different, so that a text stored under the wrong
    // index would show.
    const std::string seed = std::to_string(i * 7919 - 100);
    tasks.push_back(arguments({{1, seed.c_str()}, {5, "20"}, {2, "5000"}}));
  }
  GeneratorInProcess generator(sweep_limit());
  std::vector<std::string> alone;
  for (const Args& task : tasks) alone.push_back(make(&generator, task).text);
  // Sized before the threads start: each writes only its own elements and the vector never
  // reallocates, so no lock is needed.
  std::vector<std::string> together(tasks.size());
  std::vector<std::thread> threads;
  constexpr size_t kThreads = 6;
  for (size_t t = 0; t < kThreads; ++t) {
    // `t` is copied because the loop goes on changing it; the rest is shared by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      // Deals the tasks out in strides: thread 0 takes 0, 6, ... 42 and thread 5 takes 5, 11, ...
      // 47, eight each with none shared.
      for (size_t i = t; i < tasks.size(); i += kThreads) {
        together[i] = make(&generator, tasks[i]).text;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < tasks.size(); ++i) {
    // Without this, runs that failed both times would pass as two equal empty texts.
    EXPECT_FALSE(alone[i].empty()) << "task " << i;
    EXPECT_TRUE(together[i] == alone[i]) << "task " << i;
  }
}

TEST(GeneratorInProcess, StopEndsRunsUnderWayAndLaterOnes) {
  // Each far longer to build than the wait: 4,000 nodes of 1,000 periods,
  // and one node of 20 million.
  const Args kLarge[] = {arguments({{5, "4000"}, {2, "10000"}}),
                         arguments({{5, "1"}, {2, "200000000"}})};
  for (const Args& large : kLarge) {
    // Made anew for each size, since nothing sets stopped_ back to false.
    GeneratorInProcess generator(sweep_limit());
    // run() blocks the calling thread, so the stop has to come from another one.
    std::thread stopper([&generator] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      generator.stop();
    });
    const Made under_way = make(&generator, large);
    stopper.join();
    // The second run starts after the stop. Its example arguments would otherwise give a text, so
    // its lack of one shows that it did not start.
    for (const Made& made : {under_way, make(&generator, arguments({}))}) {
      // large[4], the node count ("4000" or "1"), names the case.
      EXPECT_TRUE(made.run.stopped) << large[4];
      EXPECT_FALSE(made.run.exited) << large[4];
      // With `exited` false, `code` holds the signal and not an exit status.
      EXPECT_EQ(made.run.code, SIGTERM) << large[4];
      EXPECT_EQ(made.calls, 0) << large[4];
    }
  }
}

// A stop while the text is handed on, as it is compressed, drops the rest.
TEST(GeneratorInProcess, StopEndsARunBetweenTwoPiecesOfItsText) {
  // Some 23 MB of text: 5 nodes of 100,000 periods.
  const Args args = arguments({{2, "1000000"}});
  // Proves first, on a generator of its own, that these arguments give the full text when nothing
  // stops them; at 23 MB that is about six pieces, so a stop after the first has something to
  // drop.
  GeneratorInProcess whole(sweep_limit());
  expect_as_program(&whole, args, "the whole text");

  GeneratorInProcess generator(sweep_limit());
  int calls = 0;
  const GeneratorRun run = generator.run(args, [&](const char*, size_t size) {
    // A full piece of 4194304 bytes, hence not the shorter last one.
    EXPECT_EQ(size, size_t{4} << 20);
    ++calls;
    // Called from within the sink, on the thread of the run, so the flag is surely set before a
    // second piece could be handed on.
    generator.stop();
    // The piece is accepted, so what ends the run is the stop and not a refusal.
    return true;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(run.stopped);
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.code, SIGTERM);
}

TEST(GeneratorInProcess, ARefusedTextEndsTheRunAsKilled) {
  GeneratorInProcess generator(sweep_limit());
  const GeneratorRun run =
      generator.run(arguments({}), [](const char*, size_t) { return false; });
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.code, SIGTERM);
  // Tells a refusal from a stop, as both end with SIGTERM: here stop() was never called.
  EXPECT_FALSE(run.stopped);
}

TEST(GeneratorInProcess, ATaskOutOfMemoryFailsAloneWithTheProgramsMessage) {
  if (kAddressSanitizer) GTEST_SKIP() << "no address-space limit under ASan";
  // Admitted against far more than the 256 MiB of address space it gets
  // beyond what this process maps already: the tree of 2,000 nodes x
  // 100,000 periods takes some 6 GiB.
  ChildOptions small_space;
  small_space.output = Output::kDevNull;
  // The limit counts what is mapped already, so the current size is added to the 268435456 bytes
  // meant for the run.
  small_space.address_space = process_status_bytes("VmSize") + (256 << 20);
  const Outcome outcome = run_in_child(
      [] {
        // Claims 1 TiB with nothing in use, so that admission lets the large task through and the
        // failure comes from the allocation itself.
        GeneratorInProcess generator({uint64_t{1} << 40, "physical memory", 0});
        const Made large =
            make(&generator, arguments({{5, "2000"}, {2, "1000000"}}));
        // Run after the failure on the same generator: it succeeds only if the failed run gave its
        // memory back.
        const Made small = make(&generator, arguments({}));
        const bool small_made = small.run.code == 0 && small.calls == 1;
        // The checks are folded into the child's exit status, which the parent reads below; 0
        // means that all of them held.
        return large.run.exited && large.run.code == 3 &&
                       large.run.messages == "scenarios: out of memory\n" &&
                       large.calls == 0 && small_made
                   ? 0
                   : 1;
      },
      small_space);
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// Figures without the text are those of run()'s text, record for record;
// what they cannot be made for (a refusal, a power or energy the text would
// not read) is left to run(), and a stopped generator ends as run() does.
TEST(GeneratorInProcess, RunsForTheFiguresOfItsTextOrLeavesItToRun) {
  const struct {
    const char* row;
    Args args;
    // What run_for_figures() should return; false leaves the arguments to run().
    bool made;
  } cases[] = {
      {"example", arguments({}), true},
      {"power read as another", arguments({{9, "0.30000000000000004"}}), true},
      {"two nodes, simtime 1", arguments({{5, "2"}, {2, "1"}}), true},
      {"refused", arguments({{4, "x"}}), false},
      {"too few", Args{"1", "2"}, false},
      {"energy beyond a double", arguments({{9, "1.7976931348623157e308"}}),
       false},
  };
  GeneratorInProcess generator(sweep_limit());
  for (const auto& c : cases) {
    for (double min_overlap : {0.0, 1.5}) {
      // The span is the second argument read as a number, 1000 for the example, and goes to both
      // ways of making the figures.
      const double span =
          std::strtod(c.args.size() > 1 ? c.args[1].c_str() : "0", nullptr);
      GeneratorRun run;
      TaskResult figures;
      const bool made =
          generator.run_for_figures(c.args, min_overlap, span, &run, &figures);
      ASSERT_EQ(made, c.made) << c.row;
      // Without figures there is nothing to compare.
      if (!made) continue;
      EXPECT_TRUE(run.exited && run.code == 0 && !run.stopped) << c.row;
      const Made text = make(&generator, c.args);
      TaskResult reference;
      std::string err;
      ASSERT_TRUE(
          text_task_figures(text.text, min_overlap, span, &reference, &err))
          << c.row << ": " << err;
      std::string ours, theirs;
      // Both records get the same two leading numbers, so they can differ only through the
      // figures.
      encode_figure_record(1, 2, figures, &ours);
      encode_figure_record(1, 2, reference, &theirs);
      EXPECT_TRUE(ours == theirs) << c.row << " at " << min_overlap;
    }
  }
  // Comes after all the cases, since no later run of this generator would start.
  generator.stop();
  GeneratorRun run;
  TaskResult figures;
  // True although no figures were made: a stopped run has its ending in `run` and is not left to
  // run().
  EXPECT_TRUE(
      generator.run_for_figures(arguments({}), 0, 1000, &run, &figures));
  EXPECT_TRUE(run.stopped && !run.exited && run.code == SIGTERM);
}

TEST(GeneratorInProcess, NamesItsVersion) {
  std::string err;
  GeneratorInProcess generator(sweep_limit());
  EXPECT_EQ(generator.identity(&err),
            std::string("scenarios ") + SCENARIOS_VERSION);
  // A name that never fails must leave the message empty.
  EXPECT_EQ(err, "");
}
