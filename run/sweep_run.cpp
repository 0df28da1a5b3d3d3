#include "run/sweep_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>

#include "common/digit_groups.h"
#include "common/file_text.h"
#include "common/text_escape.h"
#include "run/figure_records.h"
#include "run/folder_lock.h"
#include "run/run_report.h"
#include "run/stop_signals.h"
#include "run/sweep_journal.h"
#include "run/sweep_plan.h"
#include "run/sweep_records.h"
#include "run/task_figures.h"
#include "run/task_runner.h"
#include "run/worker_pool.h"

namespace {

constexpr size_t kSimtimeParameter = 1;

// What the folder held as the run began: the rows, and the figures.
struct FolderRecords {
  TaskRecords rows;
  FolderFigures figures;
};

// What a worker has recorded of its ended tasks and not yet written: the
// figures and rows of tiny tasks, written together (and by the watch, so
// none waits long).
struct PendingRecords {
  std::mutex mutex;
  std::string figures, rows;
  uint64_t done = 0, failed = 0, ended = 0;
};

// A worker writes what it holds once it holds this many bytes of figures.
constexpr size_t kMostPendingBytes = size_t{64} << 10;

// The slice's files that tasks are recorded in as they end.
struct SliceFiles {
  Journal* journal;
  FigureRecordsFile* figures;
};

// A run under way: what its workers share, the work of each, and the
// watch over them.
class SweepEngine {
 public:
  SweepEngine(const SweepGrid& grid, const RunSettings& settings,
              const std::string& identity, const FolderRecords& records,
              Generator* generator, const SliceFiles& files,
              TaskScheduler* scheduler, size_t text_bytes,
              SweepConsole* console)
      : grid_(grid),
        settings_(settings),
        identity_(identity),
        records_(records),
        generator_(generator),
        files_(files),
        scheduler_(scheduler),
        text_bytes_(text_bytes),
        console_(console) {}

  // A worker: runs tasks until none is left or the run stops, and then
  // writes what it holds.
  void work();
  // Stops the run for a fault of a worker, `why`.
  void stop_for(const char* why);
  // Stops every generator, and the reading back of texts for figures.
  void stop_generator();
  // Draws the progress line until every one of `tasks` has ended or the
  // run stops; returns the signal that stopped it, or 0.
  int watch(StopSignals* signals, uint64_t tasks);
  // The counts so far.
  RunCounts counts(uint64_t tasks) const;
  // Says how many tasks whose figure records are damaged or lost were
  // recorded again past those named.
  void say_more_lacking() const;

 private:
  void run_one(const SweepTask& task, PendingRecords* pending);
  // Names `task`, whose figure record is damaged or lost, and says `what`
  // is done of it: the first kMostLackingNamed tasks, the rest counted.
  void say_lacking(const SweepTask& task, const char* what);
  // Adds to *pending the figures of done `task` read from its document, for
  // its record was damaged or lost. Returns false when they cannot be read:
  // the task is then made again.
  bool record_again(const SweepTask& task, PendingRecords* pending);
  // Adds an ended task's figures and row to *pending.
  void record(const SweepTask& task, const TaskEnd& result,
              PendingRecords* pending);
  // Writes the figures and then the rows *pending holds, and counts their
  // tasks. REQUIRES: pending->mutex is held.
  void write_pending(PendingRecords* pending);
  // Writes what every worker holds.
  void write_all_pending();

