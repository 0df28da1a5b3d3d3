/*
 * Turns a sweep's folder into one result per task, in the order of the tasks. The manifest is read
 * first and gives each task its status and message. Figures are then added where the status is
 * "ok", either from the documents, several at a time, or from the folder's figure records in one
 * pass. The pass over the records lists the places still without figures, which read_results_at
 * can fill from the documents. Trouble with one document stays in its own result, while an
 * unreadable manifest fails the whole read. The folder's lock supplies the wording about runs in
 * progress.
 */
#include "study/study_results.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <unordered_map>

#include "common/file_text.h"
#include "common/parallel_loop.h"
#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "generator/scenario_parameters.h"
#include "run/figure_records.h"
#include "run/folder_lock.h"
#include "run/sweep_manifest.h"
#include "run/sweep_run.h"
#include "run/task_figures.h"

namespace {

void read_one(const std::string& dir, const SweepGrid& grid, double min_overlap,
              bool per_receiver, TaskResult* result);

// read_one, with memory or threads that run out while reading the document
// making it "unreadable" rather than ending the process.
void read_one_safely(const std::string& dir, const SweepGrid& grid,
                     double min_overlap, bool per_receiver,
                     TaskResult* result) {
  try {
    read_one(dir, grid, min_overlap, per_receiver, result);
  } catch (const std::exception& e) {
    // Out of memory, or no thread to decompress it in.
    std::vector<double>().swap(result->first_meetings);
    // Swapping with an empty temporary gives the memory back at once, where clear() would keep the
    // capacity; other documents may be waiting for it.
    std::vector<double>().swap(result->longest_waits);
    std::vector<double>().swap(result->longest_waits_open);
    std::vector<ReceiverResult>().swap(result->receiver_rows);
    // The counts go with the vectors, so that an unreadable document carries no half-read figures.
    result->receivers = result->undiscovered = 0;
    result->status = "unreadable";
    // std::system_error is what a thread that cannot be started throws, so it gets the advice
    // about -j; any other exception falls to the cases below.
    const auto* thread = dynamic_cast<const std::system_error*>(&e);
    result->message =
        result->task->file + ": " +
        (thread != nullptr
             ? "cannot start a thread to read it (" + thread->code().message() +
                   "); a smaller -j may fit"
         : dynamic_cast<const std::bad_alloc*>(&e) != nullptr
             ? std::string("out of memory")
             : std::string(e.what()));
  }
}

void read_one(const std::string& dir, const SweepGrid& grid, double min_overlap,
              bool per_receiver, TaskResult* result) {
  const std::string path = dir + "/" + result->task->file;
  // A FIFO or a device planted in a document's place is refused, not
  // waited on or read without end.
  std::string err;
  const int fd = open_regular_file(path, O_RDONLY, 0, &err);
  std::FILE* in = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  // Two failures meet here: the file did not open (fd < 0, err is filled), or fdopen failed and
  // the descriptor is still ours to close.
  if (in == nullptr) {
    if (fd >= 0) {
      // errno is read before close(), which may overwrite it.
      err = std::strerror(errno);
      ::close(fd);
    } else {
      // Only the part after the last ": " is kept, since the message below puts the file's name in
      // front itself.
      err.erase(0, err.rfind(": ") + 2);
    }
    result->status = "unreadable";
    result->message = result->task->file + ": " + err;
    return;
  }
  // The task's choice is an index into the grid's list of simtime values, so the span comes from
  // the grid and not from the document.
  const double span =
      grid.values[param::kSimtime][result->task->choice[param::kSimtime]]
          .number;
  const bool done = read_task_figures(in, min_overlap, span, result, &err);
  // This closes the descriptor too, which the stream has owned since fdopen succeeded.
  std::fclose(in);
  if (!done) {
    result->status = "unreadable";
    result->message = result->task->file + ": " + err;
  }
  // The rows are dropped as soon as each document is read, so that they do not pile up over a
  // large sweep when nobody asked for them.
  if (!per_receiver) std::vector<ReceiverResult>().swap(result->receiver_rows);
}

}  // namespace

