/*
 * Runs the tasks of one slice of a sweep into a folder so that a stopped run can be taken up
 * again. run_sweep loads the manifest and journals into one map, picks its tasks and starts
 * workers, which draw from a Scheduler, run the generator and append a row to a shared Journal.
 * The calling thread meanwhile waits for signals and shows progress. Workers read the map without
 * a lock, so it changes only before they start and after they are joined. Manifest and journals
 * are merged by write_manifest, which a whole run and merge_sweep both use.
 */
#include "sweeper/sweep_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "common/digit_groups.h"
#include "common/file_text.h"
#include "common/text_escape.h"
#include "common/write_all.h"
#include "sweeper/sweep_manifest.h"
#include "sweeper/task_runner.h"

namespace {

using Records = std::unordered_map<std::string, TaskRecord>;

// The folder's own files are small: at most this much of each is read.
constexpr size_t kMostFileBytes = size_t{1} << 30;

// Makes each parent in turn: "/out/a" gives "/out" and then "/out/a". Starting at 1 keeps a
// leading slash from yielding an empty path, and an empty `dir` makes nothing and fails the check
// at the end.
bool make_folders(const std::string& dir, std::string* err) {
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    // EEXIST is also what a plain file of that name gives, so the stat after the loop decides
    // whether the last part really is a folder.
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *err = "cannot make the folder " + quote_text(part) + ": " +
             std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *err = quote_text(dir) + " is not a folder";
    return false;
  }
  return true;
}

// A folder that cannot be opened gives an empty list, so a missing journal folder simply means no
// journals. The names include "." and ".."; sorting them fixes the order in which journals
// override each other.
std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = ::readdir(folder)) {
    names.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  std::sort(names.begin(), names.end());
  return names;
}

std::string journal_path(const std::string& dir, const Slice& slice) {
  return dir + "/" + kJournalFolder + "/" + std::to_string(slice.index) +
         "-of-" + std::to_string(slice.count) + ".csv";
}

// The manifest's rows and then each journal's, later rows replacing earlier
// ones; the journals read are listed in *journals.
bool load_records(const std::string& dir, Records* records,
                  std::vector<std::string>* journals, std::string* err) {
  std::string text;
  const std::string manifest = dir + "/" + kManifestFile;
  // A new folder has no manifest yet, which is no error; one that is there but cannot be read is.
  if (::access(manifest.c_str(), F_OK) == 0) {
    if (!read_file_text(manifest, kMostFileBytes, &text, err) ||
        !read_manifest(text, manifest, records, err)) {
      return false;
    }
  }
  const std::string folder = dir + "/" + kJournalFolder;
  for (const std::string& name : folder_entries(folder)) {
    // At least one character must precede ".csv", and names with a leading dot are passed over.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".csv") != 0 ||
        name[0] == '.') {
      continue;
    }
    const std::string path = folder + "/" + name;
    if (!read_file_text(path, kMostFileBytes, &text, err) ||
        !read_manifest(text, path, records, err)) {
      return false;
    }
    // Listed only once its rows are in *records, because write_manifest removes the files listed
    // here.
    journals->push_back(path);
  }
  return true;
}

// A journal that rows are added to, one write a row; a row cut short by a
// crash is cut off when it is opened again.
class Journal {
 public:
  bool open(const std::string& path, std::string* err) {
    path_ = path;
    // O_APPEND puts each row at the current end of the file, also after the cut below has moved
    // that end.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
      return false;
    }
    std::string text;
    if (!read_file_text(path, kMostFileBytes, &text, err)) return false;
    // Everything up to and including the last newline is kept. With "h\nrow1\nro" that newline is
    // at 6, so `whole` is 7 and the trailing "ro" goes; without a newline nothing is kept.
    const size_t whole =
        text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    if (whole < text.size() && ::ftruncate(fd_, whole) != 0) {
      *err = "cannot mend " + quote_text(path) + ": " + std::strerror(errno);
      return false;
    }
    // Nothing whole is left when the file is new or even its header was cut short, so the header
    // is written first.
    if (whole == 0) return append(manifest_header(), err);
    return true;
  }
  bool append(const std::string& row, std::string* err) {
    // All workers share one journal; the lock keeps the bytes of two rows from mixing if a row
    // takes more than one write.
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = quote_text(path_);
    return write_all(fd_, row.data(), row.size(), err, name.c_str());
  }
  ~Journal() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  std::mutex mutex_;
  std::string path_;
  int fd_ = -1;
};