  const SweepGrid& grid_;
  const RunSettings& settings_;
  const std::string& identity_;
  const FolderRecords& records_;
  Generator* generator_;
  const SliceFiles& files_;
  TaskScheduler* scheduler_;
  size_t text_bytes_;  // the most text of a task held in memory
  SweepConsole* console_;
  std::mutex slots_mutex_;
  std::deque<PendingRecords> pending_;  // one a worker
  std::atomic<uint64_t> done_{0}, skipped_{0}, failed_{0}, unrecorded_{0},
      output_errors_{0}, worker_errors_{0}, finished_{0}, cut_short_{0},
      lacking_{0};
  std::atomic<bool> stopping_{false};  // stop_generator() came
  mutable std::mutex error_mutex_;
  std::string output_error_;  // the first write of rows that failed
};

void SweepEngine::work() {
  PendingRecords* pending = nullptr;
  {
    std::lock_guard<std::mutex> lock(slots_mutex_);
    pending = &pending_.emplace_back();
  }
  while (const SweepTask* task = scheduler_->take()) run_one(*task, pending);
  std::lock_guard<std::mutex> lock(pending->mutex);
  write_pending(pending);
}

void SweepEngine::write_pending(PendingRecords* pending) {
  if (pending->ended == 0 && pending->figures.empty()) return;
  std::string why;
  // The figures first: a row that says ok always has them.
  // Their tasks count as done or failed once their rows are written; else
  // they are not recorded, though their documents may be there.
  const bool written =
      (pending->figures.empty() ||
       files_.figures->append(pending->figures, &why)) &&
      (pending->rows.empty() || files_.journal->append(pending->rows, &why));
  if (written) {
    done_ += pending->done;
    failed_ += pending->failed;
  } else {
    console_->message(why);
    unrecorded_ += pending->ended;
    ++output_errors_;
    {
      std::lock_guard<std::mutex> lock(error_mutex_);
      if (output_error_.empty()) output_error_ = why;
    }
    scheduler_->stop();
  }
  finished_ += pending->ended;
  pending->figures.clear();
  pending->rows.clear();
  pending->done = pending->failed = pending->ended = 0;
}

void SweepEngine::write_all_pending() {
  std::lock_guard<std::mutex> lock(slots_mutex_);
  for (PendingRecords& pending : pending_) {
    std::lock_guard<std::mutex> held(pending.mutex);
    write_pending(&pending);
  }
}

void SweepEngine::run_one(const SweepTask& task, PendingRecords* pending) {
  const std::string& dir = settings_.out_dir;
  const bool lacking =
      lacks_figures(grid_, task, records_.rows, records_.figures);
  if (task_done(dir, grid_, task, records_.rows, records_.figures) &&
      (!lacking || record_again(task, pending))) {
    ++skipped_;
    ++finished_;
    scheduler_->finished(&task);
    return;
  }
  if (lacking) say_lacking(task, "made again");
  TaskStore store;
  store.dir = dir;
  store.file = task.file;
  store.compression = grid_.compression;
  store.keep_document = grid_.keep_documents;
  store.most_text_in_memory = text_bytes_;
  store.min_overlap = kRecordedMinOverlap;
  store.span =
      grid_.values[kSimtimeParameter][task.choice[kSimtimeParameter]].number;
  store.stop = &stopping_;
  const TaskEnd result =
      run_task(generator_, generator_arguments(grid_, task), store);
  scheduler_->finished(&task);
  if (result.kind == TaskEnd::kStopped) {
    ++cut_short_;
    return;
  }
  record(task, result, pending);
}

void SweepEngine::say_lacking(const SweepTask& task, const char* what) {
  if (++lacking_ <= kMostLackingNamed) {
    console_->message(lacking_figures_line(grid_, task, what));
  }
}

void SweepEngine::say_more_lacking() const {
  const std::string more = more_lacking_line(lacking_, "recorded again");
  if (!more.empty()) console_->message(more);
}

bool SweepEngine::record_again(const SweepTask& task, PendingRecords* pending) {
  const std::string path = settings_.out_dir + "/" + task.file;
  std::string err;
  const int fd = open_regular_file(path, O_RDONLY, 0, &err);
  std::FILE* in = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (in == nullptr) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  TaskResult figures;
  const bool read = read_task_figures(
      in, kRecordedMinOverlap,
      grid_.values[kSimtimeParameter][task.choice[kSimtimeParameter]].number,
      &figures, &err);
  std::fclose(in);
  if (!read) return false;
  say_lacking(task, "recorded again from its document");
  std::lock_guard<std::mutex> lock(pending->mutex);
  encode_figure_record(task.index, task_parameters(grid_, task), figures,
                       &pending->figures);
  if (pending->figures.size() >= kMostPendingBytes) write_pending(pending);
  return true;
}

void SweepEngine::record(const SweepTask& task, const TaskEnd& result,
                         PendingRecords* pending) {
  ManifestRow record;
  record.generator = identity_;
  std::lock_guard<std::mutex> lock(pending->mutex);
  if (result.kind == TaskEnd::kDone) {
    encode_figure_record(task.index, task_parameters(grid_, task),
                         result.figures, &pending->figures);
    record.status = "ok";
    record.bytes = result.bytes;
    record.crc32 = result.crc32;
    ++pending->done;
  } else {
    record.status = "failed";
    record.message = result.message;
    ++pending->failed;
    if (result.kind == TaskEnd::kOutputError) ++output_errors_;
    console_->message("failed: " + describe_task(grid_, task) + ": " +
                      result.message);
  }
  append_manifest_row(grid_, task, record, &pending->rows);
  ++pending->ended;
  if (pending->figures.size() >= kMostPendingBytes ||
      result.kind != TaskEnd::kDone) {
    write_pending(pending);
  }
}

void SweepEngine::stop_for(const char* why) {
  console_->message(why);
  ++worker_errors_;
  scheduler_->stop();
  stop_generator();
}

void SweepEngine::stop_generator() {
  stopping_ = true;
  generator_->stop();
}

int SweepEngine::watch(StopSignals* signals, uint64_t tasks) {
  const auto start = std::chrono::steady_clock::now();
  const struct timespec tick = {0, 250 * 1000 * 1000};
  while (finished_ < tasks && !scheduler_->stopped()) {
    if (const int sig = signals->wait(tick)) {
      scheduler_->stop();
      stop_generator();
      return sig;
    }
    write_all_pending();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    console_->progress(progress_text(finished_, tasks, seconds));
  }
  return 0;
}

RunCounts SweepEngine::counts(uint64_t tasks) const {
  RunCounts counts;
  counts.tasks = tasks;
  counts.done = done_;
  counts.skipped = skipped_;
  counts.failed = failed_;
  counts.unrecorded = unrecorded_;
  counts.output_errors = output_errors_;
  {
    std::lock_guard<std::mutex> lock(error_mutex_);
    counts.output_error = output_error_;
  }
  counts.worker_errors = worker_errors_;
  counts.finished = finished_;
  counts.cut_short = cut_short_;
  return counts;
}

// Runs `mine` with the workers while this thread watches; returns the
// counts, the signal that stopped the run among them.
RunCounts run_tasks(const std::vector<const SweepTask*>& mine,
                    const SweepGrid& grid, const RunSettings& settings,
                    const std::string& identity, const FolderRecords& records,
                    Generator* generator, const SliceFiles& files,
                    StopSignals* signals, SweepConsole* console) {
  const size_t workers =
      std::max<size_t>(1, std::min(settings.jobs, mine.size()));
  const size_t text_bytes = text_in_memory(settings.memory_budget, workers);
  const uint64_t held = uint64_t{text_bytes} * workers;
  TaskScheduler scheduler(
      mine, settings.memory_budget > held ? settings.memory_budget - held : 0);
  SweepEngine engine(grid, settings, identity, records, generator, files,
                     &scheduler, text_bytes, console);
  WorkerPool pool([&engine](const char* why) { engine.stop_for(why); });
  const std::function<void()> work = [&engine] { engine.work(); };
  pool.start(workers, work);
  int signal = 0;
  try {
    signal = engine.watch(signals, mine.size());
  } catch (...) {
    // Memory that ran out here stops the workers before it goes on up.
    scheduler.stop();
    engine.stop_generator();
    throw;
  }
  if (scheduler.stopped()) engine.stop_generator();
  pool.join();
  engine.say_more_lacking();
  RunCounts counts = engine.counts(mine.size());
  counts.signal = signal;
  return counts;
}

}  // namespace

