#include "sweeper/task_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "common/text_escape.h"

extern char** environ;

bool ChildRegistry::add(pid_t pid) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return false;
  children_.insert(pid);
  return true;
}

void ChildRegistry::remove(pid_t pid) {
  std::lock_guard<std::mutex> lock(mutex_);
  children_.erase(pid);
}

void ChildRegistry::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  for (pid_t pid : children_) kill(pid, SIGTERM);
}

bool ChildRegistry::stopped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

std::string temporary_name(const std::string& file, pid_t pid) {
  return "." + file + ".part-" + std::to_string(pid);
}

bool is_temporary_of(const std::string& entry, const std::string& file) {
  const std::string prefix = "." + file + ".part-";
  return entry.size() > prefix.size() &&
         entry.compare(0, prefix.size(), prefix) == 0 &&
         entry.find_first_not_of("0123456789", prefix.size()) ==
             std::string::npos;
}

namespace {

// A descriptor closed when it goes.
struct Fd {
  int fd = -1;
  ~Fd() { close_now(); }
  void close_now() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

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

std::string describe_status(int status) {
  if (WIFEXITED(status)) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  const int sig = WTERMSIG(status);
  const char* name = sigabbrev_np(sig);
  return "killed by signal " + std::to_string(sig) +
         (name != nullptr ? std::string(" (SIG") + name + ")" : "");
}

// Starts the generator with its output on `out` and messages on `err`.
bool spawn(const std::string& generator, const std::vector<std::string>& args,
           int out, int err_fd, pid_t* pid, std::string* err) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(generator.c_str()));
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETPGROUP);
  const int rc = posix_spawn(pid, generator.c_str(), &actions, &attr,
                             argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    *err = "cannot run the generator " + quote_text(generator) + ": " +
           std::strerror(rc);
    return false;
  }
  return true;
}

}  // namespace

TaskOutcome run_task(const std::string& generator,
                     const std::vector<std::string>& args,
                     const std::string& dir, const std::string& file,
                     Compression compression, ChildRegistry* children) {
  TaskOutcome outcome;
  const std::string temporary = dir + "/" + temporary_name(file, getpid());
  const std::string final_path = dir + "/" + file;
  Fd out;
  out.fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out.fd < 0) {
    outcome.kind = TaskOutcome::kOutputError;
    outcome.message =
        "cannot create " + quote_text(temporary) + ": " + std::strerror(errno);
    return outcome;
  }
  auto discard = [&](TaskOutcome::Kind kind, std::string message) {
    out.close_now();
    ::unlink(temporary.c_str());
    outcome.kind = kind;
    outcome.message = std::move(message);
    return outcome;
  };
  int data[2], messages[2];
  if (pipe2(data, O_CLOEXEC) != 0) {
    return discard(TaskOutcome::kOutputError,
                   std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  Fd data_read{data[0]}, data_write{data[1]};
  if (pipe2(messages, O_CLOEXEC) != 0) {
    return discard(TaskOutcome::kOutputError,
                   std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  Fd messages_read{messages[0]}, messages_write{messages[1]};
  pid_t pid = 0;
  std::string err;
  if (!spawn(generator, args, data_write.fd, messages_write.fd, &pid, &err)) {
    return discard(TaskOutcome::kFailed, err);
  }
  if (!children->add(pid)) kill(pid, SIGTERM);
  data_write.close_now();
  messages_write.close_now();

  CompressedWriter writer(compression, out.fd, quote_text(final_path));
  std::string generator_messages;
  std::string write_error;
  static thread_local std::vector<char> buffer(1 << 20);
  struct pollfd fds[2] = {{data_read.fd, POLLIN, 0},
                          {messages_read.fd, POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      write_error =
          std::string("cannot wait for the generator: ") + std::strerror(errno);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        continue;
      }
      if (i == 1) {
        if (generator_messages.size() < 4096) {
          generator_messages.append(buffer.data(), static_cast<size_t>(got));
        }
      } else if (write_error.empty() &&
                 !writer.write(buffer.data(), static_cast<size_t>(got),
                               &write_error)) {
        // Nothing more can be kept: the generator need not go on.
        kill(pid, SIGTERM);
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  children->remove(pid);
  if (children->stopped() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    return discard(TaskOutcome::kStopped, "stopped");
  }
  if (!write_error.empty()) {
    return discard(TaskOutcome::kOutputError, write_error);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return discard(TaskOutcome::kFailed, last_line(generator_messages) + " (" +
                                             describe_status(status) + ")");
  }
  if (!writer.finish(&write_error)) {
    return discard(TaskOutcome::kOutputError, write_error);
  }
  const int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0) {
    return discard(
        TaskOutcome::kOutputError,
        "cannot write " + quote_text(final_path) + ": " + std::strerror(errno));
  }
  if (::rename(temporary.c_str(), final_path.c_str()) != 0) {
    return discard(TaskOutcome::kOutputError,
                   "cannot rename " + quote_text(temporary) + " to " +
                       quote_text(final_path) + ": " + std::strerror(errno));
  }
  outcome.kind = TaskOutcome::kDone;
  outcome.bytes = writer.bytes();
  outcome.crc32 = writer.crc32();
  return outcome;
}
