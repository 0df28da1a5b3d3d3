#include "view/view_run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/parallel_loop.h"
#include "view/node_collection.h"
#include "view/timeline_page.h"
#include "view/timeline_svg.h"

namespace {

// Reads one document with `read`, naming it in *err when that fails.
template <typename Read>
bool read_file(const std::string& path, std::FILE* standard_input, Read read,
               std::string* err) {
  const bool from_stdin = path == "-";
  const std::string name = from_stdin ? "standard input" : path;
  std::FILE* in = from_stdin ? standard_input : std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *err = name + ": " + std::strerror(errno);
    return false;
  }
  std::string why;
  const bool done = read(in, &why);
  if (!from_stdin) std::fclose(in);
  if (!done) *err = name + ": " + why;
  return done;
}

// One file's stats, as read.
struct FileRead {
  std::string path;
  bool done = false;
  std::string err;             // when !done: the file named, and what is wrong
  std::exception_ptr failure;  // memory that ran out while reading it
  // The file's part of the report, made where it was read (its summary and
  // text, and the memory of its rows given back in the thread that took it).
  StatsReport::Part part;
};

void read_stats(const ViewCommand& command, std::FILE* standard_input,
                const StatsReport& report, FileRead* file) {
  try {
    std::vector<StatsRow> rows;
    NodeKeys keys;
    file->done = read_file(
        file->path, standard_input,
        [&](std::FILE* in, std::string* why) {
          return collect_stats(in, &rows, &keys, why, command.report.figures);
        },
        &file->err);
    if (!file->done) return;
    if (command.report.summary) {
      const FileSummary summary = summarize(rows, command.report.figures);
      std::vector<StatsRow>().swap(rows);
      NodeKeys().swap(keys);
      file->part = report.prepare_summary(file->path, summary);
    } else {
      file->part = report.prepare(file->path, std::move(rows), std::move(keys));
    }
  } catch (...) {
    file->failure = std::current_exception();
  }
}

// Reads the files of `command`, command.jobs at a time (one after another
// when standard input is named more than once), and hands each to use() in
// the order given, as soon as it and those before it are read. Returns
// false as soon as use() does. Each file is prepared for `report` where it
// was read. Throws what reading a file threw.
template <typename Use>
bool for_each_file_read(const ViewCommand& command, std::FILE* standard_input,
                        const StatsReport& report, Use use) {
  const std::vector<std::string>& paths = command.paths;
  size_t jobs = std::min(command.jobs, paths.size());
  if (std::count(paths.begin(), paths.end(), "-") > 1) jobs = 1;
  if (jobs <= 1) {
    for (const std::string& path : paths) {
      FileRead file;
      file.path = path;
      read_stats(command, standard_input, report, &file);
      if (file.failure) std::rethrow_exception(file.failure);
      if (!use(file)) return false;
    }
    return true;
  }
  // Workers take the next file to read. The files read wait, in order, for
  // use(): whichever worker finds the next one to use read takes it, and the
  // ones read after it, under the lock, so that use() runs one file at a time
  // in the order given and no thread waits for another to read. Workers read
  // at most kAhead files a worker past the last one used, so that a slow
  // file holds back little memory; one that is that far ahead waits, without
  // a turn of the processor, until files are used. A worker marks its file
  // read before it takes the lock, and the one that uses files looks at the
  // mark under it: no file is left unused.
  constexpr size_t kAhead = 8;
  const size_t count = paths.size();
  std::vector<std::unique_ptr<FileRead>> files(count);
  std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
  for (size_t i = 0; i < count; ++i) done[i] = false;
  std::atomic<size_t> used{0};  // the files handed to use()
  std::atomic<bool> stop{false};
  std::mutex mutex;                   // use(), `used` and the outcome
  std::condition_variable used_more;  // `used` grew, or `stop` was set
  bool ok = true;
  std::exception_ptr failure;
  auto read_and_use = [&](size_t index) {
    if (stop) return;
    if (index >= used + kAhead * jobs) {
      std::unique_lock<std::mutex> lock(mutex);
      used_more.wait(lock,
                     [&] { return index < used + kAhead * jobs || stop; });
      if (stop) return;
    }
    auto file = std::make_unique<FileRead>();
    file->path = paths[index];
    read_stats(command, standard_input, report, file.get());
    files[index] = std::move(file);
    done[index] = true;
    std::lock_guard<std::mutex> lock(mutex);
    const size_t before = used;
    while (!stop && used < count && done[used]) {
      std::unique_ptr<FileRead> ready = std::move(files[used]);
      if (ready->failure) {
        failure = ready->failure;
      } else if (!use(*ready)) {
        ok = false;
      }
      ++used;
      if (failure || !ok) stop = true;
    }
    if (used != before || stop) used_more.notify_all();
  };
  // This thread reads too; fewer threads read when no more can start (under
  // an address-space limit, say). What use() throws stops the others, and
  // is thrown again once they have ended.
  for_each_index(count, jobs, [&](size_t index, size_t) {
    try {
      read_and_use(index);
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      used_more.notify_all();
      throw;
    }
  });
  if (failure) std::rethrow_exception(failure);
  return ok;
}

}  // namespace

RunOutcome run_view_command(
    const ViewCommand& command, std::FILE* standard_input, const TextSink& sink,
    std::string* err, const std::function<void(const std::string&)>& note) {
  if (command.action == ViewAction::kPlot) {
    Timeline timeline;
    if (!read_file(
            command.paths.front(), standard_input,
            [&](std::FILE* in, std::string* why) {
              return collect_timeline(in, command.plot, &timeline, why);
            },
            err)) {
      return RunOutcome::kBadInput;
    }
    return sink(plot_timeline(timeline), err) ? RunOutcome::kDone
                                              : RunOutcome::kNotWritten;
  }
  if (command.action == ViewAction::kHtml) {
    std::string page;
    if (!read_file(
            command.paths.front(), standard_input,
            [&](std::FILE* in, std::string* why) {
              return make_timeline_page(in, command.paths.front(),
                                        command.report.figures,
                                        command.max_wakeups, &page, why);
            },
            err)) {
      return RunOutcome::kBadInput;
    }
    return sink(page, err) ? RunOutcome::kDone : RunOutcome::kNotWritten;
  }
  ReportOptions options = command.report;
  if (command.paths.size() > 1) options.with_filename = true;
  StatsReport report(options);
  bool skipped = false;
  const bool read =
      for_each_file_read(command, standard_input, report, [&](FileRead& file) {
        if (file.done) {
          report.add(std::move(file.part));
          return true;
        }
        if (!command.keep_going) {
          *err = std::move(file.err);
          return false;
        }
        if (note) note(file.err);
        skipped = true;
        return true;
      });
  if (!read) return RunOutcome::kBadInput;
  if (!report.write(sink, err)) return RunOutcome::kNotWritten;
  return skipped ? RunOutcome::kDoneWithoutSome : RunOutcome::kDone;
}

bool run_view_command(const ViewCommand& command, std::FILE* standard_input,
                      std::string* text, std::string* err) {
  text->clear();
  const RunOutcome outcome = run_view_command(
      command, standard_input,
      [text](std::string_view piece, std::string*) {
        *text += piece;
        return true;
      },
      err);
  if (outcome != RunOutcome::kDone) text->clear();
  return outcome == RunOutcome::kDone;
}