namespace {

// Fills *results with a result for each of `tasks`, its status and message
// from the manifest of `dir`. Returns false and fills *err when the
// manifest cannot be read.
bool start_results(const std::string& dir, const std::vector<SweepTask>& tasks,
                   std::vector<TaskResult>* results, std::string* err) {
  std::string text;
  // Sized to the tasks beforehand: rows[i] belongs to tasks[i], whatever the order of the
  // manifest's lines.
  std::vector<ManifestRow> rows(tasks.size());
  const std::string manifest = dir + "/" + kManifestFile;
  if (!read_file_text(manifest, size_t{1} << 30, &text, err)) {
    *err += manifest_maker(dir);
    return false;
  }
  if (!read_manifest_rows(text, manifest, TaskPlaces(tasks), &rows, err)) {
    return false;
  }
  // The manifest's text is no longer needed and may be large, so it is freed before the results
  // are allocated.
  std::string().swap(text);
  results->assign(tasks.size(), TaskResult());
  for (size_t i = 0; i < tasks.size(); ++i) {
    TaskResult& result = (*results)[i];
    // A pointer into the caller's vector: `tasks` must outlive the results and must not be resized
    // while they are in use.
    result.task = &tasks[i];
    // A status still empty, as for a task without a row, becomes "missing", so later code never
    // meets an empty one.
    result.status = rows[i].status.empty() ? "missing" : rows[i].status;
    result.message = std::move(rows[i].message);
  }
  return true;
}

}  // namespace

std::string manifest_maker(const std::string& dir) {
  FolderLockProbe probe;
  std::string why;
  // The reason is dropped on purpose of the return value: the caller is already reporting an
  // error, and these words are only an addition to it.
  if (!probe.open(dir, &why)) return "";
  // A merge beside a run is refused: a whole run writes the manifest as it
  // ends, and the slices' merge waits for them all.
  switch (probe.slice_count()) {
    case 0:
      return " (scenario-sweep merge makes it)";
    case 1:
      return " (a run is in progress in the folder: it writes the manifest as "
             "it ends; scenario-sweep status tells how far it is)";
    // The count is that of the slices the sweep is cut into, not of the runs under way: a lone run
    // holding slice 2 of 3 comes here.
    default:
      return " (runs of its slices are in progress: once they have all "
             "ended, scenario-sweep merge makes it; scenario-sweep status "
             "tells how far they are)";
  }
}

std::string runs_in_progress(const std::string& dir) {
  FolderLockProbe probe;
  std::string why;
  // An unreadable lock and a free folder give the same empty line, so empty does not prove that
  // nothing runs.
  if (!probe.open(dir, &why) || probe.slice_count() == 0) return "";
  return quote_text(dir) + ": " +
         (probe.slice_count() == 1
              ? "a run is in progress: these are the figures merged before "
                "it; what it makes comes in as it ends"
              : "runs of its slices are in progress: these are the figures "
                "merged before them; what they make comes in once they have "
                "all ended and scenario-sweep merge joins it");
}

void read_results_at(const std::string& dir, const SweepGrid& grid,
                     double min_overlap, size_t jobs,
                     const std::vector<size_t>& places,
                     std::vector<TaskResult>* results, bool per_receiver) {
  // Each call writes only to the result at its own place, and the vector is not resized meanwhile,
  // so no lock is taken. This needs `places` to be free of duplicates and within *results.
  for_each_index(places.size(), jobs, [&](size_t i, size_t) {
    read_one_safely(dir, grid, min_overlap, per_receiver,
                    &(*results)[places[i]]);
  });
}

bool read_results(const std::string& dir, const SweepGrid& grid,
                  const std::vector<SweepTask>& tasks, double min_overlap,
                  size_t jobs, std::vector<TaskResult>* results,
                  std::string* err, bool per_receiver) {
  if (!start_results(dir, tasks, results, err)) return false;
  for_each_index(results->size(), jobs, [&](size_t i, size_t) {
    // Other tasks keep the status and message of the manifest, and their documents are not opened.
    if ((*results)[i].status == "ok") {
      read_one_safely(dir, grid, min_overlap, per_receiver, &(*results)[i]);
    }
  });
  return true;
}

