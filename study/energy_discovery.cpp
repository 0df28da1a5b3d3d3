/*
 * Turns a task's per-receiver energies into censored observations, with energy standing in for
 * time, and leaves the estimate and its quantiles to the shared survival code.
 */
#include "study/energy_discovery.h"

void add_energy_observations(const TaskResult& result,
                             std::vector<SurvivalObservation>* observations) {
  for (const DiscoveryEnergy& receiver : result.discovery_energies) {
    // The flag turns over: {22.5, censored} is stored as 22.5 with event false.
    observations->push_back({receiver.energy, !receiver.censored});
  }
}

std::vector<SurvivalStep> energy_discovery_steps(const TaskResult& result) {
  std::vector<SurvivalObservation> observations;
  observations.reserve(result.discovery_energies.size());
  add_energy_observations(result, &observations);
  return kaplan_meier(std::move(observations));
}

bool energy_quantile(const std::vector<SurvivalStep>& steps, double share,
                     double* energy) {
  return survival_quantile(steps, share, energy);
}
