// One task of a sweep: the generator run with its arguments, its standard
// output compressed into a temporary file in the output folder and renamed
// to the document's name only when the generator exited 0 and the stream is
// whole.
#ifndef SCENARIOS_SWEEPER_TASK_RUNNER_H_
#define SCENARIOS_SWEEPER_TASK_RUNNER_H_

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "sweeper/compressed_writer.h"

// The generators running now, so that a stop can end them all. Once stopped,
// no more start.
class ChildRegistry {
 public:
  // Records `pid`. Returns false when the registry is stopped: the caller
  // then ends the child itself.
  bool add(pid_t pid);
  void remove(pid_t pid);
  // Sends SIGTERM to every child recorded, and refuses new ones.
  void stop();
  bool stopped();

 private:
  std::mutex mutex_;
  std::unordered_set<pid_t> children_;
  bool stopped_ = false;
};

// How a task ended.
struct TaskOutcome {
  enum Kind { kDone, kFailed, kOutputError, kStopped } kind = kFailed;
  std::string message;  // why it failed: the generator's message and status
  uint64_t bytes = 0;   // the document's file: its size and CRC-32
  uint32_t crc32 = 0;
};

// Runs `generator` with `args` (its standard input /dev/null, in a process
// group of its own, signals at their defaults) and stores its standard
// output as `dir`/`file`, compressed as asked. Every outcome but kDone
// leaves neither the file nor the temporary one. A child that `children`
// stopped is kStopped.
TaskOutcome run_task(const std::string& generator,
                     const std::vector<std::string>& args,
                     const std::string& dir, const std::string& file,
                     Compression compression, ChildRegistry* children);

// The name of a task's temporary file: ".FILE.part-PID".
std::string temporary_name(const std::string& file, pid_t pid);

// Whether a folder's entry `entry` is a temporary file of `file`, of any
// process.
bool is_temporary_of(const std::string& entry, const std::string& file);

#endif  // SCENARIOS_SWEEPER_TASK_RUNNER_H_
