/*
 * Tests the admission of scenarios in two ways. The CheckScenario tests compare verdicts and
 * messages for made-up limits, without building anything. The EstimateScenarioBytes test holds the
 * size model against real runs: it forks a child per scenario, lets it build and write the
 * document, and gets the growth of the child's address space back through a pipe. Figures come
 * from /proc/self/status, so that part needs Linux.
 */
#include "scenario_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "example_arguments.h"
#include "sanitizer.h"
#include "scenario_document.h"

namespace {

TEST(CheckScenario, Refusals) {
  const MemoryLimit plenty{uint64_t{1} << 40, "physical memory"};
  // The text "-1" for argument 5 becomes 4294967295 nodes, and for argument 3 a wakeupevery of
  // 4294967295, whose successor wraps to 0 and so equals a wakeupfor of 0.
  const struct {
    ScenarioParameters params;
    Verdict verdict;
    const char* err;
    MemoryLimit limit;
    bool whole = true;  // otherwise err is the message's start
  } rows[] = {
      {example_parameters({{4, "11"}}), Verdict::kInvalid,
       "wakeupfor: the offset range is empty: wakeupfor 11 is wakeupevery 10 "
       "+ 1 modulo 2^32",
       plenty},
      {example_parameters({{3, "-1"}, {4, "0"}}), Verdict::kInvalid,
       "wakeupfor: the offset range is empty: wakeupfor 0 is wakeupevery "
       "4294967295 + 1 modulo 2^32",
       plenty},
      {example_parameters({{3, "0"}, {4, "0"}}), Verdict::kInvalid,
       "simtime: the wake-up schedule never ends: with wakeupevery 0 the "
       "period starts never reach simtime 25 (the highest is 0)",
       plenty},
      {example_parameters({{2, "inf"}}), Verdict::kInvalid,
       "simtime: the wake-up schedule never ends: with wakeupevery 10 the "
       "period starts never reach simtime inf (the highest is 4294967294)",
       plenty},
      {example_parameters({{11, "-inf"}}), Verdict::kInvalid,
       "ptx: not a finite number: -inf", plenty},
      {example_parameters({{5, "0"}, {15, "nan"}}), Verdict::kInvalid,
       "latency: not a finite number: nan", plenty},
      {example_parameters({{2, "1e9"}, {3, "1"}, {4, "0"}, {5, "-1"}}),
       Verdict::kTooLarge,
       "the scenario does not fit in memory: 4294967295 nodes x 1000000000 "
       "periods = 4294967295000000000 wake-ups need about",
       plenty, false},
      {example_parameters({{2, "1000000"}, {5, "100"}}), Verdict::kTooLarge,
       "the scenario does not fit in memory: 100 nodes x 100000 periods = "
       "10000000 wake-ups need about 787.24 MiB, above the 512.00 MiB of "
       "address-space limit",
       MemoryLimit{uint64_t{512} << 20, "address-space limit", 6 << 20}},
      // Too many periods for one node: nodes and periods named, not blamed.
      {example_parameters({{2, "2147483648"}, {5, "3"}}), Verdict::kTooLarge,
       "the scenario does not fit in memory: 3 nodes x more than 29826162 "
       "periods = more than 89478486 wake-ups need more than 7.39 GiB, above "
       "the 2.00 GiB of address-space limit",
       MemoryLimit{uint64_t{2} << 30, "address-space limit", 6 << 20}},
  };
  for (const auto& row : rows) {
    std::string err;
    // The expected message is printed on a mismatch to tell which row failed, as the rows have no
    // names.
    EXPECT_EQ(check_scenario(row.params, row.limit, &err), row.verdict)
        << row.err;
    EXPECT_EQ(row.whole ? err : err.substr(0, std::string(row.err).size()),
              row.err);
  }
}

TEST(CheckScenario, WithoutNodesOnlyLatencyMatters) {
  // An endless schedule, an empty offset range and infinite powers are never
  // reached when there is no node.
  std::string err;
  // Latency, argument 15, is left at the example's finite value; a nan there would be refused even
  // without nodes.
  EXPECT_EQ(check_scenario(example_parameters({{2, "inf"},
                                               {3, "0"},
                                               {4, "1"},
                                               {5, "0"},
                                               {8, "nan"},
                                               {9, "inf"},
                                               {10, "-inf"},
                                               {11, "nan"}}),
                           MemoryLimit{1 << 30, "physical memory"}, &err),
            Verdict::kAccepted)
      << err;
}

TEST(CheckScenario, ComparesTheEstimateWithTheLimit) {
  const ScenarioParameters p = example_parameters({{2, "1000000"}, {5, "100"}});
  const double bytes = estimate_scenario_bytes(p, 100000);
  std::string err;
  // The two limits lie just above and 1 KiB below the estimate, so a change in what is compared
  // shows up as a wrong verdict.
  EXPECT_EQ(check_scenario(p, MemoryLimit{uint64_t(bytes) + 1, "x"}, &err),
            Verdict::kAccepted);
  EXPECT_EQ(check_scenario(p, MemoryLimit{uint64_t(bytes) - 1024, "x"}, &err),
            Verdict::kTooLarge);
}

// The address space the process holds now, and the most it has held, from
// /proc/self/status.
uint64_t status_bytes(const char* field) {
  // The field is given with its colon, and the number is read from after it. The kernel counts in
  // units of 1024 bytes, so 6144 becomes 6291456. A file that cannot be opened or a field that is
  // not found gives 0.
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  unsigned long long kib = 0;
  while (status != nullptr && std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, std::strlen(field)) == 0) {
      kib = std::strtoull(line + std::strlen(field) + 1, nullptr, 10);
      break;
    }
  }
  if (status != nullptr) std::fclose(status);
  return uint64_t{kib} << 10;
}

