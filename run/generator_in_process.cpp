#include "run/generator_in_process.h"

#include <algorithm>
#include <csignal>
#include <new>

#include "generator/scenario_run.h"
#include "run/schedule_figures.h"

std::string builtin_generator_identity() {
  return std::string("scenarios ") + SCENARIOS_VERSION;
}

std::string GeneratorInProcess::identity(std::string*) {
  return builtin_generator_identity();
}

namespace {

// The text is handed on in pieces of this many bytes.
constexpr size_t kTextPiece = size_t{4} << 20;

// What a run that ended by SIGTERM gives, `stopped` or not.
GeneratorRun terminated(bool stopped) {
  GeneratorRun run;
  run.exited = false;
  run.code = SIGTERM;
  run.stopped = stopped;
  return run;
}

}  // namespace

GeneratorRun GeneratorInProcess::run(const std::vector<std::string>& args,
                                     const OutputSink& output) {
  if (stopped_) return terminated(true);
  ScenarioRun made;
  try {
    std::vector<const char*> argv = {"scenarios"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    made = run_scenario(static_cast<int>(argv.size() - 1), argv.data(), limit_,
                        &stopped_);
  } catch (const std::bad_alloc&) {
    made.status = 3;
    made.messages = "scenarios: out of memory\n";
  }
  if (made.stopped) return terminated(true);
  GeneratorRun run;
  run.code = made.status;
  run.messages = std::move(made.messages);
  if (made.status != 0) return run;
  const char* text = made.text.data.get();
  for (size_t at = 0; at < made.text.size; at += kTextPiece) {
    // Compressing a long text takes a while: a stop drops it between two
    // pieces.
    if (stopped_) return terminated(true);
    if (!output(text + at, std::min(kTextPiece, made.text.size - at))) {
      return terminated(false);
    }
  }
  return run;
}

bool GeneratorInProcess::run_for_figures(const std::vector<std::string>& args,
                                         double min_overlap, double span,
                                         GeneratorRun* run,
                                         TaskResult* figures) {
  if (stopped_) {
    *run = terminated(true);
    return true;
  }
  std::vector<const char*> argv = {"scenarios"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const int argc = static_cast<int>(argv.size());
  // What the program says before it draws anything: its usage line, a
  // refusal; those run() gives as it stands.
  ScenarioParameters params;
  try {
    if (argc != kArgumentCount + 1) return false;
    ScenarioEstimate estimate;
    std::string message;
    if (admit_scenario(argc, argv.data(), limit_, &params, &estimate,
                       &message) != 0) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::string err;
  bool made = false;
  try {
    made = schedule_task_figures(params, min_overlap, span, &stopped_, figures,
                                 &err);
  } catch (const std::bad_alloc&) {
    // The text would need more memory still: run() says how it ends.
    return false;
  }
  if (stopped_) {
    *run = terminated(true);
    return true;
  }
  if (!made) return false;
  *run = GeneratorRun();
  return true;
}
