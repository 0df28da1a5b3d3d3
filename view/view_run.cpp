#include "view_run.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "node_collection.h"
#include "timeline_svg.h"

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
  std::vector<StatsRow> rows;
  NodeKeys keys;
  std::string err;             // when !done: the file named, and what is wrong
  std::exception_ptr failure;  // memory that ran out while reading it
};

void read_stats(const ViewCommand& command, std::FILE* standard_input,
                FileRead* file) {
  try {
    file->done = read_file(
        file->path, standard_input,
        [&](std::FILE* in, std::string* why) {
          return collect_stats(in, &file->rows, &file->keys, why,
                               command.report.figures);
        },
        &file->err);
  } catch (...) {
    file->failure = std::current_exception();
  }
}

// Reads the files of `command`, command.jobs at a time (one after another
// when standard input is named more than once), and hands each to use() in
// the order given, as soon as it and those before it are read. Returns
// false as soon as use() does. Throws what reading a file threw.
template <typename Use>
bool for_each_file_read(const ViewCommand& command, std::FILE* standard_input,
                        Use use) {
  const std::vector<std::string>& paths = command.paths;
  size_t jobs = std::min(command.jobs, paths.size());
  if (std::count(paths.begin(), paths.end(), "-") > 1) jobs = 1;
  if (jobs <= 1) {
    for (const std::string& path : paths) {
      FileRead file;
      file.path = path;
      read_stats(command, standard_input, &file);
      if (file.failure) std::rethrow_exception(file.failure);
      if (!use(file)) return false;
    }
    return true;
  }
  // Workers take the next file to read; the files read wait, in order, for
  // use(), which runs here. A worker reads at most `jobs` files ahead of it.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<FileRead>> files(paths.size());
  size_t next = 0;  // the next file to read
  size_t used = 0;  // the files handed to use()
  bool stop = false;
  auto work = [&] {
    for (;;) {
      size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] {
          return stop || next >= paths.size() || next < used + 2 * jobs;
        });
        if (stop || next >= paths.size()) return;
        index = next++;
      }
      auto file = std::make_unique<FileRead>();
      file->path = paths[index];
      read_stats(command, standard_input, file.get());
      std::lock_guard<std::mutex> lock(mutex);
      files[index] = std::move(file);
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (size_t k = 0; k < jobs; ++k) workers.emplace_back(work);
  bool ok = true;
  std::exception_ptr failure;
  for (; used < paths.size();) {
    std::unique_ptr<FileRead> file;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return files[used] != nullptr; });
      file = std::move(files[used]);
    }
    if (file->failure) {
      failure = file->failure;
    } else if (!use(*file)) {
      ok = false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    ++used;
    if (failure || !ok) stop = true;
    changed.notify_all();
    if (stop) break;
  }
  for (std::thread& worker : workers) worker.join();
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
  ReportOptions options = command.report;
  if (command.paths.size() > 1) options.with_filename = true;
  StatsReport report(options);
  bool skipped = false;
  const bool read =
      for_each_file_read(command, standard_input, [&](FileRead& file) {
        if (file.done) {
          report.add_file(file.path, std::move(file.rows),
                          std::move(file.keys));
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