// The tasks to do, handed out in order while the memory of those running
// stays within the budget (one always runs).
class Scheduler {
 public:
  Scheduler(const std::vector<const SweepTask*>& todo, uint64_t budget)
      : todo_(todo), budget_(static_cast<double>(budget)) {}
  // Returns the next task, or null when none is left or the run stops.
  const SweepTask* take(const std::atomic<bool>& stopping) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (next_ < todo_.size() && !stopping) {
      const SweepTask* task = todo_[next_];
      // Only the next task in order is considered: with a budget of 10, 7 in use and a next task
      // of 4, the worker waits even if a later task of 2 would fit. A task larger than the whole
      // budget runs once nothing else does. That is judged by the count, since sums of doubles
      // need not return to exactly 0.
      if (running_ == 0 || running_bytes_ + task->peak_bytes <= budget_) {
        ++next_;
        ++running_;
        running_bytes_ += task->peak_bytes;
        return task;
      }
      ready_.wait(lock);
    }
    return nullptr;
  }
  // Must follow each task that take() returned, with the same task, or its memory stays counted
  // and later tasks may wait for it.
  void finished(const SweepTask* task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      running_bytes_ -= task->peak_bytes;
    }
    // Wakes all waiters, as the memory freed may admit several tasks.
    ready_.notify_all();
  }
  // For use after `stopping` is set: waiting workers then look at the flag again and take()
  // returns null.
  void wake() { ready_.notify_all(); }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  const std::vector<const SweepTask*>& todo_;
  double budget_;
  size_t next_ = 0;
  size_t running_ = 0;
  double running_bytes_ = 0;
};

// Whether a task's record is ok and its file is there as recorded.
bool already_done(const std::string& dir, const SweepTask& task,
                  const Records& records) {
  const auto found = records.find(task.file);
  if (found == records.end() || found->second.status != "ok") return false;
  uint64_t bytes = 0;
  uint32_t crc = 0;
  std::string err;
  // The sizes and checksums are compared against the file as it is now, read anew. A file that
  // cannot be read counts as not done, so its error text is dropped and the task runs again.
  return checksum_file(dir + "/" + task.file, &bytes, &crc, &err) &&
         bytes == found->second.bytes && crc == found->second.crc32;
}

// Reads the records from disk again, which brings in the rows this run has appended. No worker may
// still be using *records or the journal.
bool write_manifest(const std::string& dir, const SweepGrid& grid,
                    const std::vector<SweepTask>& tasks, SweepConsole* console,
                    Records* records) {
  std::vector<std::string> journals;
  std::string err;
  if (!load_records(dir, records, &journals, &err)) {
    console->message(err);
    return false;
  }
  // A row of a file that is gone or of another size no longer holds.
  for (auto it = records->begin(); it != records->end();) {
    struct stat info {};
    const bool there =
        it->second.status != "ok" ||
        (::stat((dir + "/" + it->first).c_str(), &info) == 0 &&
         static_cast<uint64_t>(info.st_size) == it->second.bytes);
    it = there ? std::next(it) : records->erase(it);
  }
  if (!write_file_atomically(dir + "/" + kManifestFile,
                             manifest_text(grid, tasks, *records), 0666,
                             &err)) {
    console->message(err);
    return false;
  }
  // The journals go only after the new manifest is in place. If the process ends between the two,
  // they are read again next time and give the same rows. The rmdir fails harmlessly while
  // anything else is in the folder.
  for (const std::string& journal : journals) ::unlink(journal.c_str());
  ::rmdir((dir + "/" + kJournalFolder).c_str());
  return true;
}

}  // namespace

// The whole file is read, so a rebuilt generator with other bytes gets another identity even at
// the same path.
std::string generator_identity(const std::string& path) {
  uint64_t bytes = 0;
  uint32_t crc = 0;
  std::string err;
  if (!checksum_file(path, &bytes, &crc, &err)) return "";
  return "crc32:" + crc32_text(crc);
}

