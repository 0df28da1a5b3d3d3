/*
 * Turns an argument list into a rendered text, or into an exit status and message. Admission fills
 * the parameters that building and rendering then read, so a nonzero status from it must end the
 * run. run_scenario chains both steps and gathers their results in one struct.
 */
#include "generator/scenario_run.h"

#include <new>
#include <utility>

#include "generator/random_source.h"
#include "generator/scenario_document.h"

int admit_scenario(int argc, const char* const* argv, const MemoryLimit& limit,
                   ScenarioParameters* params, ScenarioEstimate* estimate,
                   std::string* message) {
  if (!parse_scenario_parameters(argc, argv, params, message)) return 2;
  switch (check_scenario(*params, limit, message, estimate)) {
    case Verdict::kAccepted:
      return 0;
    case Verdict::kInvalid:
      return 2;
    case Verdict::kTooLarge:
      return 3;
  }
  // Reached only if the verdict matches no case above; a nonzero status still keeps the scenario
  // from being built.
  return 2;
}

int make_scenario_text(const ScenarioParameters& params,
                       const std::atomic<bool>* stop, ProgressLine* progress,
                       ScenarioText* text, std::string* message) {
  try {
    // A negative seed wraps modulo 2^32: -3 becomes 4294967293.
    RandomSource random(static_cast<unsigned>(params.seed));
    ScenarioDocument document =
        build_scenario_document(params, &random, stop, progress);
    // A stopped build may lack nodes, so it must not be rendered. Status 0 alone does not tell
    // this case; the flag does.
    if (stop != nullptr && stop->load()) return 0;
    if (progress != nullptr) progress->rendering();
    if (!render_consuming_scenario(std::move(document), text)) {
      *message = "cannot render the document: a real is not finite";
      return 3;
    }
  } catch (const std::bad_alloc&) {
    *text = ScenarioText();
    *message = "out of memory";
    return 3;
  }
  return 0;
}

namespace {

std::string program_message(const std::string& message) {
  return "scenarios: " + message + "\n";
}

}  // namespace

ScenarioRun run_scenario(int argc, const char* const* argv,
                         const MemoryLimit& limit,
                         const std::atomic<bool>* stop) {
  ScenarioRun run;
  try {
    if (argc != kArgumentCount + 1) {
      // argv[0] is read only when argc > 0, its first character only when it is not null.
      const bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
      run.messages = usage_line(named ? argv[0] : "scenarios");
      run.status = 1;
      return run;
    }
    ScenarioParameters params;
    ScenarioEstimate estimate;
    std::string message;
    run.status =
        admit_scenario(argc, argv, limit, &params, &estimate, &message);
    if (run.status == 0) {
      run.status =
          make_scenario_text(params, stop, nullptr, &run.text, &message);
    }
    if (run.status != 0) run.messages = program_message(message);
    run.stopped = stop != nullptr && stop->load();
  } catch (const std::bad_alloc&) {
    // Covers the usage line, admission and message strings; make_scenario_text has its own
    // handler.
    run.text = ScenarioText();
    run.status = 3;
    run.messages = "scenarios: out of memory\n";
  }
  return run;
}
