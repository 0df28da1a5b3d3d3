// The figures of a sweep's documents, read in parallel: each task's status
// from the manifest and, for those that are done, its document's summary
// and the first meetings and longest waits of its receivers, and how many
// have not met the sender by the span's end.
#ifndef SCENARIOS_STUDY_STUDY_RESULTS_H_
#define SCENARIOS_STUDY_STUDY_RESULTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "run/task_result.h"

// Reads the result of every task of `tasks` from the folder `dir` and its
// manifest, `jobs` documents at a time, with `min_overlap` for meetings and
// each task's simtime as the span. Returns false and fills *err when the
// manifest cannot be read; a document that cannot be read is "unreadable".
// With `per_receiver`, each result's receiver_rows are filled too.
bool read_results(const std::string& dir, const SweepGrid& grid,
                  const std::vector<SweepTask>& tasks, double min_overlap,
                  size_t jobs, std::vector<TaskResult>* results,
                  std::string* err, bool per_receiver = false);

// Reads the documents of the tasks at `places` of *results (filled by
// read_recorded_results) as read_results does, `jobs` at a time.
void read_results_at(const std::string& dir, const SweepGrid& grid,
                     double min_overlap, size_t jobs,
                     const std::vector<size_t>& places,
                     std::vector<TaskResult>* results,
                     bool per_receiver = false);

// Reads the results of `tasks` as read_results does, each done task's
// figures from the folder's figure records (figures.rec) instead of its
// document, and sets *held. A damaged record is passed over, a line for it
// added to *notes; the places of done tasks without a whole record of their
// parameters are added to *unrecorded, their results without figures.
// Returns false and fills *err when the manifest or the records cannot be
// read; *held is false, *results not all filled and *err says why ("its
// recorded figures are those of --min-overlap 0 alone") when there are no
// records or they were made with another `min_overlap`. With
// `per_receiver`, each result's receiver_rows are kept too.
bool read_recorded_results(const std::string& dir, const SweepGrid& grid,
                           const std::vector<SweepTask>& tasks,
                           double min_overlap, std::vector<TaskResult>* results,
                           bool* held, std::vector<size_t>* unrecorded,
                           std::vector<std::string>* notes, std::string* err,
                           bool per_receiver = false);

// The words added to a manifest that cannot be read: what makes it, as
// `dir`'s lock says (a run in progress, or merge); empty when the lock
// cannot be read.
std::string manifest_maker(const std::string& dir);

// The line that says runs are in progress in `dir` and what is read is
// what was merged before they began; empty when none holds the folder.
std::string runs_in_progress(const std::string& dir);

#endif  // SCENARIOS_STUDY_STUDY_RESULTS_H_