bool open_sweep_folder(const std::string& dir, const std::string& identity,
                       std::string* err) {
  if (!make_folders(dir, err)) return false;
  const std::string path = dir + "/" + kIdentityFile;
  if (::access(path.c_str(), F_OK) != 0) {
    // The first sweep to use the folder claims it; later calls compare with this file.
    return write_file_atomically(
        path,
        "# The sweep this folder holds, as scenario-sweep "
        "reads it (--grid).\n" +
            identity,
        0666, err);
  }
  std::string held;
  if (!read_file_text(path, kMostFileBytes, &held, err)) return false;
  SweepGrid grid;
  if (!read_grid_text(held, path, &grid, err)) return false;
  // The held text is parsed and printed again before comparing, because the file has a comment
  // line that `identity` lacks. `identity` must therefore be in the form grid_text gives.
  const std::string theirs = grid_text(grid);
  if (theirs == identity) return true;
  // Name the first setting that differs.
  size_t at = 0;
  while (at < theirs.size() && at < identity.size() &&
         theirs[at] == identity[at]) {
    ++at;
  }
  // Finds the start of the line with the first difference. For "a 1\nb 2\n" against "a 1\nb 3\n",
  // `at` is 6, the newline before it is at 3 and `start` is 4, so "b 2" and "b 3" are shown.
  // Searching from at - 1 skips a newline at `at` itself, where one line is merely shorter.
  const size_t line = theirs.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = line == std::string::npos || at == 0 ? 0 : line + 1;
  auto line_at = [&](const std::string& text) {
    const size_t end = text.find('\n', start);
    // `start` is never beyond `at`, which lies within both texts, so substr cannot throw for
    // either.
    return text.substr(start, end == std::string::npos ? end : end - start);
  };
  *err = quote_text(dir) + " holds another sweep: its " + kIdentityFile +
         " has " + quote_text(line_at(theirs)) + " where this one has " +
         quote_text(line_at(identity)) + "; use another folder";
  return false;
}

bool read_sweep_folder(const std::string& dir, SweepGrid* grid,
                       std::string* err) {
  const std::string path = dir + "/" + kIdentityFile;
  std::string text;
  return read_file_text(path, kMostFileBytes, &text, err) &&
         read_grid_text(text, path, grid, err);
}

