#include "run/task_runner.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/text_escape.h"
#include "run/document_start.h"
#include "run/sweep_folder.h"
#include "run/task_figures.h"

namespace {

// The generator's message: its last line of text, one line, bounded.
std::string last_line(std::string text) {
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
// kept; one never made is left alone (a task without a document makes
// none, and an unlink a task would take the folder's lock for nothing).
class Temporary {
 public:
  Temporary(const std::string& dir, const std::string& file)
      : path_(dir + "/" + temporary_name(file, getpid())),
        final_(dir + "/" + file) {}
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (made_ && !kept_) ::unlink(path_.c_str());
  }
  // Creates it. Returns false and fills *err when it cannot.
  bool create(std::string* err) {
    fd_ = ::open(path_.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    made_ = fd_ >= 0;
    if (made_) return true;
    *err = "cannot create " + quote_text(path_) + ": " + std::strerror(errno);
    return false;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  const std::string& final_path() const { return final_; }
  // Closes it and renames it to the document's name. Returns false and
  // fills *err when either fails.
  bool keep(std::string* err) {
    const int fd = fd_;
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
  bool made_ = false, kept_ = false;
};

TaskEnd ended(TaskEnd::Kind kind, std::string message) {
  TaskEnd outcome;
  outcome.kind = kind;
  outcome.message = std::move(message);
  return outcome;
}

// A task's output as it comes: held in memory up to the store's bound and,
// when the document is kept or the text outgrows the bound, compressed
// into the temporary file.
class TaskOutput {
 public:
  explicit TaskOutput(const TaskStore& store)
      : store_(store), temporary_(store.dir, store.file) {}

  // Makes the temporary file now when the document is kept. Returns false
  // and fills *err when it cannot be made.
  bool start(std::string* err) {
    return !store_.keep_document || open_file(err);
  }
  // The run's output sink. Returns false once a write fails (write_error).
  bool take(const char* data, size_t size) {
    start_.take(data, size);
    if (in_memory_ && text_.size() + size > store_.most_text_in_memory) {
      in_memory_ = false;
      // Without a kept document the file starts here, with what was held.
      if (writer_ == nullptr &&
          (!open_file(&write_error_) ||
           !writer_->write(text_.data(), text_.size(), &write_error_))) {
        return false;
      }
      std::string().swap(text_);
    }
    if (in_memory_) text_.append(data, size);
    return writer_ == nullptr || writer_->write(data, size, &write_error_);
  }
  const std::string& write_error() const { return write_error_; }
  // Ends the file, when there is one, and makes the figures of the text,
  // from memory or read back. Returns false and fills *err when the file
  // cannot be written (*output true), the text is not JSON text (a reader
  // would take a compressed one) or not a whole scenario.
  bool finish(TaskResult* figures, bool* output, std::string* err) {
    *output = true;
    if (writer_ != nullptr && !writer_->finish(err)) return false;
    *output = false;
    std::string why;
    if (!start_.json(err)) return false;
    if (!(in_memory_ ? text_task_figures(text_, store_.min_overlap, store_.span,
                                         figures, &why)
                     : file_figures(figures, &why))) {
      *err = "not a whole scenario: " + why;
      return false;
    }
    return true;
  }
  // Keeps the document under its name, when documents are kept. Returns
  // false and fills *err when it cannot.
  bool keep(std::string* err) {
    return !store_.keep_document || temporary_.keep(err);
  }
  uint64_t bytes() const { return store_.keep_document ? writer_->bytes() : 0; }
  uint32_t crc32() const { return store_.keep_document ? writer_->crc32() : 0; }

 private:
  bool open_file(std::string* err) {
    if (!temporary_.create(err)) return false;
    writer_ =
        std::make_unique<CompressedWriter>(store_.compression, temporary_.fd(),
                                           quote_text(temporary_.final_path()));
    return true;
  }
  bool file_figures(TaskResult* figures, std::string* err) {
    std::FILE* in = std::fopen(temporary_.path().c_str(), "rb");
    if (in == nullptr) {
      *err = "cannot read " + quote_text(temporary_.path()) +
             " back: " + std::strerror(errno);
      return false;
    }
    const bool read = read_task_figures(in, store_.min_overlap, store_.span,
                                        figures, err, store_.stop);
    std::fclose(in);
    return read;
  }

  const TaskStore& store_;
  Temporary temporary_;
  std::unique_ptr<CompressedWriter> writer_;
  std::string text_;
  DocumentStart start_;
  bool in_memory_ = true;
  std::string write_error_;
};

}  // namespace

namespace {

// How a run that did not give a document ends the task; kDone when it
// exited 0 and its output was taken.
TaskEnd run_end(const GeneratorRun& run, const std::string& write_error) {
  const bool exited_0 = run.exited && run.code == 0;
  if (run.kind == GeneratorRun::kNotStarted) {
    return ended(TaskEnd::kFailed, run.error);
  }
  if (run.stopped && !exited_0) return ended(TaskEnd::kStopped, "stopped");
  if (run.kind == GeneratorRun::kOutputError) {
    return ended(TaskEnd::kOutputError, run.error);
  }
  if (!write_error.empty()) {
    return ended(TaskEnd::kOutputError, write_error);
  }
  if (!exited_0) {
    return ended(TaskEnd::kFailed,
                 last_line(run.messages) + " (" + describe_end(run) + ")");
  }
  return ended(TaskEnd::kDone, "");
}

}  // namespace

TaskEnd run_task(Generator* generator, const std::vector<std::string>& args,
                 const TaskStore& store) {
  if (!store.keep_document) {
    // Figures alone: made without the text where the generator can.
    GeneratorRun run;
    TaskEnd outcome;
    if (generator->run_for_figures(args, store.min_overlap, store.span, &run,
                                   &outcome.figures)) {
      TaskEnd end = run_end(run, "");
      if (end.kind == TaskEnd::kDone) end.figures = std::move(outcome.figures);
      return end;
    }
  }
  TaskOutput output(store);
  std::string err;
  if (!output.start(&err)) return ended(TaskEnd::kOutputError, err);
  const GeneratorRun run =
      generator->run(args, [&output](const char* data, size_t size) {
        return output.take(data, size);
      });
  TaskEnd end = run_end(run, output.write_error());
  if (end.kind != TaskEnd::kDone) return end;
  TaskEnd outcome;
  bool output_error = false;
  if (!output.finish(&outcome.figures, &output_error, &err)) {
    if (!output_error && store.stop != nullptr && store.stop->load()) {
      return ended(TaskEnd::kStopped, "stopped");
    }
    return ended(output_error ? TaskEnd::kOutputError : TaskEnd::kFailed, err);
  }
  if (!output.keep(&err)) return ended(TaskEnd::kOutputError, err);
  outcome.kind = TaskEnd::kDone;
  outcome.bytes = output.bytes();
  outcome.crc32 = output.crc32();
  return outcome;
}
