// Admission of a scenario before anything is built: whether its document is
// defined at all, and whether the tree and its text fit in the memory that
// the run may use.
#ifndef SCENARIOS_SCENARIO_CHECK_H_
#define SCENARIOS_SCENARIO_CHECK_H_

#include <cstdint>
#include <string>

#include "scenario_parameters.h"

// The memory a run may use, and where that bound comes from.
struct MemoryLimit {
  uint64_t bytes;
  const char* source;   // "physical memory" or "address-space limit"
  uint64_t in_use = 0;  // of it, what the process takes before the document
};

// Returns the smaller of the machine's physical memory and the process's
// address-space limit (RLIMIT_AS), with what of it the process uses now:
// its resident memory, or its address space.
MemoryLimit memory_limit();

// Returns an upper estimate of the address space that the document's tree,
// its text and a node's schedule take at their peak for `periods` periods
// per node, the run's small allocations included. Costs a few thousand
// simulated allocations, whatever the scenario's size.
double estimate_scenario_bytes(const ScenarioParameters& params,
                               uint64_t periods);

// The outcome of check_scenario.
enum class Verdict {
  kAccepted,
  kInvalid,   // the scenario has no document: endless, undefined or non-finite
  kTooLarge,  // the document or its text would not fit within the limit
};

// Decides, in time independent of the scenario's size, whether its document
// can be built and rendered; on refusal fills *err with the reason, naming
// the argument at fault. On acceptance fills *estimate, when given, with
// estimate_scenario_bytes of the scenario.
Verdict check_scenario(const ScenarioParameters& params,
                       const MemoryLimit& limit, std::string* err,
                       double* estimate = nullptr);

#endif  // SCENARIOS_SCENARIO_CHECK_H_
