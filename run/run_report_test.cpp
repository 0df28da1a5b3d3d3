#include "run/run_report.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(RunReport, SaysHowTheRunWentAndEndsWithItsStatus) {
  auto counts = [](uint64_t tasks, uint64_t done, uint64_t skipped,
                   uint64_t failed, uint64_t output, uint64_t worker,
                   uint64_t finished, int signal) {
    return RunCounts{tasks,  done,   skipped,  failed,
                     output, worker, finished, signal};
  };
  const struct {
    const char* name;
    RunCounts counts;
    Slice slice;
    bool documents;
    bool terminal;
    std::string line;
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
       "stopped by SIGTERM: 5 of 10 tasks done; run the same command again "
       "to go on",
       2},
      {"a slice",
       counts(4, 2, 1, 1, 0, 0, 4, 0),
       {2, 3},
       true,
       false,
       "slice 2/3: 3 of 4 tasks done (1 already), 1 failed",
       2},
      {"failed and not written",
       counts(10, 7, 0, 2, 1, 0, 10, 0),
       {1, 1},
       true,
       true,
       "3 of 10 tasks failed and left no document; run the same command "
       "again to make them",
       3},
      {"failed and not run",
       counts(10, 5, 0, 1, 0, 0, 6, 0),
       {1, 1},
       true,
       false,
       "1 of 10 tasks failed and left no document; 4 of 10 tasks were not "
       "run; run the same command again to make them",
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
       "1 of 10 tasks failed and left no figures; run the same command "
       "again to make them",
       2},
      {"no worker",
       counts(10, 0, 0, 0, 0, 1, 0, 0),
       {1, 1},
       true,
       false,
       "10 of 10 tasks were not run; run the same command again to make them",
       3},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(run_report(c.counts, c.slice, "out", c.documents, c.terminal),
              c.line)
        << c.name;
    EXPECT_EQ(run_status(c.counts), c.status) << c.name;
  }
}
