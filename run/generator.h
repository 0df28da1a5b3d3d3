// The generator as a sweep runs it: one run with a task's arguments, its
// standard output handed on as it comes, every run stopped on demand. The
// built-in one runs in the calling thread (sweeper/generator_in_process.h),
// an outside program as a process (sweeper/generator_process.h); a test's
// may live in its own process.
#ifndef SCENARIOS_RUN_GENERATOR_H_
#define SCENARIOS_RUN_GENERATOR_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "run/task_result.h"

// What became of one run of the generator.
struct GeneratorRun {
  enum Kind {
    kEnded,        // it ran and ended: exited, code, messages
    kNotStarted,   // it could not be started: the task fails with `error`
    kOutputError,  // its output could not be taken (a pipe, a wait): `error`
  } kind = kEnded;
  bool exited = true;    // false: killed by the signal `code`
  int code = 0;          // the exit status, or the signal
  std::string messages;  // the start of its standard error
  std::string error;
  bool stopped = false;  // stop() came before it ended
};

// Takes a piece of the generator's standard output. Returns false when it
// can keep no more: the run is then ended, and the rest dropped.
using OutputSink = std::function<bool(const char* data, size_t size)>;

class Generator {
 public:
  virtual ~Generator() = default;
  // Returns what the manifest records as the documents' origin
  // ("crc32:1a2b3c4d"). Returns "" and fills *err when it cannot be known.
  virtual std::string identity(std::string* err) = 0;
  // Runs the generator with `args`, each piece of its standard output to
  // `output` as it comes. Called by several threads at once.
  virtual GeneratorRun run(const std::vector<std::string>& args,
                           const OutputSink& output) = 0;
  // Runs the generator with `args` for its document's figures alone, where
  // it can make them without the text (the built-in one can): fills *run as
  // run() ends and, when it exited 0, *figures as read_task_figures makes
  // them from that text with `min_overlap` and `span`, and returns true.
  // Returns false, *figures untouched, where it cannot: the caller then
  // takes run() and reads the text, which says what is wrong with it.
  virtual bool run_for_figures(const std::vector<std::string>& args,
                               double min_overlap, double span,
                               GeneratorRun* run, TaskResult* figures) {
    (void)args, (void)min_overlap, (void)span, (void)run, (void)figures;
    return false;
  }
  // Ends every run under way, and each that starts from now on, as stopped.
  // Called from any thread, any number of times.
  virtual void stop() = 0;
};

#endif  // SCENARIOS_RUN_GENERATOR_H_