// Builds and writes the scenario in a child and returns what its address
// space grew by at the peak.
uint64_t measured_growth(const ScenarioParameters& p) {
  // The peak of a process never falls, so each scenario needs a process of its own: in a shared
  // one, a large scenario would hide the growth of a smaller one after it.
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    // This must be read before the document exists, as the growth is counted from here.
    const uint64_t before = status_bytes("VmSize:");
    std::srand(static_cast<unsigned>(p.seed));
    {
      const ScenarioDocument document = build_scenario_document(p);
      // Writing to /dev/null still renders the whole text, so its memory counts towards the peak
      // while the output is dropped.
      const int null = open("/dev/null", O_WRONLY);
      std::string err;
      write_scenario(document, null, &err);
    }
    // The document is already destroyed here, which does not matter because VmPeak keeps the
    // highest size reached.
    const uint64_t growth = status_bytes("VmPeak:") - before;
    (void)!write(fds[1], &growth, sizeof growth);
    // _exit leaves without running the exit handlers or flushing the stdio buffers copied from the
    // test process, which would otherwise act twice.
    _exit(0);
  }
  // The parent must close its own write end, or the read below would wait forever if the child
  // died without writing. With it closed, the read ends and growth stays 0.
  close(fds[1]);
  uint64_t growth = 0;
  (void)!read(fds[0], &growth, sizeof growth);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return growth;
}

// The estimate is above what a run takes, and within 15% of it with the
// program's own few MiB: many small nodes, one node of many periods, and
// sizes just past a slab's doubling.
TEST(EstimateScenarioBytes, BoundsARealRunClosely) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory";
  const double kProgram = 6 << 20;  // the generator's own, measured
  const struct {
    ArgumentChanges changes;
    // The count is written out by hand because the estimate takes it as an argument: simtime 100
    // with a period every 10 gives 10, and simtime 1 gives the single period that starts at 0.
    uint64_t periods;
  } rows[] = {
      {{{2, "1"}, {5, "1"}}, 1},
      {{{2, "0"}, {5, "5000"}}, 0},
      {{{2, "100"}, {5, "30000"}}, 10},
      {{{2, "1000"}, {3, "1"}, {4, "1"}, {5, "2071"}}, 1000},
      {{{2, "100000"}, {5, "100"}}, 10000},
      {{{2, "1"}, {5, "200000"}}, 1},
      {{{2, "2000000"}, {5, "2"}}, 200000},
  };
  for (const auto& row : rows) {
    const ScenarioParameters p = example_parameters(row.changes);
    const double estimate = estimate_scenario_bytes(p, row.periods);
    const double growth = static_cast<double>(measured_growth(p));
    EXPECT_GE(estimate, growth) << p.n_nodes << " nodes";
    // Adding kProgram to both sides keeps small scenarios from failing on a few pages. With a
    // growth of 1 MiB the bound is 1.15 x 7 = 8.05 MiB, so the estimate may reach 2.05 MiB.
    EXPECT_LE(estimate + kProgram, 1.15 * (growth + kProgram))
        << p.n_nodes << " nodes: " << estimate << " for " << growth;
  }
}

}  // namespace
