/*
 * Puts the outcome of a run into one line and an exit status, both drawn from the same RunCounts.
 * run_report tries its cases in order, a signal, then a slice, then unfinished work or errors,
 * then full success, and the first that fits decides the wording; task_counts supplies the shared
 * list of counts.
 */
#include "run/run_report.h"

#include <string.h>

#include "common/digit_groups.h"
#include "common/text_escape.h"

namespace {

// "D of T tasks done, F failed, U not recorded (why), N not started", with
// " (S already)" after "done" when `already`, and ", C cut short" when any
// were.
std::string task_counts(const RunCounts& counts, bool already) {
  // Needs finished + cut_short to be no more than tasks, as the numbers are unsigned. 1200 - 1000
  // - 15 leaves 185.
  const uint64_t not_started =
      counts.tasks - counts.finished - counts.cut_short;
  std::string text = group_digits(counts.done + counts.skipped) + " of " +
                     group_digits(counts.tasks) + " tasks done";
  if (already) text += " (" + group_digits(counts.skipped) + " already)";
  text += ", " + group_digits(counts.failed) + " failed, " +
          group_digits(counts.unrecorded) + " not recorded";
  // The error stands in brackets where it explains the unrecorded tasks. With none unrecorded it
  // goes at the end instead, as for a manifest that could not be written.
  if (counts.unrecorded > 0 && !counts.output_error.empty()) {
    text += " (" + counts.output_error + ")";
  }
  text += ", " + group_digits(not_started) + " not started";
  if (counts.cut_short > 0) {
    text += ", " + group_digits(counts.cut_short) + " cut short";
  }
  if (counts.unrecorded == 0 && !counts.output_error.empty()) {
    text += "; " + counts.output_error;
  }
  return text;
}

}  // namespace

std::string run_report(const RunCounts& counts, const Slice& slice,
                       const std::string& dir, bool documents, bool terminal) {
  if (counts.signal != 0) {
    return std::string("stopped by SIG") + sigabbrev_np(counts.signal) + ": " +
           task_counts(counts, false) + "; run the same command again to go on";
  }
  if (slice.count > 1) {
    return "slice " + std::to_string(slice.index) + "/" +
           std::to_string(slice.count) + ": " + task_counts(counts, true);
  }
  if (counts.done + counts.skipped < counts.tasks ||
      counts.output_errors + counts.worker_errors > 0) {
    // With every task done but an error met, there is nothing left "to make", so that ending is
    // dropped.
    const bool undone = counts.done + counts.skipped < counts.tasks;
    return task_counts(counts, false) + "; run the same command again" +
           (undone ? " to make them" : "");
  }
  if (!terminal) return "";
  return group_digits(counts.tasks) +
         (documents ? " documents in " : " tasks' figures in ") +
         quote_text(dir) + " (" + group_digits(counts.skipped) +
         " already there)";
}

int run_status(const RunCounts& counts) {
  // Errors outrank failed tasks: a run with both ends with 3.
  if (counts.output_errors + counts.worker_errors > 0) return 3;
  return counts.failed > 0 ? 2 : 0;
}
