// Admission of a scenario before anything is built: whether its document is
// defined at all, and whether the tree and its text fit in the memory that
// the run may use.
#ifndef SCENARIOS_GENERATOR_SCENARIO_ADMISSION_H_
#define SCENARIOS_GENERATOR_SCENARIO_ADMISSION_H_

#include <string>

#include "common/memory_limit.h"
#include "generator/scenario_parameters.h"

// The outcome of check_scenario.
enum class Verdict {
  kAccepted,
  kInvalid,   // the scenario has no document: endless, undefined or non-finite
  kTooLarge,  // the document or its text would not fit within the limit
};

// What an accepted scenario will take, by the size model.
struct ScenarioEstimate {
  double peak_bytes = 0;  // estimate_scenario_bytes
  double text_bytes = 0;  // estimate_text_bytes
};

// Decides, in time independent of the scenario's size, whether its document
// can be built and rendered; on refusal fills *err with the reason, naming
// the argument at fault. On acceptance fills *estimate, when given.
Verdict check_scenario(const ScenarioParameters& params,
                       const MemoryLimit& limit, std::string* err,
                       ScenarioEstimate* estimate = nullptr);

#endif  // SCENARIOS_GENERATOR_SCENARIO_ADMISSION_H_
