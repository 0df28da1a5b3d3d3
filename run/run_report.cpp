#include "run/run_report.h"

#include <string.h>

#include "common/digit_groups.h"
#include "common/text_escape.h"

namespace {

// A whole run that left tasks undone: those that failed, those not run.
std::string undone_report(const RunCounts& counts, bool documents) {
  const uint64_t bad = counts.failed + counts.output_errors;
  const uint64_t not_run = counts.tasks - counts.finished;
  std::string text;
  if (bad > 0) {
    text = group_digits(bad) + " of " + group_digits(counts.tasks) +
           " tasks failed and left no " +
           (documents ? "document; " : "figures; ");
  }
  if (not_run > 0) {
    text += group_digits(not_run) + " of " + group_digits(counts.tasks) +
            " tasks were not run; ";
  }
  return text + "run the same command again to make them";
}

}  // namespace

std::string run_report(const RunCounts& counts, const Slice& slice,
                       const std::string& dir, bool documents, bool terminal) {
  const uint64_t made = counts.done + counts.skipped;
  const uint64_t bad = counts.failed + counts.output_errors;
  if (counts.signal != 0) {
    return std::string("stopped by SIG") + sigabbrev_np(counts.signal) + ": " +
           group_digits(made) + " of " + group_digits(counts.tasks) +
           " tasks done; run the same command again to go on";
  }
  if (slice.count > 1) {
    return "slice " + std::to_string(slice.index) + "/" +
           std::to_string(slice.count) + ": " + group_digits(made) + " of " +
           group_digits(counts.tasks) + " tasks done (" +
           group_digits(counts.skipped) + " already), " + group_digits(bad) +
           " failed";
  }
  if (bad > 0 || counts.worker_errors > 0) {
    return undone_report(counts, documents);
  }
  if (!terminal) return "";
  return group_digits(counts.tasks) +
         (documents ? " documents in " : " tasks' figures in ") +
         quote_text(dir) + " (" + group_digits(counts.skipped) +
         " already there)";
}

int run_status(const RunCounts& counts) {
  if (counts.output_errors + counts.worker_errors > 0) return 3;
  return counts.failed + counts.output_errors > 0 ? 2 : 0;
}
