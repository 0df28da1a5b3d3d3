// Discovery with censoring: the Kaplan-Meier estimate of the time to a
// receiver's first meeting, where a receiver that has not met by the end of
// its span is censored there, and Wilson's interval of a share.
#ifndef SCENARIOS_STUDY_STUDY_SURVIVAL_H_
#define SCENARIOS_STUDY_STUDY_SURVIVAL_H_

#include <cstddef>
#include <vector>

// A receiver: its first meeting at `time` (`event`), or censored at `time`
// (not met by then); it counts `weight` times (1, or 1 / its document's
// receivers so that each document counts alike).
struct SurvivalObservation {
  double time = 0;
  bool event = false;
  double weight = 1;
};

// The estimate just after `time`, an event time: the share still waiting.
struct SurvivalStep {
  double time = 0;
  double survival = 1;
};

// Returns the Kaplan-Meier steps of `observations`, a step at each distinct
// event time in increasing order. Ties: the events at a time are taken
// together, and receivers censored at that time are at risk for them;
// counts are sums of weights. REQUIRES: every weight > 0.
std::vector<SurvivalStep> kaplan_meier(
    std::vector<SurvivalObservation> observations);

// Returns the survival at `time`: that of the last step at or before it, 1
// before the first. REQUIRES: `steps` from kaplan_meier().
double survival_at(const std::vector<SurvivalStep>& steps, double time);

// Sets *time to the least event time at which the share discovered reaches
// `share` (the survival at most 1 - share, within 1e-12). Returns false
// when the curve does not fall that far. REQUIRES: 0 < share <= 1.
bool survival_quantile(const std::vector<SurvivalStep>& steps, double share,
                       double* time);

// Returns the restricted mean: the area under the survival from 0 to
// `limit` (the mean time to discovery, counting limit for each receiver not
// discovered by then). REQUIRES: limit >= 0.
double restricted_mean(const std::vector<SurvivalStep>& steps, double limit);

// Wilson's 95% score interval of a share of `k` in `n`.
struct ShareInterval {
  double low = 0;
  double high = 0;
};

// Returns Wilson's interval of k / n with z the 0.975 quantile of the
// normal. REQUIRES: n > 0 and k <= n.
ShareInterval wilson_interval(size_t k, size_t n);

#endif  // SCENARIOS_STUDY_STUDY_SURVIVAL_H_
