#include "run/generator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "common/text_escape.h"
#include "run/sweep_folder.h"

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
    fd = -1;
  }
};

// A pipe's two ends, each closed when it goes.
struct Pipe {
  Fd read_end, write_end;
  bool make() {
    int ends[2];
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

// How long a generator that was told to end may take before it is killed,
// how long what it started may hold its pipes once it has exited, and how
// long the output of a killed one may stay open (a process that left its
// group holds it) before it is given up.
constexpr auto kEndGrace = std::chrono::seconds(2);
constexpr auto kExitedGrace = std::chrono::milliseconds(500);
constexpr auto kKilledGrace = std::chrono::seconds(1);

using Clock = std::chrono::steady_clock;

// Ends the generator `pid` and every process of its group with `sig`.
void signal_generator(pid_t pid, int sig) {
  kill(-pid, sig);
  kill(pid, sig);  // should it have left its group
}

// The end of a generator: once the run is stopped (`stopped`, with
// `stop_fd` readable to wake a poll; -1 when there is none, and the flag is
// then looked at every 100 ms) or its output refused, SIGTERM to its
// group, SIGKILL after kEndGrace, and its pipes given up kKilledGrace
// later. Once the generator itself has exited, what it left holding its
// pipes gets SIGKILL after kExitedGrace at most.
class Ending {
 public:
  Ending(pid_t pid, const std::atomic<bool>& stopped, int stop_fd)
      : pid_(pid), stopped_(stopped), stop_fd_(stop_fd) {}
  bool begun() const { return stage_ != kRunning; }
  // Sends SIGTERM, once.
  void begin() {
    if (begun()) return;
    signal_generator(pid_, SIGTERM);
    stage_ = kTerminated;
    next_ = Clock::now() + kEndGrace;
  }
  // The generator has exited: SIGKILL to its group is due kExitedGrace from
  // now, unless sooner.
  void exited() {
    if (stage_ == kKilled) return;
    const auto due = Clock::now() + kExitedGrace;
    if (!begun() || due < next_) next_ = due;
    stage_ = kTerminated;
  }
  // The descriptor a poll waits on for a stop, or -1.
  int stop_fd() const { return begun() ? -1 : stop_fd_; }
  // The poll timeout in milliseconds until the next step; -1: none.
  int timeout() const {
    if (!begun()) return stop_fd_ >= 0 ? -1 : 100;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        next_ - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count() + 1));
  }
  // Takes the step that is due; returns false once the pipes are given up.
  bool step() {
    if (!begun() && stopped_.load()) begin();
    if (!begun() || Clock::now() < next_) return true;
    if (stage_ == kKilled) return false;
    signal_generator(pid_, SIGKILL);
    stage_ = kKilled;
    next_ = Clock::now() + kKilledGrace;
    return true;
  }

 private:
  enum Stage { kRunning, kTerminated, kKilled };
  pid_t pid_;
  const std::atomic<bool>& stopped_;
  int stop_fd_;
  Stage stage_ = kRunning;
  Clock::time_point next_;
};

// Whether the child `pid` has ended; it is left to be reaped.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  const int rc =
      waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG);
  return (rc == 0 && info.si_pid != 0) || (rc < 0 && errno != EINTR);
}

// The generator's end as a poll sees it: a pidfd readable once it has
// exited, or, where the kernel has none, a look every 100 ms.
class ExitWatch {
 public:
  explicit ExitWatch(pid_t pid)
      : pid_(pid), fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
  ~ExitWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  ExitWatch(const ExitWatch&) = delete;
  ExitWatch& operator=(const ExitWatch&) = delete;
  // The descriptor a poll waits on, or -1 once it has ended or with none.
  int fd() const { return ended_ ? -1 : fd_; }
  // `timeout` (ms, -1: none) cut to when it must be looked at again.
  int timeout(int timeout) const {
    if (ended_ || fd_ >= 0) return timeout;
    return timeout < 0 || timeout > 100 ? 100 : timeout;
  }
  // Returns true the first time it sees the generator ended, after a poll
  // that gave `revents` for fd().
  bool newly_ended(short revents) {
    if (ended_) return false;
    ended_ = fd_ >= 0 ? revents != 0 : has_ended(pid_);
    return ended_;
  }

 private:
  pid_t pid_;
  int fd_;
  bool ended_ = false;
};

// Reads the child's output to `output` and its messages into *messages
// until both pipes end or *ending gives them up, which it does soon after
// the generator `pid` has exited; a piece that `output` refuses begins the
// end. Returns false and fills *err when the wait fails.
bool drain(pid_t pid, int data, int messages_fd, const OutputSink& output,
           Ending* ending, std::string* messages, std::string* err) {
  static thread_local std::vector<char> buffer(1 << 20);
  bool refused = false;
  ExitWatch exit(pid);
  struct pollfd fds[4] = {{data, POLLIN, 0}, {messages_fd, POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    fds[2] = {ending->stop_fd(), POLLIN, 0};
    fds[3] = {exit.fd(), POLLIN, 0};
    if (poll(fds, 4, exit.timeout(ending->timeout())) < 0) {
      if (errno == EINTR) continue;
      *err =
          std::string("cannot wait for the generator: ") + std::strerror(errno);
      return false;
    }
    if (exit.newly_ended(fds[3].revents)) ending->exited();
    if (!ending->step()) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        continue;
      }
      const size_t size = static_cast<size_t>(got);
      if (i == 1) {
        if (messages->size() < kMostMessageBytes) {
          messages->append(buffer.data(), size);
        }
      } else if (!refused && !output(buffer.data(), size)) {
        // Nothing more can be kept: the generator need not go on.
        refused = true;
        ending->begin();
      }
    }
  }
  return true;
}

// Waits until the child `pid` has ended, leaving it to be reaped, while
// *ending ends it once the run stops.
void await_end(pid_t pid, Ending* ending) {
  while (!has_ended(pid)) {
    // Rare: a generator that closed its output and goes on.
    struct pollfd stop = {ending->stop_fd(), POLLIN, 0};
    const int timeout = ending->timeout();
    poll(&stop, 1, timeout < 0 || timeout > 50 ? 50 : timeout);
    ending->step();
  }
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

GeneratorProcess::GeneratorProcess(std::string path)
    : path_(std::move(path)),
      stop_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

GeneratorProcess::~GeneratorProcess() {
  if (stop_fd_ >= 0) ::close(stop_fd_);
}

void GeneratorProcess::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stopped_ && stop_fd_ >= 0) {
    const uint64_t one = 1;
    // Every drain sees it readable from now on: nothing reads it.
    if (::write(stop_fd_, &one, sizeof one) < 0) {
    }
  }
  stopped_ = true;
  stopped_flag_ = true;
  for (pid_t pid : children_) signal_generator(pid, SIGTERM);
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
  if (!add(pid)) signal_generator(pid, SIGTERM);
  data.write_end.close_now();
  messages.write_end.close_now();
  Ending ending(pid, stopped_flag_, stop_fd_);
  if (!drain(pid, data.read_end.fd, messages.read_end.fd, output, &ending,
             &run.messages, &run.error)) {
    run.kind = GeneratorRun::kOutputError;
  }
  // Not reaped until stop() can no longer signal its pid.
  await_end(pid, &ending);
  run.stopped = remove(pid);
  // What is left of its group, once it has ended, goes with it.
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exited = WIFEXITED(status);
  run.code = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return run;
}
