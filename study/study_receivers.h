// The study's rows per receiver: a row for each receiver of every task whose
// document was read, with the task's file and parameters and the receiver's
// figures.
#ifndef SCENARIOS_STUDY_STUDY_RECEIVERS_H_
#define SCENARIOS_STUDY_STUDY_RECEIVERS_H_

#include <cstddef>
#include <vector>

#include "study/study_results.h"
#include "study/study_table.h"

// Returns the table of a row per receiver of each result of status "ok", in
// the results' order and then node order: file, grid_seed (the grid's)
// and seed (the generator's),
// the parameters `params` (indices into kParameters), receiver (its key),
// met, first_meeting (absent when not met), censored (not met by the span's
// end: not met, or first after it), longest_wait (absent when not met),
// longest_wait_open, meetings, shared_with_sender, awake and
// energy_to_discovery (absent without power figures; censored says whether
// it is the energy at the span's end).
// REQUIRES: the results were read with per_receiver.
StudyTable receiver_table(const SweepGrid& grid,
                          const std::vector<TaskResult>& results,
                          const std::vector<size_t>& params);
// The same of the results [first, last) alone.
StudyTable receiver_table(const SweepGrid& grid, const TaskResult* first,
                          const TaskResult* last,
                          const std::vector<size_t>& params);

#endif  // SCENARIOS_STUDY_STUDY_RECEIVERS_H_
