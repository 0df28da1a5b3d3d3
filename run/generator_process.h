// The generator as a process: spawned with its arguments, its standard
// input /dev/null, in a process group of its own with signals at their
// defaults; its standard output and error read through pipes; the whole
// group ended when the run stops, and whatever of it outlives the
// generator.
#ifndef SCENARIOS_RUN_GENERATOR_PROCESS_H_
#define SCENARIOS_RUN_GENERATOR_PROCESS_H_

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "run/generator.h"

class GeneratorProcess : public Generator {
 public:
  // Runs the executable at `path`, argv[0] `path`.
  explicit GeneratorProcess(std::string path);
  GeneratorProcess(const GeneratorProcess&) = delete;
  GeneratorProcess& operator=(const GeneratorProcess&) = delete;
  ~GeneratorProcess() override;

  // The CRC-32 of the executable: generator_identity(path).
  std::string identity(std::string* err) override;
  // kNotStarted when it cannot be spawned ("cannot run the generator
  // '...': ..."); kOutputError when a pipe cannot be made or the wait
  // fails. Keeps the first 4 KiB or so of its standard error. Sends its
  // process group SIGTERM when `output` refuses a piece, or once stopped,
  // and SIGKILL 2 seconds later; the output of a killed group is given up
  // a second after that. Kills what is left of the group once it ends;
  // once the generator has exited, what it left holding a pipe has half a
  // second to let go before its group is killed, and its output is what
  // was read by then.
  GeneratorRun run(const std::vector<std::string>& args,
                   const OutputSink& output) override;
  // Ends every generator running, and each started later, with its group,
  // as run() says.
  void stop() override;

 private:
  // Records a started child; false when stopped (the caller ends it).
  bool add(pid_t pid);
  // Forgets an ended child; returns whether stop() came before.
  bool remove(pid_t pid);

  std::string path_;
  std::mutex mutex_;
  std::unordered_set<pid_t> children_;
  bool stopped_ = false;
  std::atomic<bool> stopped_flag_{false};  // stopped_, read without the lock
  int stop_fd_;  // an eventfd made readable by stop(); -1: none
};

#endif  // SCENARIOS_RUN_GENERATOR_PROCESS_H_
