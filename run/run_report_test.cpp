/*
 * Runs a table of finished, stopped and failing runs through run_report and run_status and
 * compares the exact line and exit status. Small lambdas build the RunCounts: counts fills in the
 * usual fields, and unwritten and cut each take such a value and return it with the rarer ones
 * added. Nothing is run and no folder is touched, so each row must itself hold counts that agree
 * with one another.
 */
#include "run/run_report.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(RunReport, SaysHowTheRunWentAndEndsWithItsStatus) {
  // Counts without a task left not recorded.
  auto counts = [](uint64_t tasks, uint64_t done, uint64_t skipped,
                   uint64_t failed, uint64_t output, uint64_t worker,
                   uint64_t finished, int signal) {
    RunCounts c;
    c.tasks = tasks;
    c.done = done;
    c.skipped = skipped;
    c.failed = failed;
    c.output_errors = output;
    c.worker_errors = worker;
    // Given by hand and not added up here. It must equal done + skipped + failed + unrecorded, or
    // the "not started" part of the line comes out wrong: 4 + 1 + 1 = 6 of 10 leaves 4.
    c.finished = finished;
    c.signal = signal;
    return c;
  };
  // Counts of a run whose rows could not all be written, for `why`.
  auto unwritten = [](RunCounts c, uint64_t unrecorded,
                      const std::string& why) {
    // The counts come in by value, so the caller's are left alone. `finished` must already include
    // these tasks: 5 done and 3 unrecorded make the 8 passed to counts.
    c.unrecorded = unrecorded;
    c.output_error = why;
    return c;
  };
  // Counts of a run stopped with `cut_short` tasks under way.
  auto cut = [](RunCounts c, uint64_t cut_short) {
    // Unlike unrecorded tasks, these are not part of `finished`; the report takes them off
    // separately.
    c.cut_short = cut_short;
    return c;
  };
  // Shared by the rows in which some tasks stay unrecorded under a file-size limit, once in a run
  // that reached its end and once in a stopped one.
  const std::string too_large =
      "cannot write 'out/journal/1-of-1.csv': File too large";
  const struct {
    const char* name;
    RunCounts counts;
    // Index, then count. {1, 1} is a whole run and gets no "slice" wording, while {2, 3} gives
    // "slice 2/3" and the "already" count.
    Slice slice;
    // Changes only the line of full success: "documents in" or "tasks' figures in".
    bool documents;
    // Matters only when every task is done without an error: off a terminal the line is then
    // empty. Rows with trouble expect their line either way.
    bool terminal;
    // The whole line, compared byte for byte, with thousands grouped as in "1,234".
    std::string line;
    // A signal does not change the status by itself: the stopped run with one failed task expects
    // 2, the one with tasks only cut short expects 0, and the one with an output error expects 3.
    int status;
  } kCases[] = {
      {"all done",
       counts(1234, 1200, 34, 0, 0, 0, 1234, 0),
       {1, 1},
       true,
       true,
       "1,234 documents in 'out' (34 already there)",
       0},
      {"all done off a terminal",
       counts(3, 3, 0, 0, 0, 0, 3, 0),
       {1, 1},
       true,
       false,
       "",
       0},
      {"stopped",
       counts(10, 4, 1, 1, 0, 0, 6, SIGTERM),
       {1, 1},
       true,
       false,
       "stopped by SIGTERM: 5 of 10 tasks done, 1 failed, 0 not recorded, 4 "
       "not started; run the same command again to go on",
       2},
      {"stopped with tasks cut short",
       cut(counts(1200, 1000, 0, 0, 0, 0, 1000, SIGINT), 15),
       {1, 1},
       true,
       false,
       "stopped by SIGINT: 1,000 of 1,200 tasks done, 0 failed, 0 not "
       "recorded, 185 not started, 15 cut short; run the same command again "
       "to go on",
       0},
      {"a slice",
       counts(4, 2, 1, 1, 0, 0, 4, 0),
       {2, 3},
       true,
       false,
       "slice 2/3: 3 of 4 tasks done (1 already), 1 failed, 0 not recorded, "
       "0 not started",
       2},
      // A full disk: the first task's documents made, its row not written,
      // the rest never started.
      {"a slice on a full disk",
       unwritten(counts(2190, 0, 0, 0, 1, 0, 1, 0), 1,
                 "cannot write 'out/journal/1-of-2.csv': No space left on "
                 "device"),
       {1, 2},
       true,
       false,
       "slice 1/2: 0 of 2,190 tasks done (0 already), 0 failed, 1 not "
       "recorded (cannot write 'out/journal/1-of-2.csv': No space left on "
       "device), 2,189 not started",
       3},
      // Under a file-size limit: documents made whose rows were not
      // written are not failed tasks.
      {"not recorded",
       unwritten(counts(8, 5, 0, 0, 1, 0, 8, 0), 3, too_large),
       {1, 1},
       true,
       false,
       "5 of 8 tasks done, 0 failed, 3 not recorded (cannot write "
       "'out/journal/1-of-1.csv': File too large), 0 not started; run the "
       "same command again to make them",
       3},
      {"not recorded, then stopped",
       unwritten(counts(8, 2, 1, 1, 1, 0, 6, SIGINT), 2, too_large),
       {1, 1},
       true,
       false,
       "stopped by SIGINT: 3 of 8 tasks done, 1 failed, 2 not recorded "
       "(cannot write 'out/journal/1-of-1.csv': File too large), 2 not "
       "started; run the same command again to go on",
       3},
      {"every task done, the manifest not written",
       unwritten(counts(3, 3, 0, 0, 1, 0, 3, 0), 0,
                 "cannot write 'out/manifest.csv': File too large"),
       {1, 1},
       true,
       true,
       "3 of 3 tasks done, 0 failed, 0 not recorded, 0 not started; cannot "
       "write 'out/manifest.csv': File too large; run the same command again",
       3},
      // One of the failed tasks' documents could not be written.
      {"failed and not written",
       counts(10, 7, 0, 3, 1, 0, 10, 0),
       {1, 1},
       true,
       true,
       "7 of 10 tasks done, 3 failed, 0 not recorded, 0 not started; run the "
       "same command again to make them",
       3},
      {"failed and not run",
       counts(10, 5, 0, 1, 0, 0, 6, 0),
       {1, 1},
       true,
       false,
       "5 of 10 tasks done, 1 failed, 0 not recorded, 4 not started; run the "
       "same command again to make them",
       2},
      {"all done, no documents",
       counts(1234, 1200, 34, 0, 0, 0, 1234, 0),
       {1, 1},
       false,
       true,
       "1,234 tasks' figures in 'out' (34 already there)",
       0},
      {"failed, no documents",
       counts(10, 9, 0, 1, 0, 0, 10, 0),
       {1, 1},
       false,
       false,
       "9 of 10 tasks done, 1 failed, 0 not recorded, 0 not started; run the "
       "same command again to make them",
       2},
      {"no worker",
       counts(10, 0, 0, 0, 0, 1, 0, 0),
       {1, 1},
       true,
       false,
       "0 of 10 tasks done, 0 failed, 0 not recorded, 10 not started; run the "
       "same command again to make them",
       3},
  };
  // EXPECT lets the loop go on after a mismatch, and the name printed with it tells which row
  // failed.
  for (const auto& c : kCases) {
    // The folder is "out" in each row, and the expected lines show it in quotes, as quote_text
    // writes it.
    EXPECT_EQ(run_report(c.counts, c.slice, "out", c.documents, c.terminal),
              c.line)
        << c.name;
    // Checked beside the line because the two are worked out separately. A run can have every task
    // done and still end with 3, as when the manifest is not written.
    EXPECT_EQ(run_status(c.counts), c.status) << c.name;
  }
}
