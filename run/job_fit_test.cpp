#include "run/job_fit.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

}  // namespace

TEST(JobFit, WorkersFitTheAddressSpaceBesideWhatTheProcessHolds) {
  const struct {
    size_t processors;
    uint64_t limit_mib;  // 0: none
    uint64_t in_use_mib;
    WorkerShape shape;
    size_t jobs;
  } kRows[] = {
      {15, 0, 100, kStudyWorker, 15},         // 0: no limit
      {15, 1562, 7, kStudyWorker, 8},         // 1: (1562 - 71) / 168
      {15, 586, 10, kRunWorker, 6},           // 2: (586 - 74) / 80
      {4, 1562, 7, kStudyWorker, 4},          // 3: fewer processors than fit
      {15, 100, 60, kRunWorker, 1},           // 4: none fits: one still runs
      {15, 40, 60, kRunWorker, 1},            // 5: the limit below what is used
      {0, 0, 0, kRunWorker, 1},               // 6: at least 1
      {1024, 1u << 20, 0, kRunWorker, 1024},  // 7: a TiB holds all
  };
  for (size_t row = 0; row < sizeof kRows / sizeof kRows[0]; ++row) {
    const auto& r = kRows[row];
    EXPECT_EQ(fit_jobs(r.processors, r.limit_mib * kMiB, r.in_use_mib * kMiB,
                       r.shape, 72 * kMiB),
              r.jobs)
        << "row " << row;
  }
  // A thread takes at least its arena and a stack.
  EXPECT_GE(thread_reservation(), 64 * kMiB + 64 * 1024);
}

TEST(JobFit, NoMoreWorkersThanTasksCanRunAtOnce) {
  std::vector<SweepTask> tasks(3);
  tasks[0].peak_bytes = 300 * kMiB;
  tasks[1].peak_bytes = 100 * kMiB;  // the least: 10 fit in a GiB
  tasks[2].peak_bytes = 200 * kMiB;
  const struct {
    size_t jobs;
    uint64_t budget_mib;
    size_t fit;
  } kRows[] = {
      {15, 1000, 10},  // 0
      {4, 1000, 4},    // 1: fewer asked
      {15, 50, 1},     // 2: none fits: one still runs
  };
  for (size_t row = 0; row < sizeof kRows / sizeof kRows[0]; ++row) {
    EXPECT_EQ(
        fit_to_tasks(kRows[row].jobs, tasks, kRows[row].budget_mib * kMiB),
        kRows[row].fit)
        << "row " << row;
  }
  EXPECT_EQ(fit_to_tasks(15, {}, 0), 15u);  // nothing to bound it
}

TEST(JobFit, TasksInTheProcessShareWhatTheWorkersLeaveOfTheAddressSpace) {
  const struct {
    uint64_t limit_mib;  // 0: none
    uint64_t in_use_mib;
    size_t jobs;
    uint64_t budget_mib;
  } kRows[] = {
      {0, 100, 15, 4096},   // 0: no limit: the memory
      {1500, 10, 4, 1106},  // 1: 1500 - 10 - 64 - 4 x 80
      {1500, 10, 1, 1346},  // 2: fewer workers leave more
      {500, 10, 6, 0},      // 3: the workers alone take it all
      {1500, 1500, 1, 0},   // 4: the process takes it all
  };
  for (size_t row = 0; row < sizeof kRows / sizeof kRows[0]; ++row) {
    const auto& r = kRows[row];
    EXPECT_EQ(
        shared_task_budget(4096 * kMiB, r.limit_mib * kMiB, r.in_use_mib * kMiB,
                           r.jobs, kRunWorker, 72 * kMiB),
        r.budget_mib * kMiB)
        << "row " << row;
  }
}
