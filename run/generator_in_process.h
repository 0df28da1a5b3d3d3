// The generator built into the sweep: each run converts, admits, builds and
// renders a document in the calling thread, as the program scenarios does,
// and hands the text on in pieces of 4 MiB; no process is started.
#ifndef SCENARIOS_RUN_GENERATOR_IN_PROCESS_H_
#define SCENARIOS_RUN_GENERATOR_IN_PROCESS_H_

#include <atomic>
#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "run/generator.h"

// Returns the identity of the built-in generator: "scenarios" and the
// version it was built as ("scenarios 1.0.0").
std::string builtin_generator_identity();

class GeneratorInProcess : public Generator {
 public:
  // Admits each scenario within `limit`, as the program does within its
  // own; a sweep passes its memory with nothing in use, since its scheduler
  // keeps the running tasks' estimates together within it.
  explicit GeneratorInProcess(const MemoryLimit& limit) : limit_(limit) {}
  GeneratorInProcess(const GeneratorInProcess&) = delete;
  GeneratorInProcess& operator=(const GeneratorInProcess&) = delete;

  // builtin_generator_identity(); never fails.
  std::string identity(std::string* err) override;
  // Ends as the program would with `args`: exited, its exit status and its
  // standard error, the text handed to `output` in pieces of 4 MiB when it
  // is 0. Out of memory at any step is status 3 "scenarios: out of memory",
  // as in the program. Stopped (killed by SIGTERM, as a stopped process is)
  // when stop() came before the last piece was handed on, or before it
  // started; a refused piece also ends as killed by SIGTERM.
  GeneratorRun run(const std::vector<std::string>& args,
                   const OutputSink& output) override;
  // The same run without its text: admitted as run() admits it, the figures
  // made from the schedules it draws (schedule_figures.h). Ends as run()
  // would when refused, out of memory or stopped; returns false where
  // reading the text would not give figures.
  bool run_for_figures(const std::vector<std::string>& args, double min_overlap,
                       double span, GeneratorRun* run,
                       TaskResult* figures) override;
  // Runs under way end before their next node or piece of text; later ones
  // do not start.
  void stop() override { stopped_ = true; }

 private:
  MemoryLimit limit_;
  std::atomic<bool> stopped_{false};
};

#endif  // SCENARIOS_RUN_GENERATOR_IN_PROCESS_H_
