/*
 * Runs the generator as a child process, hands its standard output to the caller's sink as it
 * arrives and keeps the start of its standard error as messages. A run makes two pipes, spawns the
 * child on their write ends, reads both until they end, then reaps the child. The running pids and
 * a stop flag share one mutex, held only briefly, so stop() can be called while a run is reading,
 * even from its sink. Stopping lasts: a later run is still spawned, but gets SIGTERM at once.
 */
#include "sweeper/generator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "common/text_escape.h"
#include "sweeper/sweep_folder.h"

extern char** environ;

namespace {

// The most of the generator's standard error kept: enough for its message.
constexpr size_t kMostMessageBytes = 4096;

// A descriptor closed when it goes.
struct Fd {
  int fd = -1;
  ~Fd() { close_now(); }
  void close_now() {
    if (fd >= 0) ::close(fd);
    // Forgetting the number keeps the destructor from closing it twice, when it may already name
    // another file.
    fd = -1;
  }
};

// A pipe's two ends, each closed when it goes.
struct Pipe {
  Fd read_end, write_end;
  bool make() {
    int ends[2];
    // Close-on-exec keeps other children from inheriting a write end, which would hold off the end
    // of the output.
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read_end.fd = ends[0];
    write_end.fd = ends[1];
    return true;
  }
};

// Starts the generator with its output on `out` and messages on `err_fd`.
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
  // Ignored signals stay ignored across exec, so these are put back to their default action for
  // the child.
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // In a process group of its own the child does not get the terminal's Ctrl-C; it is ended
  // through its pid.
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

// Reads the child's output to `output` and its messages into *messages
// until both pipes end. Returns false and fills *err when the wait fails.
bool drain(pid_t pid, int data, int messages_fd, const OutputSink& output,
           std::string* messages, std::string* err) {
  static thread_local std::vector<char> buffer(1 << 20);
  bool refused = false;
  struct pollfd fds[2] = {{data, POLLIN, 0}, {messages_fd, POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      *err =
          std::string("cannot wait for the generator: ") + std::strerror(errno);
      return false;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // poll passes over a negative descriptor, so this pipe takes no more part; its Pipe still
        // closes it.
        fds[i].fd = -1;
        continue;
      }
      const size_t size = static_cast<size_t>(got);
      if (i == 1) {
        // The size is tested before the append and a read is not cut: 4095 bytes held and a full
        // read of 1048576 leave 1052671.
        if (messages->size() < kMostMessageBytes) {
          messages->append(buffer.data(), size);
        }
      } else if (!refused && !output(buffer.data(), size)) {
        // Nothing more can be kept: the generator need not go on.
        refused = true;
        // Reading goes on after this, dropping the data, until the child's ends of the pipes
        // close.
        kill(pid, SIGTERM);
      }
    }
  }
  return true;
}

}  // namespace

std::string GeneratorProcess::identity(std::string* err) {
  std::string identity = generator_identity(path_);
  if (identity.empty()) *err = "cannot read the generator " + quote_text(path_);
  return identity;
}

bool GeneratorProcess::add(pid_t pid) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return false;
  children_.insert(pid);
  return true;
}

bool GeneratorProcess::remove(pid_t pid) {
  std::lock_guard<std::mutex> lock(mutex_);
  children_.erase(pid);
  return stopped_;
}

void GeneratorProcess::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  for (pid_t pid : children_) kill(pid, SIGTERM);
}

GeneratorRun GeneratorProcess::run(const std::vector<std::string>& args,
                                   const OutputSink& output) {
  GeneratorRun run;
  Pipe data, messages;
  if (!data.make() || !messages.make()) {
    run.kind = GeneratorRun::kOutputError;
    run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  pid_t pid = 0;
  if (!spawn(path_, args, data.write_end.fd, messages.write_end.fd, &pid,
             &run.error)) {
    run.kind = GeneratorRun::kNotStarted;
    return run;
  }
  // stop() may have come before the pid was listed and so have missed it; this run then sends the
  // signal itself.
  if (!add(pid)) kill(pid, SIGTERM);
  // The parent's copies must close before the reading starts, or the pipes would never end.
  data.write_end.close_now();
  messages.write_end.close_now();
  if (!drain(pid, data.read_end.fd, messages.read_end.fd, output, &run.messages,
             &run.error)) {
    run.kind = GeneratorRun::kOutputError;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.stopped = remove(pid);
  run.exited = WIFEXITED(status);
  // With exited true this is the exit status, such as 3 for "exit 3"; otherwise it is the number
  // of the signal that ended the child.
  run.code = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return run;
}
