// The end of a run: the line that says how it went, and its exit status.
#ifndef SCENARIOS_RUN_RUN_REPORT_H_
#define SCENARIOS_RUN_RUN_REPORT_H_

#include <cstdint>
#include <string>

#include "run/task_scheduler.h"

// What became of a run's tasks. A task is done, failed, not recorded or not
// started, as the folder's journal and manifest, and so `status`, hold it:
// done and failed tasks have their rows; the others are missing there.
struct RunCounts {
  uint64_t tasks = 0;       // of the slice
  uint64_t done = 0;        // made and recorded by this run
  uint64_t skipped = 0;     // done already
  uint64_t failed = 0;      // recorded as failed: the generator or its document
  uint64_t unrecorded = 0;  // ended, but its row could not be written
  uint64_t output_errors = 0;  // a task's file, the journal or the manifest
  uint64_t worker_errors = 0;  // a worker out of memory, or none started
  uint64_t finished = 0;       // done, skipped, failed or not recorded
  uint64_t cut_short = 0;      // stopped while they ran, nothing kept; the
                               // rest were not started
  std::string output_error;    // the first output error that left a task
                               // not recorded, or the manifest's
  int signal = 0;              // the signal that stopped it; 0: none
};

// Returns the line (without "scenario-sweep: ") that ends a run of `slice`
// into `dir`, whose tasks keep `documents` or their figures alone, or ""
// when there is nothing to say: a whole run with every task done, off a
// terminal. Unless every task is done it counts them all: done, failed,
// not recorded (with the output error), not started and, when there are
// any, cut short.
std::string run_report(const RunCounts& counts, const Slice& slice,
                       const std::string& dir, bool documents, bool terminal);

// Returns the run's exit status: 3 for an output or worker error, else 2
// for a failed task, else 0.
int run_status(const RunCounts& counts);

#endif  // SCENARIOS_RUN_RUN_REPORT_H_
