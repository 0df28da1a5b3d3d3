// What a sweep's folder records of its tasks: the manifest's rows and then
// each journal's, whether a task is done, and the manifest merged from them.
#ifndef SCENARIOS_SWEEPER_SWEEP_RECORDS_H_
#define SCENARIOS_SWEEPER_SWEEP_RECORDS_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "sweeper/sweep_grid.h"
#include "sweeper/sweep_manifest.h"

// The records of a folder's tasks by their file's name.
using TaskRecords = std::unordered_map<std::string, TaskRecord>;

// Reads `dir`'s manifest.csv, when there is one, and then each journal in
// the order of their names into *records, later rows replacing earlier
// ones; the journals read are added to *journals. Returns false and fills
// *err when one cannot be read or is not a manifest.
bool load_records(const std::string& dir, TaskRecords* records,
                  std::vector<std::string>* journals, std::string* err);

// Whether the record of `task` in `records` is the task's: its row has the
// task's parameters (a folder whose sweep.txt was changed has other rows).
bool record_of_task(const SweepGrid& grid, const SweepTask& task,
                    const TaskRecord& record);

// Whether `task` is done in `dir`: its record is the task's, says ok, and
// its file is there with that size and checksum.
bool task_done(const std::string& dir, const SweepGrid& grid,
               const SweepTask& task, const TaskRecords& records);

// Loads `dir`'s records into *records, drops the rows that are not their
// task's and those of ok files that are gone or of another size, or with
// `checksums` of another CRC-32 (each file read whole), writes
// manifest.csv with every task of `tasks` in the grid's order, and then
// removes the journals and their folder.
// Returns false and fills *err when the records cannot be read or the
// manifest written; the journals then stay.
bool merge_records(const std::string& dir, const SweepGrid& grid,
                   const std::vector<SweepTask>& tasks, bool checksums,
                   TaskRecords* records, std::string* err);

#endif  // SCENARIOS_SWEEPER_SWEEP_RECORDS_H_
