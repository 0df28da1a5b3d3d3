/*
 * Runs code in forked children and collects how they ended and what they wrote, besides giving
 * tests streams, folders and golden files. Both public runners hand a callback to run_child, which
 * prepares files, pipe and terminal, forks, and lets set_up_child wire the descriptors before the
 * callback runs. The parent then drops its copies of the write ends, drains the pipe and terminal,
 * and only afterwards waits for the child, because a child blocked on a full pipe would never
 * exit.
 */
#include "tests/test_kit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/memory_limit.h"

namespace {

// Reads all of fd into *text until its end, or until the terminal it is the
// master side of is closed; slowly when `slow`.
void drain(int fd, bool slow, std::string* text) {
  char buffer[1024];
  size_t since_pause = 0;
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text->append(buffer, static_cast<size_t>(n));
    since_pause += static_cast<size_t>(n);
    // Pauses 1 ms after at least 256 KiB, which is 256 full reads of this buffer, so that a fast
    // writer finds the pipe full.
    if (slow && since_pause >= (size_t{256} << 10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      since_pause = 0;
    }
  }
}

// Sets up the child's side: limits, standard input, output and error.
void set_up_child(const ChildOptions& options, int out_fd, int err_fd,
                  int in_fd, int pipe_write, int terminal_side) {
  const struct rlimit cpu = {30, 30};
  setrlimit(RLIMIT_CPU, &cpu);
  if (options.address_space != 0) {
    const struct rlimit as = {options.address_space, options.address_space};
    setrlimit(RLIMIT_AS, &as);
  }
  if (options.file_size != 0) {
    // An ignored signal stays ignored across exec, so a write past the limit returns EFBIG to the
    // program instead of killing it.
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit size = {options.file_size, options.file_size};
    setrlimit(RLIMIT_FSIZE, &size);
  }
  if (in_fd >= 0) dup2(in_fd, STDIN_FILENO);
  dup2(options.terminal_stderr ? terminal_side : err_fd, STDERR_FILENO);
  switch (options.output) {
    case Output::kFile:
      dup2(out_fd, STDOUT_FILENO);
      break;
    case Output::kDevFull:
      dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
      break;
    case Output::kClosed:
      close(STDOUT_FILENO);
      break;
    case Output::kNonBlockingPipe:
      // The flag belongs to the open file description, so standard output has it too after dup2.
      // The read end has its own description and still blocks in drain.
      fcntl(pipe_write, F_SETFL, fcntl(pipe_write, F_GETFL) | O_NONBLOCK);
      dup2(pipe_write, STDOUT_FILENO);
      break;
    case Output::kPipeClosedEarly:
      dup2(pipe_write, STDOUT_FILENO);
      break;
    case Output::kFileOf100KiB: {
      dup2(out_fd, STDOUT_FILENO);
      const struct rlimit size = {100 << 10, 100 << 10};
      // SIGXFSZ is left as it was here: unless file_size is set too, surviving a write past
      // 102,400 bytes is up to the program.
      setrlimit(RLIMIT_FSIZE, &size);
      break;
    }
    case Output::kDevNull:
      dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
      break;
  }
}

Outcome run_child(const std::function<void()>& start,
                  const ChildOptions& options) {
  char out_path[] = "/tmp/scenarios_out_XXXXXX";
  char err_path[] = "/tmp/scenarios_err_XXXXXX";
  char in_path[] = "/tmp/scenarios_in_XXXXXX";
  const int out_fd = mkstemp(out_path);
  const int err_fd = mkstemp(err_path);
  int in_fd = -1;
  if (options.has_input) {
    in_fd = mkstemp(in_path);
    EXPECT_EQ(write(in_fd, options.input.data(), options.input.size()),
              static_cast<ssize_t>(options.input.size()));
    // The child shares this descriptor's offset, which the write left at the end; without the seek
    // its first read would find no input.
    lseek(in_fd, 0, SEEK_SET);
  }
  const bool piped = options.output == Output::kNonBlockingPipe ||
                     options.output == Output::kPipeClosedEarly;
  int pipe_fds[2] = {-1, -1};
  if (piped) {
    EXPECT_EQ(pipe(pipe_fds), 0);
  }
  int terminal = -1;
  int terminal_side = -1;
  if (options.terminal_stderr) {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = options.terminal_columns;
    EXPECT_EQ(openpty(&terminal, &terminal_side, nullptr, nullptr,
                      options.terminal_columns > 0 ? &size : nullptr),
              0);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    set_up_child(options, out_fd, err_fd, in_fd, pipe_fds[1], terminal_side);
    // A read end left open in the child would keep the pipe alive after the test closes its own,
    // and the child's writes would not fail.
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    if (terminal >= 0) close(terminal);
    start();
    // Reached only when start() returns, as it does when execv fails. _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // A pipe ends only when every write end is closed, so with this copy open the reader would wait
  // forever.
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  if (terminal_side >= 0) close(terminal_side);
  std::string from_pipe;
  std::string shown;
  std::thread pipe_reader;
  if (options.output == Output::kNonBlockingPipe) {
    pipe_reader = std::thread([&] { drain(pipe_fds[0], true, &from_pipe); });
  }
  if (options.output == Output::kPipeClosedEarly) {
    pipe_reader = std::thread([&] {
      char buffer[100];
      // Asks only for what is missing: after 60 bytes, the next read takes at most 40, so the
      // buffer's 100 are never exceeded.
      for (ssize_t n; from_pipe.size() < sizeof buffer &&
                      (n = read(pipe_fds[0], buffer,
                                sizeof buffer - from_pipe.size())) > 0;) {
        from_pipe.append(buffer, static_cast<size_t>(n));
      }
      close(pipe_fds[0]);
      // Marks the descriptor as closed, so that the loop after waitpid does not close it again.
      pipe_fds[0] = -1;
    });
  }
  if (terminal >= 0) drain(terminal, false, &shown);  // ends in EIO
  // The join comes before from_pipe is read and before the descriptors are closed, both of which
  // the thread uses.
  if (pipe_reader.joinable()) pipe_reader.join();
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  for (int fd : {out_fd, err_fd, in_fd, pipe_fds[0], terminal}) {
    if (fd >= 0) close(fd);
  }
  Outcome result;
  result.exited = WIFEXITED(wait_status);
  result.status =
      result.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
  result.out = piped ? from_pipe : read_file(out_path);
  result.err = options.terminal_stderr ? shown : read_file(err_path);
  unlink(out_path);
  unlink(err_path);
  if (in_fd >= 0) unlink(in_path);
  return result;
}

}  // namespace

Outcome run_program(const char* path, const char* name,
                    const std::vector<std::string>& args,
                    const ChildOptions& options) {
  std::vector<char*> argv;
  if (name != nullptr) argv.push_back(const_cast<char*>(name));
  for (const std::string& arg : args) {
    // The vector borrows the strings' memory, so `args` and `name` must outlive the run.
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);  // execv's argument vector ends with a null
  return run_child([&] { execv(path, argv.data()); }, options);
}

Outcome run_in_child(const std::function<int()>& body,
                     const ChildOptions& options) {
  // Only the low 8 bits of the result reach the parent, so 256 arrives as 0. Nothing is flushed
  // either: a body that prints through stdio must flush for its text to appear in the outcome.
  return run_child([&] { _exit(body()); }, options);
}

uint64_t process_status_bytes(const char* field) {
  uint64_t bytes = 0;
  EXPECT_TRUE(read_process_status(field, &bytes)) << field;
  return bytes;
}

// The text is copied because fmemopen reads the buffer in place for as long as the stream is open.
DocumentStream::DocumentStream(const std::string& text, bool regular_file)
    : text_(text) {
  if (regular_file) {
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    std::fwrite(text_.data(), 1, text_.size(), file_);
    std::rewind(file_);
    return;
  }
  // fmemopen refuses a buffer of size 0: an empty document is a regular file.
  file_ = text_.empty() ? std::tmpfile()
                        : fmemopen(text_.data(), text_.size(), "r");
}

DocumentStream::~DocumentStream() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened yields an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TempFolder::TempFolder() {
  char name[] = "/tmp/scenarios-test-XXXXXX";
  path = ::mkdtemp(name);
}

TempFolder::~TempFolder() {
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string golden_path(const std::string& name) {
  return std::string(SCENARIOS_SOURCE_DIR) + "/tests/fixtures/formats/" + name;
}

void expect_golden(const std::string& name, const std::string& bytes) {
  const std::string path = golden_path(name);
  if (std::getenv("SCENARIOS_REMAKE_FORMATS") != nullptr) {
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  const std::string golden = read_file(path);
  // The search stops at the shorter end: "abc" against "abcd" gives 3, the length of the common
  // part.
  const size_t at = static_cast<size_t>(
      std::mismatch(golden.begin(), golden.end(), bytes.begin(), bytes.end())
          .first -
      golden.begin());
  EXPECT_EQ(golden.size(), bytes.size()) << name;
  EXPECT_TRUE(golden == bytes) << name << ": differs from byte " << at;
}
