// A model of the memory a scenario's run takes at its peak: the document's
// tree as its allocators lay it out, the text's exact shape and one node's
// schedule.
#ifndef SCENARIOS_GENERATOR_SIZE_MODEL_H_
#define SCENARIOS_GENERATOR_SIZE_MODEL_H_

#include <cstdint>

#include "generator/scenario_parameters.h"

// Returns an upper estimate of the address space that the document's tree,
// its text and a node's schedule take at their peak for `periods` periods
// per node, the run's small allocations included. Costs a few thousand
// simulated allocations, whatever the scenario's size.
double estimate_scenario_bytes(const ScenarioParameters& params,
                               uint64_t periods);

// Returns the size of the document's text for `periods` periods per node:
// exact but for the digits of start times, bounded by the largest.
double estimate_text_bytes(const ScenarioParameters& params, uint64_t periods);

#endif  // SCENARIOS_GENERATOR_SIZE_MODEL_H_