SweepOutcome run_sweep(const SweepGrid& grid,
                       const std::vector<SweepTask>& tasks,
                       const RunSettings& settings, SweepConsole* console) {
  SweepOutcome outcome;
  const std::string& dir = settings.out_dir;
  const Slice& slice = settings.slice;
  std::string err;
  const std::string generator = generator_identity(settings.generator);
  // An empty identity means the file could not be read, so the run ends before it changes anything
  // in the folder.
  if (generator.empty()) {
    console->message("cannot read the generator " +
                     quote_text(settings.generator));
    return {2, 0};
  }
  Records records;
  std::vector<std::string> journals;
  if (!load_records(dir, &records, &journals, &err)) {
    console->message(err);
    return {2, 0};
  }
  std::vector<const SweepTask*> mine;
  for (const SweepTask& task : tasks) {
    // Slice 2 of 3 takes the tasks with index 1, 4, 7 and so on; slices of the same count never
    // share a task.
    if (task.index % slice.count != slice.index - 1) continue;
    mine.push_back(&task);
    const auto found = records.find(task.file);
    // Documents of two generators must not mix in one sweep, so a single ok row from another one
    // refuses the run. Failed rows do not matter, as those tasks are run again.
    if (found != records.end() && found->second.status == "ok" &&
        found->second.generator != generator) {
      console->message(quote_text(dir) + " holds documents of another " +
                       "generator (" + found->second.generator + ", " +
                       quote_text(task.file) + "); this one is " + generator +
                       "; use another folder");
      return {2, 0};
    }
  }
  // Temporary files that an ended run left of this slice's tasks.
  {
    std::unordered_map<std::string, bool> names;
    // Restricted to this slice's files, since another slice may be running in the same folder with
    // its own temporary files in use.
    for (const SweepTask* task : mine) names[task->file] = true;
    for (const std::string& entry : folder_entries(dir)) {
      const size_t part = entry.rfind(".part-");
      if (entry.empty() || entry[0] != '.' || part == std::string::npos) {
        continue;
      }
      // Drops the leading dot and the suffix: in ".a.json.part-77" `part` is 7, which leaves
      // "a.json".
      const std::string file = entry.substr(1, part - 1);
      if (names.count(file) != 0 && is_temporary_of(entry, file)) {
        ::unlink((dir + "/" + entry).c_str());
      }
    }
  }
  if (!make_folders(dir + "/" + kJournalFolder, &err)) {
    console->message(err);
    return {3, 0};
  }
  Journal journal;
  if (!journal.open(journal_path(dir, slice), &err)) {
    console->message(err);
    return {3, 0};
  }

  // Signals stop the run; they are taken by this thread alone.
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
  // Blocked before any worker is started, because threads inherit the mask; otherwise a worker
  // could receive the signal and sigtimedwait below would miss it.
  pthread_sigmask(SIG_BLOCK, &stops, &previous);

  Scheduler scheduler(mine, settings.memory_budget);
  ChildRegistry children;
  std::atomic<bool> stopping{false};
  std::atomic<uint64_t> done{0}, skipped{0}, failed{0}, output_errors{0},
      finished{0};
  auto work_on = [&] {
    while (const SweepTask* task = scheduler.take(stopping)) {
      // The check runs in the worker, so that checksums of large files are also spread over the
      // jobs.
      if (already_done(dir, *task, records)) {
        ++skipped;
        ++finished;
        scheduler.finished(task);
        continue;
      }
      const TaskOutcome result =
          run_task(settings.generator, generator_arguments(grid, *task), dir,
                   task->file, grid.compression, &children);
      // Gives the memory back as soon as the generator has ended, before the row is written, so
      // that a waiting worker can go on.
      scheduler.finished(task);
      // A stopped task gets no row and is not counted as finished; the next run finds it not done
      // and makes it again.
      if (result.kind == TaskOutcome::kStopped) continue;
      TaskRecord record;
      record.generator = generator;
      if (result.kind == TaskOutcome::kDone) {
        record.status = "ok";
        record.bytes = result.bytes;
        record.crc32 = result.crc32;
        ++done;
      } else {
        record.status = "failed";
        record.message = result.message;
        ++(result.kind == TaskOutcome::kOutputError ? output_errors : failed);
        console->message("failed: " + describe_task(grid, *task) + ": " +
                         result.message);
      }
      std::string why;
      // Written after the document has its final name, so an ok row never precedes its file. When
      // rows cannot be recorded the run stops, as further work would be done again.
      if (!journal.append(manifest_row(grid, *task, record), &why)) {
        console->message(why);
        ++output_errors;
        stopping = true;
        scheduler.wake();
      }
      ++finished;
    }
  };
  // Memory that runs out in a worker stops the run as an output error.
  std::atomic<uint64_t> worker_errors{0};
  auto stop_for = [&](const char* why) {
    console->message(why);
    ++worker_errors;
    // The flag is set before the generators are stopped, so that workers freed by this do not take
    // another task.
    stopping = true;
    children.stop();
    scheduler.wake();
  };
  auto work = [&] {
    // An exception that left a thread's function would end the whole process.
    try {
      work_on();
    } catch (const std::bad_alloc&) {
      stop_for("out of memory");
    }
  };
  // No more workers than tasks, but at least one even for an empty slice, whose worker finds
  // nothing to take and returns.
  const size_t jobs = std::max<size_t>(1, std::min(settings.jobs, mine.size()));
  std::vector<std::thread> workers;
  for (size_t i = 0; i < jobs; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      if (workers.empty()) stop_for("cannot start a worker thread");
      break;  // fewer workers than asked for
    }
  }

  const auto start = std::chrono::steady_clock::now();
  const struct timespec tick = {0, 250 * 1000 * 1000};
  while (finished < mine.size() && !stopping) {
    // Waits up to a quarter of a second for a signal; a timeout gives -1 and leads to a progress
    // update. Finished work and `stopping` are noticed at the same pace.
    const int sig = sigtimedwait(&stops, nullptr, &tick);
    if (sig > 0) {
      outcome.signal = sig;
      stopping = true;
      children.stop();
      scheduler.wake();
      break;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    console->progress(progress_text(finished, mine.size(), seconds));
  }
  // A journal failure only sets the flag, so the generators still running are stopped here;
  // without this, join would wait for them to end by themselves.
  if (stopping) children.stop();
  for (std::thread& worker : workers) worker.join();
  console->erase();

  // Only a whole run merges, even a stopped one. A slice leaves its journal, since other slices
  // may still be adding to theirs.
  if (slice.count == 1 &&
      !write_manifest(dir, grid, tasks, console, &records)) {
    ++output_errors;
  }
  // A signal that came while the manifest was written stops the run too.
  const struct timespec now = {0, 0};
  const int late = sigtimedwait(&stops, nullptr, &now);
  if (outcome.signal == 0 && late > 0) outcome.signal = late;
  // The mask is restored only after a pending signal has been taken; unblocking it earlier would
  // deliver it and, by default, end the process before the report.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  const uint64_t bad = failed + output_errors;
  if (outcome.signal != 0) {
    console->message(
        std::string("stopped by SIG") + sigabbrev_np(outcome.signal) + ": " +
        group_digits(done + skipped) + " of " + group_digits(mine.size()) +
        " tasks done; run the same command again to go on");
  } else if (slice.count > 1) {
    console->message(
        "slice " + std::to_string(slice.index) + "/" +
        std::to_string(slice.count) + ": " + group_digits(done + skipped) +
        " of " + group_digits(mine.size()) + " tasks done (" +
        group_digits(skipped) + " already), " + group_digits(bad) + " failed");
  } else if (bad > 0 || worker_errors > 0) {
    // With 10 tasks of which 3 finished, 7 were not run; this happens when an error stopped the
    // run early.
    const uint64_t not_run = mine.size() - finished;
    std::string text;
    if (bad > 0) {
      text = group_digits(bad) + " of " + group_digits(mine.size()) +
             " tasks failed and left no document; ";
    }
    if (not_run > 0) {
      text += group_digits(not_run) + " of " + group_digits(mine.size()) +
              " tasks were not run; ";
    }
    console->message(text + "run the same command again to make them");
  } else if (console->terminal()) {
    console->message(group_digits(mine.size()) + " documents in " +
                     quote_text(dir) + " (" + group_digits(skipped) +
                     " already there)");
  }
  // An output or worker error outweighs failed tasks: one of each gives 3, failures alone 2. It is
  // set for a stopped run too, beside `signal`.
  outcome.status = output_errors + worker_errors > 0 ? 3 : bad > 0 ? 2 : 0;
  return outcome;
}

// Counts from the records as write_manifest left them, so an ok row whose file is gone or of
// another size has been dropped and its task is reported as missing. Contents are not checksummed
// here.
SweepOutcome merge_sweep(const std::string& dir, const SweepGrid& grid,
                         const std::vector<SweepTask>& tasks,
                         SweepConsole* console) {
  Records records;
  if (!write_manifest(dir, grid, tasks, console, &records)) return {3, 0};
  uint64_t ok = 0, failed = 0, missing = 0;
  for (const SweepTask& task : tasks) {
    const auto found = records.find(task.file);
    if (found != records.end() && found->second.status == "ok") {
      ++ok;
    } else if (found != records.end() && found->second.status == "failed") {
      ++failed;
      console->message("failed: " + describe_task(grid, task) + ": " +
                       found->second.message);
    } else {
      ++missing;
      console->message("missing: " + describe_task(grid, task));
    }
  }
  console->message(group_digits(ok) + " of " + group_digits(tasks.size()) +
                   " tasks done, " + group_digits(failed) + " failed, " +
                   group_digits(missing) +
                   " missing: " + quote_text(dir + "/" + kManifestFile));
  return {failed + missing > 0 ? 2 : 0, 0};
}
