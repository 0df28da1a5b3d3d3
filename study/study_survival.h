// Discovery with censoring: the Kaplan-Meier estimate of the time to a
// receiver's first meeting, where a receiver that has not met by the end of
// its span is censored there, Greenwood's intervals of its figures, and
// Wilson's interval of a share.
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

// The estimate just after `time`, an event time: the share still waiting,
// and the counts of that time (sums of weights) that Greenwood's variance
// takes: those at risk just before it and those met at it.
struct SurvivalStep {
  double time = 0;
  double survival = 1;
  double at_risk = 0;
  double events = 0;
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

// Wilson's 95% score interval of a share of `k` in `n`; or another 95%
// interval of a figure.
struct ShareInterval {
  double low = 0;
  double high = 0;
};

// Returns Greenwood's pointwise 95% interval of the survival at `time`,
// which takes every receiver for independent: S +- z S sqrt(sum of d / (n
// (n - d)) over the event times up to `time`), z the 0.975 quantile of the
// normal, cut to [0, 1]; [1, 1] before the first step, [0, 0] once S is 0.
// REQUIRES: `steps` from kaplan_meier().
ShareInterval greenwood_survival(const std::vector<SurvivalStep>& steps,
                                 double time);

// An interval of times whose ends may lie beyond the curve (absent).
struct TimeInterval {
  bool has_low = false, has_high = false;
  double low = 0, high = 0;
};

// Returns the 95% interval of the time by which `share` is discovered from
// Greenwood's pointwise interval of S (as Brookmeyer and Crowley): low the
// least event time at which the interval's low end falls to 1 - share, high
// the least at which its high end does (within 1e-12); an end that the
// interval never reaches is absent. REQUIRES: 0 < share <= 1, `steps`
// from kaplan_meier().
TimeInterval greenwood_quantile(const std::vector<SurvivalStep>& steps,
                                double share);

// Returns the 95% interval of restricted_mean(steps, limit) by the standard
// variance of Greenwood's kind, sum over the event times t_i < limit of
// A_i^2 d_i / (n_i (n_i - d_i)), A_i the area under S from t_i to limit;
// the mean +- z sqrt of it, cut to [0, limit]. REQUIRES: limit >= 0.
ShareInterval greenwood_restricted_mean(const std::vector<SurvivalStep>& steps,
                                        double limit);

// Returns Wilson's interval of k / n with z the 0.975 quantile of the
// normal. REQUIRES: n > 0 and k <= n.
ShareInterval wilson_interval(size_t k, size_t n);

#endif  // SCENARIOS_STUDY_STUDY_SURVIVAL_H_