namespace {

// Takes `dir`'s lock for `slice` (a merge: slice 0 of 0) and, under its
// gate, records `identity` in the folder when it is given and removes what
// no live run owns of `tasks`. Returns kDone, or after filling *err
// kRefused (busy or another sweep) or kOutputError (the folder cannot be
// made or written).
ExitOutcome lock_folder(const std::string& dir, const std::string& identity,
                        const Slice& slice,
                        const std::vector<const SweepTask*>& tasks,
                        FolderLock* lock, std::string* err) {
  if (!identity.empty() && !check_sweep_folder(dir, identity, err)) {
    return kRefused;
  }
  bool busy = false, another = false;
  if (!make_folders(dir, err) || !lock->open(dir, err, &busy)) {
    return busy ? kRefused : kOutputError;
  }
  if (slice.count == 0 ? !lock->take_whole(err)
                       : !lock->take_slice(slice.index, slice.count, err)) {
    return kRefused;
  }
  if (!identity.empty() && !open_sweep_folder(dir, identity, err, &another)) {
    return another ? kRefused : kOutputError;
  }
  remove_temporaries(dir, tasks, lock->whole());
  lock->release_gate();
  return kDone;
}

// The tasks of a kind a merge names ("failed", "missing"): the first
// kMostNamed each on a line, then how many more and where all are listed.
class TaskList {
 public:
  static constexpr uint64_t kMostNamed = 10;
  TaskList(const char* kind, const std::string& dir)
      : kind_(kind), manifest_(quote_text(dir + "/" + kManifestFile)) {}
  void add(const std::string& task, SweepConsole* console) {
    if (++count_ <= kMostNamed) console->message(kind_ + ": " + task);
  }
  void finish(SweepConsole* console) const {
    if (count_ <= kMostNamed) return;
    console->message("... and " + group_digits(count_ - kMostNamed) + " more " +
                     kind_ + ", each with its row in " + manifest_);
  }
  uint64_t count() const { return count_; }

 private:
  std::string kind_, manifest_;
  uint64_t count_ = 0;
};

}  // namespace

