// The energy a receiver spends until it is discovered, as a survival
// time: the Kaplan-Meier estimate on the energy scale over a task's or a
// group's receivers, each not discovered by its span's end censored at its
// energy over the whole span.
#ifndef SCENARIOS_STUDY_ENERGY_DISCOVERY_H_
#define SCENARIOS_STUDY_ENERGY_DISCOVERY_H_

#include <vector>

#include "run/task_result.h"
#include "study/study_survival.h"

// Appends to *observations an observation for each receiver of `result`
// with power figures: an event at its energy to its first meeting, or a
// censoring at its energy over the span.
void add_energy_observations(const TaskResult& result,
                             std::vector<SurvivalObservation>* observations);

// Returns the Kaplan-Meier steps of the energy to discovery over the
// receivers of `result` with power figures (none without any).
std::vector<SurvivalStep> energy_discovery_steps(const TaskResult& result);

// Sets *energy to the least energy by which `share` of the receivers is
// estimated discovered (survival_quantile on the energy scale). Returns
// false when the estimate does not fall that far. REQUIRES: 0 < share <= 1.
bool energy_quantile(const std::vector<SurvivalStep>& steps, double share,
                     double* energy);

#endif  // SCENARIOS_STUDY_ENERGY_DISCOVERY_H_
