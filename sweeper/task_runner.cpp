/*
 * Runs the generator for one task and lets its document appear under the final name only when
 * complete. run_task streams the output through a CompressedWriter into a Temporary, whose
 * destructor removes the file unless keep() has renamed it, so each early return cleans up by
 * itself.
 */
#include "sweeper/task_runner.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/text_escape.h"
#include "sweeper/sweep_folder.h"

namespace {

// The generator's message: its last line of text, one line, bounded.
std::string last_line(std::string text) {
  // Trailing line ends go first, or the last line would be empty: "ok\nerror: bad\r\n" gives
  // "error: bad".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  const size_t line = text.rfind('\n');
  if (line != std::string::npos) text.erase(0, line + 1);
  if (text.empty()) return "no message";
  return escape_text(text);
}

std::string describe_end(const GeneratorRun& run) {
  if (run.exited) return "exit status " + std::to_string(run.code);
  const char* name = sigabbrev_np(run.code);
  return "killed by signal " + std::to_string(run.code) +
         (name != nullptr ? std::string(" (SIG") + name + ")" : "");
}

// The temporary file a task's document is written to, removed unless it is
// kept.
class Temporary {
 public:
  // The process id sets runs of different processes apart, and using the same folder keeps the
  // rename within one file system.
  Temporary(const std::string& dir, const std::string& file)
      : path_(dir + "/" + temporary_name(file, getpid())),
        final_(dir + "/" + file) {}
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  // Creates it. Returns false and fills *err when it cannot.
  bool create(std::string* err) {
    // O_EXCL refuses a file that already exists, so this run never writes into or removes
    // another's.
    fd_ = ::open(path_.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    kept_ = true;  // not ours to remove
    *err = "cannot create " + quote_text(path_) + ": " + std::strerror(errno);
    return false;
  }
  int fd() const { return fd_; }
  const std::string& final_path() const { return final_; }
  // Closes it and renames it to the document's name. Returns false and
  // fills *err when either fails.
  bool keep(std::string* err) {
    const int fd = fd_;
    // Cleared before closing so that the destructor does not close the descriptor again, even when
    // close fails.
    fd_ = -1;
    if (::close(fd) != 0) {
      *err = "cannot write " + quote_text(final_) + ": " + std::strerror(errno);
      return false;
    }
    if (::rename(path_.c_str(), final_.c_str()) != 0) {
      *err = "cannot rename " + quote_text(path_) + " to " +
             quote_text(final_) + ": " + std::strerror(errno);
      return false;
    }
    kept_ = true;
    return true;
  }

 private:
  std::string path_, final_;
  int fd_ = -1;
  bool kept_ = false;
};

TaskOutcome ended(TaskOutcome::Kind kind, std::string message) {
  TaskOutcome outcome;
  outcome.kind = kind;
  outcome.message = std::move(message);
  return outcome;
}

}  // namespace

TaskOutcome run_task(Generator* generator, const std::vector<std::string>& args,
                     const std::string& dir, const std::string& file,
                     Compression compression) {
  Temporary temporary(dir, file);
  std::string err;
  if (!temporary.create(&err)) return ended(TaskOutcome::kOutputError, err);
  // Declared after `temporary` and so destroyed before it, while the descriptor is still open.
  CompressedWriter writer(compression, temporary.fd(),
                          quote_text(temporary.final_path()));
  std::string write_error;
  const GeneratorRun run =
      generator->run(args, [&](const char* data, size_t size) {
        return writer.write(data, size, &write_error);
      });
  const bool exited_0 = run.exited && run.code == 0;
  if (run.kind == GeneratorRun::kNotStarted) {
    return ended(TaskOutcome::kFailed, run.error);
  }
  // A generator that exited 0 despite the stop has finished its work, so its document goes on to
  // be kept.
  if (run.stopped && !exited_0) return ended(TaskOutcome::kStopped, "stopped");
  if (run.kind == GeneratorRun::kOutputError) {
    return ended(TaskOutcome::kOutputError, run.error);
  }
  // Checked before the exit status, because a refused write may be what made the generator fail.
  if (!write_error.empty()) {
    return ended(TaskOutcome::kOutputError, write_error);
  }
  if (!exited_0) {
    return ended(TaskOutcome::kFailed,
                 last_line(run.messages) + " (" + describe_end(run) + ")");
  }
  // finish() must complete the stream before keep() closes and renames the file; if either fails,
  // the temporary file is removed.
  if (!writer.finish(&err) || !temporary.keep(&err)) {
    return ended(TaskOutcome::kOutputError, err);
  }
  TaskOutcome outcome;
  outcome.kind = TaskOutcome::kDone;
  outcome.bytes = writer.bytes();
  outcome.crc32 = writer.crc32();
  return outcome;
}
