// A generator for tests, in the test's own process: each run asks a script
// what the task does (the text it writes, its exit status and message, and
// whether it waits), and stop() ends the waiting runs as a signal ends a
// process.
#ifndef SCENARIOS_TESTS_FAKE_GENERATOR_H_
#define SCENARIOS_TESTS_FAKE_GENERATOR_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "run/generator.h"

// What one run does: writes the first half of `text`, waits until
// `wait_for` runs have ended, calls `then`, waits for stop() when `hold`,
// writes the rest and exits with `status`, `message` on its standard error.
struct FakeRun {
  std::string text;
  int status = 0;
  std::string message;
  size_t wait_for = 0;
  std::function<void()> then;
  bool hold = false;
};

class FakeGenerator : public Generator {
 public:
  // The script: what a run with these arguments does.
  using Script = std::function<FakeRun(const std::vector<std::string>& args)>;
  explicit FakeGenerator(Script script) : script_(std::move(script)) {}

  // A run that stop() ends, before it starts or while it waits, ends killed
  // by SIGTERM with the output it wrote so far.
  GeneratorRun run(const std::vector<std::string>& args,
                   const OutputSink& output) override;
  void stop() override;

  // The first argument (the generator's seed) of each run, in the order
  // they started and ended; the most that ran at once.
  std::vector<std::string> started();
  std::vector<std::string> ended();
  size_t most_at_once();

 private:
  // Waits until `done` holds or stop() came; returns whether it came.
  bool wait(std::unique_lock<std::mutex>* lock,
            const std::function<bool()>& done);

  Script script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  std::vector<std::string> started_, ended_;
  size_t running_ = 0, most_ = 0;
};

#endif  // SCENARIOS_TESTS_FAKE_GENERATOR_H_