namespace {

// What the records said of a task that is done, as they are read in turn.
enum class Recorded : uint8_t { kNone, kOther, kHeld, kDamaged };

}  // namespace

bool read_recorded_results(const std::string& dir, const SweepGrid& grid,
                           const std::vector<SweepTask>& tasks,
                           double min_overlap, std::vector<TaskResult>* results,
                           bool* held, std::vector<size_t>* unrecorded,
                           std::vector<std::string>* notes, std::string* err,
                           bool per_receiver) {
  *held = false;
  if (!start_results(dir, tasks, results, err)) return false;
  const std::string path = dir + "/" + kFigureRecordsFile;
  // Having no records is not a failure: the return is true with *held still false, and *err
  // carries the reason.
  if (::access(path.c_str(), F_OK) != 0) {
    *err = "it has no " + std::string(kFigureRecordsFile);
    return true;
  }
  double made_with = 0;
  FigureRecordsReader reader;
  if (!reader.open(path, path, &made_with, err)) return false;
  // Each task's place by its index; what its last record said; why the
  // figures of a damaged one cannot be read.
  std::vector<size_t> place(tasks.size(), SIZE_MAX);
  // Inverts the tasks' indices: tasks with indices 2, 0, 1 give place = {1, 2, 0}. SIZE_MAX marks
  // an index that no task has, and an index beyond the table gets no entry.
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (tasks[i].index < place.size()) place[tasks[i].index] = i;
  }
  std::vector<Recorded> recorded(tasks.size(), Recorded::kNone);
  std::unordered_map<size_t, std::string> damaged;
  RecordFrame record;
  for (bool end = false;;) {
    if (!reader.next(&record, &end, err)) return false;
    if (end) break;
    // With another min_overlap no record is used, yet the loop runs to the end, so a read error
    // still fails the call and damaged records are still noted.
    if (made_with != min_overlap || record.index >= place.size() ||
        place[record.index] == SIZE_MAX) {
      continue;
    }
    const size_t i = place[record.index];
    TaskResult& result = (*results)[i];
    if (result.status != "ok") continue;
    if (record.parameters != task_parameters(grid, tasks[i])) {
      // The last record of a task decides: one with other parameters overrides an earlier one that
      // fitted, whose figures the final loop then drops.
      recorded[i] = Recorded::kOther;
      continue;
    }
    std::string why;
    recorded[i] = decode_figure_record(record, &result, &why)
                      ? Recorded::kHeld
                      : Recorded::kDamaged;
    // The reason is looked up only if the task ends as kDamaged, so a later whole record silences
    // it.
    if (recorded[i] == Recorded::kDamaged) damaged[i] = why;
    if (!per_receiver) std::vector<ReceiverResult>().swap(result.receiver_rows);
  }
  for (const uint64_t at : reader.damaged()) {
    notes->push_back(damaged_record_line(path, at));
  }
  // The comparison is exact, and no figures have been decoded at this point; the results hold just
  // the manifest's part.
  if (made_with != min_overlap) {
    *err = "its recorded figures are those of --min-overlap " +
           shortest_real(made_with) + " alone";
    return true;
  }
  for (size_t i = 0; i < tasks.size(); ++i) {
    if ((*results)[i].status != "ok") continue;
    if (recorded[i] == Recorded::kDamaged) {
      notes->push_back(path + ": " + damaged[i]);
    }
    // What passes this line is a done task with no record, one with other parameters, or a damaged
    // one.
    if (recorded[i] == Recorded::kHeld) continue;
    TaskResult& result = (*results)[i];
    // Starting from a fresh result clears every figure, including those a failed decode may have
    // half filled; only the task, status and message are carried over.
    TaskResult none;  // what a record that did not fit left is dropped
    none.task = result.task;
    none.status = std::move(result.status);
    none.message = std::move(result.message);
    result = std::move(none);
    // These are places in *results, not task indices, which is the form read_results_at takes.
    unrecorded->push_back(i);
  }
  *held = true;
  return true;
}
