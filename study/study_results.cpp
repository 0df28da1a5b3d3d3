#include "study/study_results.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "common/file_text.h"
#include "sweeper/sweep_manifest.h"
#include "sweeper/sweep_run.h"
#include "view/node_collection.h"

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
    result->figures.clear();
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
  FigureOptions options;
  options.min_overlap = min_overlap;
  options.has_span = true;
  options.span = grid.values[kSimtime][result->task->choice[kSimtime]].number;
  std::vector<StatsRow> rows;
  NodeKeys keys;
  std::string err;
  bool done = false;
  try {
    done = collect_stats(in, &rows, &keys, &err, options);
  } catch (const std::bad_alloc&) {
    err = "out of memory";
  }
  std::fclose(in);
  if (!done) {
    result->status = "unreadable";
    result->message = result->task->file + ": " + err;
    return;
  }
  result->summary = summarize(rows, options);
  result->figures = summary_figures(result->summary);
  result->span = options.span;
  for (const StatsRow& row : rows) {
    if (row.sender) continue;
    ++result->receivers;
    const double open = longest_wait_open(row.stats, options.span);
    result->longest_waits_open.push_back(open);
    if (per_receiver) {
      result->receiver_rows.push_back(
          {std::string(row.key), row.stats.met, row.stats.first_meeting,
           row.stats.longest_wait, open, row.stats.meetings, row.stats.shared,
           row.stats.awake});
    }
    // A first meeting after the span counts as not met by its end.
    if (!row.stats.met || row.stats.first_meeting > options.span) {
      ++result->undiscovered;
    }
    if (!row.stats.met) continue;
    result->first_meetings.push_back(row.stats.first_meeting);
    result->longest_waits.push_back(row.stats.longest_wait);
  }
}

}  // namespace

bool read_results(const std::string& dir, const SweepGrid& grid,
                  const std::vector<SweepTask>& tasks, double min_overlap,
                  size_t jobs, std::vector<TaskResult>* results,
                  std::string* err, bool per_receiver) {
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
