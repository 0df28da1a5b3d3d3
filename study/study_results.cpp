#include "study/study_results.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "common/file_text.h"
#include "common/shortest_real.h"
#include "sweeper/figure_records.h"
#include "sweeper/sweep_manifest.h"
#include "sweeper/sweep_run.h"
#include "sweeper/task_figures.h"

namespace {

constexpr size_t kSimtime = 1;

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
    std::vector<double>().swap(result->longest_waits);
    std::vector<double>().swap(result->longest_waits_open);
    std::vector<ReceiverResult>().swap(result->receiver_rows);
    result->receivers = result->undiscovered = 0;
    result->status = "unreadable";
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
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    result->status = "unreadable";
    result->message = result->task->file + ": " + std::strerror(errno);
    return;
  }
  const double span =
      grid.values[kSimtime][result->task->choice[kSimtime]].number;
  std::string err;
  const bool done = read_task_figures(in, min_overlap, span, result, &err);
  std::fclose(in);
  if (!done) {
    result->status = "unreadable";
    result->message = result->task->file + ": " + err;
  }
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
  std::unordered_map<std::string, TaskRecord> records;
  const std::string manifest = dir + "/" + kManifestFile;
  if (!read_file_text(manifest, size_t{1} << 30, &text, err)) {
    *err += " (scenario-sweep merge makes it)";
    return false;
  }
  if (!read_manifest(text, manifest, &records, err)) return false;
  results->assign(tasks.size(), TaskResult());
  for (size_t i = 0; i < tasks.size(); ++i) {
    TaskResult& result = (*results)[i];
    result.task = &tasks[i];
    const auto found = records.find(tasks[i].file);
    result.status = found == records.end() ? "missing" : found->second.status;
    if (found != records.end()) result.message = found->second.message;
  }
  return true;
}

}  // namespace

bool read_results(const std::string& dir, const SweepGrid& grid,
                  const std::vector<SweepTask>& tasks, double min_overlap,
                  size_t jobs, std::vector<TaskResult>* results,
                  std::string* err, bool per_receiver) {
  if (!start_results(dir, tasks, results, err)) return false;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < results->size(); i = next++) {
      if ((*results)[i].status == "ok") {
        read_one_safely(dir, grid, min_overlap, per_receiver, &(*results)[i]);
      }
    }
  };
  std::vector<std::thread> workers;
  for (size_t i = 1; i < std::max<size_t>(1, jobs); ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for: this one reads the rest
    }
  }
  work();
  for (std::thread& worker : workers) worker.join();
  return true;
}

bool read_recorded_results(const std::string& dir, const SweepGrid& grid,
                           const std::vector<SweepTask>& tasks,
                           double min_overlap, std::vector<TaskResult>* results,
                           bool* held, std::string* err, bool per_receiver) {
  *held = false;
  if (!start_results(dir, tasks, results, err)) return false;
  const std::string path = dir + "/" + kFigureRecordsFile;
  std::string text;
  std::vector<FigureRecord> records;
  double made_with = 0;
  size_t whole = 0;
  if (::access(path.c_str(), F_OK) != 0) {
    *err = "it has no " + std::string(kFigureRecordsFile);
    return true;
  }
  if (!read_file_text(path, size_t{1} << 34, &text, err) ||
      !read_figure_records(text, path, &made_with, &records, &whole, err)) {
    return false;
  }
  if (made_with != min_overlap) {
    *err = "its recorded figures are those of --min-overlap " +
           shortest_real(made_with) + " alone";
    return true;
  }
  std::vector<const FigureRecord*> of_task(tasks.size(), nullptr);
  for (const FigureRecord& record : records) {
    if (record.index < of_task.size()) of_task[record.index] = &record;
  }
  for (size_t i = 0; i < tasks.size(); ++i) {
    TaskResult& result = (*results)[i];
    if (result.status != "ok") continue;
    const FigureRecord* record = of_task[tasks[i].index];
    if (record == nullptr ||
        record->parameters != task_parameters(grid, tasks[i])) {
      *err = std::string(kFigureRecordsFile) + " has no figures of " +
             tasks[i].file;
      return true;
    }
    if (!decode_figure_record(*record, &result, err)) {
      *err = path + ": " + *err;
      return false;
    }
    if (!per_receiver) std::vector<ReceiverResult>().swap(result.receiver_rows);
  }
  *held = true;
  return true;
}