size_t text_in_memory(uint64_t budget, size_t jobs) {
  const uint64_t share = budget / 2 / std::max<size_t>(1, jobs);
  return static_cast<size_t>(
      std::clamp<uint64_t>(share, kLeastTextInMemory, kMostTextInMemory));
}

ExitOutcome run_sweep(const SweepGrid& grid,
                      const std::vector<SweepTask>& tasks,
                      const RunSettings& settings, Generator* generator,
                      SweepConsole* console) {
  const std::string& dir = settings.out_dir;
  const Slice& slice = settings.slice;
  std::string err;
  std::string identity;
  FolderRecords records;
  std::vector<std::string> journals;
  const std::vector<const SweepTask*> mine = slice_tasks(tasks, slice);
  FolderLock lock;
  const ExitOutcome locked =
      lock_folder(dir, grid_text(grid), slice, mine, &lock, &err);
  if (locked != kDone) {
    console->message(err);
    return locked;
  }
  if ((identity = generator->identity(&err)).empty() ||
      !load_records(dir, &records.rows, &journals, &err) ||
      !check_generator(dir, mine, records.rows, identity, &err)) {
    console->message(err);
    return kRefused;
  }
  Journal journal;
  FigureRecordsFile figures;
  if (!make_folders(dir + "/" + kJournalFolder, &err) ||
      !journal.open(journal_path(dir, slice.index, slice.count), &err) ||
      !figures.open(figure_records_path(dir, slice.index, slice.count),
                    kRecordedMinOverlap, &err)) {
    console->message(err);
    return is_not_regular_file_error(err) ? kRefused : kOutputError;
  }
  // Read once the slice's own torn record is cut.
  if (!load_figures(dir, kRecordedMinOverlap, &records.figures, &err)) {
    console->message(err);
    return is_not_regular_file_error(err) ? kRefused : kOutputError;
  }
  for (const std::string& line : records.figures.damaged) {
    console->message(line);
  }
  const SliceFiles files = {&journal, &figures};
  RunCounts counts;
  {
    // Signals stop the run; they are taken by this thread alone.
    StopSignals signals;
    counts = run_tasks(mine, grid, settings, identity, records, generator,
                       files, &signals, console);
    console->erase();
    // What the folder held as the run began goes: the merge reads it all
    // again, with what the run made.
    records = FolderRecords();
    // Its own tasks were checked as they were skipped or made.
    // What the merge would say of damage was said as the run began, and
    // the tasks it touched are recorded again.
    std::vector<ManifestRow> rows;
    std::vector<std::string> notes;
    if (slice.count == 1 &&
        !merge_records(dir, grid, tasks, false, &rows, &notes, &err)) {
      console->message(err);
      ++counts.output_errors;
      if (counts.output_error.empty()) counts.output_error = err;
    }
    // A signal that came while the manifest was written stops the run too.
    const int late = signals.poll();
    if (counts.signal == 0) counts.signal = late;
  }
  const std::string report =
      run_report(counts, slice, dir, grid.keep_documents, console->terminal());
  if (!report.empty()) console->message(report);
  return {run_status(counts), counts.signal};
}

ExitOutcome merge_sweep(const std::string& dir, const MemoryLimit& limit,
                        SweepConsole* console) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::string err;
  if (!read_sweep_folder(dir, &grid, &err) ||
      !plan_sweep(grid, limit, &tasks, &err)) {
    console->message(err);
    return kRefused;
  }
  FolderLock lock;
  const ExitOutcome locked =
      lock_folder(dir, "", {0, 0}, slice_tasks(tasks, {1, 1}), &lock, &err);
  if (locked != kDone) {
    console->message(err);
    return locked;
  }
  std::vector<ManifestRow> rows;
  std::vector<std::string> notes;
  if (!merge_records(dir, grid, tasks, true, &rows, &notes, &err)) {
    console->message(err);
    return is_not_regular_file_error(err) ? kRefused : kOutputError;
  }
  for (const std::string& note : notes) console->message(note);
  TaskList failed("failed", dir), missing("missing", dir);
  uint64_t ok = 0;
  for (size_t i = 0; i < tasks.size(); ++i) {
    const SweepTask& task = tasks[i];
    if (rows[i].status == "ok") {
      ++ok;
    } else if (rows[i].status == "failed") {
      failed.add(describe_task(grid, task) + ": " + rows[i].message, console);
    } else {
      missing.add(describe_task(grid, task), console);
    }
  }
  failed.finish(console);
  missing.finish(console);
  console->message(group_digits(ok) + " of " + group_digits(tasks.size()) +
                   " tasks done, " + group_digits(failed.count()) +
                   " failed, " + group_digits(missing.count()) +
                   " missing: " + quote_text(dir + "/" + kManifestFile));
  return failed.count() + missing.count() > 0 ? kRefused : kDone;
}
