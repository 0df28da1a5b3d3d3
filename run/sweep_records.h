// What a sweep's folder records of its tasks: the manifest's rows and then
// each journal's, their figures, whether a task is done, and the manifest
// and figures merged from them.
#ifndef SCENARIOS_RUN_SWEEP_RECORDS_H_
#define SCENARIOS_RUN_SWEEP_RECORDS_H_

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/figure_records.h"
#include "run/grid_tasks.h"
#include "run/sweep_manifest.h"

// The records of a folder's tasks by their file's name.
using TaskRecords = std::unordered_map<std::string, ManifestRow>;

// The figure records of a folder: figures.rec, then each slice's in the
// order of their names, a later record of a task replacing an earlier one.
struct FolderFigures {
  std::deque<std::string> texts;    // the files read, which the records view
  std::vector<std::string> slices;  // the slices' files read
  // By task index; a record of no bytes where a task has none.
  std::vector<RecordFrame> by_task;
  // A line for each damaged record passed over (damaged_record_line).
  std::vector<std::string> damaged;
};

// Reads `dir`'s figure records into *figures, passing over damaged ones.
// Returns false and fills *err when one cannot be read, is not a records
// file of this version, or holds figures of a --min-overlap other than
// `min_overlap`.
bool load_figures(const std::string& dir, double min_overlap,
                  FolderFigures* figures, std::string* err);

// Whether `figures` hold a record of `task`, of its parameters.
bool has_figures(const SweepGrid& grid, const SweepTask& task,
                 const FolderFigures& figures);

// Whether `task`'s row in `records` is its own and says ok while `figures`
// hold no record of it: its record was damaged or lost.
bool lacks_figures(const SweepGrid& grid, const SweepTask& task,
                   const TaskRecords& records, const FolderFigures& figures);

// The line that names `task` as one whose figure record is damaged or lost,
// and says `what` is done of it ("made again").
std::string lacking_figures_line(const SweepGrid& grid, const SweepTask& task,
                                 const std::string& what);

// The most tasks named one a line in what a command says of tasks whose
// figure records are damaged or lost; the rest are counted.
constexpr uint64_t kMostLackingNamed = 10;

// The line after the first kMostLackingNamed of `count` such tasks, that
// says how many more there are and `what` is done of them; empty when
// there are no more.
std::string more_lacking_line(uint64_t count, const std::string& what);

// Reads `dir`'s manifest.csv, when there is one, and then each journal in
// the order of their names into *records, later rows replacing earlier
// ones; the journals read are added to *journals. Returns false and fills
// *err when one cannot be read or is not a manifest.
bool load_records(const std::string& dir, TaskRecords* records,
                  std::vector<std::string>* journals, std::string* err);

// Reads `dir`'s rows as load_records does, each into (*rows)[i] for the
// task at place i of `tasks` ("" status where a task has none), leaving out
// the rows of files that no task has.
bool load_task_rows(const std::string& dir, const std::vector<SweepTask>& tasks,
                    std::vector<ManifestRow>* rows,
                    std::vector<std::string>* journals, std::string* err);

// Whether the record of `task` in `records` is the task's: its row has the
// task's parameters (a folder whose sweep.txt was changed has other rows).
bool record_of_task(const SweepGrid& grid, const SweepTask& task,
                    const ManifestRow& record);

// Whether `task` is done in `dir`: its record is the task's, says ok, and
// its file is there with that size and checksum or, when the grid keeps no
// documents, `figures` hold its figures.
bool task_done(const std::string& dir, const SweepGrid& grid,
               const SweepTask& task, const TaskRecords& records,
               const FolderFigures& figures);

// Loads `dir`'s rows into *rows by place (load_task_rows), empties those
// that are not their task's and those of ok files that are gone or of
// another size, or with `checksums` of another CRC-32 (each file read
// whole), or without figures when the grid keeps no documents, writes
// figures.rec with the figures of every ok task that has them and manifest.csv
// with every task of `tasks`, both in the grid's order, and then removes the
// journals, the slices' figure records and their folder. Adds to *notes a
// line for each damaged record left out and each ok task whose figures are
// its document's alone. Returns false and fills *err when the records
// cannot be read or the manifest written; the journals then stay.
bool merge_records(const std::string& dir, const SweepGrid& grid,
                   const std::vector<SweepTask>& tasks, bool checksums,
                   std::vector<ManifestRow>* rows,
                   std::vector<std::string>* notes, std::string* err);

#endif  // SCENARIOS_RUN_SWEEP_RECORDS_H_
