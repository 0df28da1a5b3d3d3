// The generator's own theory of discovery: with every offset uniform and
// independent, a receiver meets the sender in a period with one chance p, so
// the time to its first meeting is geometric in periods; and the measured
// per-period hazard of a first meeting to set against it.
#ifndef SCENARIOS_STUDY_DISCOVERY_MODEL_H_
#define SCENARIOS_STUDY_DISCOVERY_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "study/study_survival.h"

// A setting the model applies to: a period of `every`, wake-ups of
// `length`, `offsets` = every - length + 1 whole-number offsets, `periods`
// whole periods making up simtime, and the chance of a meeting in a period.
struct DiscoveryModel {
  uint64_t every = 0;
  uint64_t length = 0;
  uint64_t offsets = 0;
  uint64_t periods = 0;
  double chance = 0;  // p
};

// Returns the chance that a receiver and the sender meet in one period, two
// offsets uniform on 0..M-1 overlapping for a positive time (|a - b| <
// length): ((2w - 1)M - w(w - 1)) / M^2 where M >= w, 1 where M < w, 0 for
// w = 0. REQUIRES: 1 <= every < 2^32, length <= every.
double meeting_chance(uint64_t every, uint64_t length);

// Fills *model for a task's `simtime`, `every` (wakeupevery), `length`
// (wakeupfor) and --min-overlap. Returns false and fills *why when the model
// does not apply: a meeting that must last (min_overlap > 0), wake-ups
// longer than their period, no period, a simtime that is not a whole
// number of periods or that makes the period cursor wrap at 2^32.
bool discovery_model(double simtime, double every, double length,
                     double min_overlap, DiscoveryModel* model,
                     std::string* why);

// Returns the model's share discovered by `time`, the first meeting of a
// receiver starting at kT + max(a, b) in the first period k where they meet;
// from the end of the model's periods on, that of their last time (none
// for a model of 0 periods).
double model_discovered_by(const DiscoveryModel& model, double time);

// Sets *time to the least whole time by which the model's share discovered
// reaches `share` (its survival at most 1 - share, within 1e-12, as
// survival_quantile() has it). Returns false when it never does (p = 0).
// REQUIRES: 0 < share <= 1.
bool model_quantile(const DiscoveryModel& model, double share, double* time);

// Returns the model's restricted mean: the area under its survival from 0
// to `limit`, as restricted_mean() takes the measured one.
// REQUIRES: limit >= 0.
double model_restricted_mean(const DiscoveryModel& model, double limit);

// First meetings by period, over receivers that all have `periods` whole
// periods: events[k] met first in period k; the others met in none.
struct PeriodCounts {
  uint64_t every = 0;
  uint64_t periods = 0;
  double receivers = 0;
  std::vector<double> events;
  // Over the tasks, each a cluster of receivers sharing a sender: the sums
  // of each task's events d and periods at risk r, and of d^2, r^2 and d*r.
  double tasks = 0, d = 0, r = 0, dd = 0, rr = 0, dr = 0;
};

// Adds one task's receivers to *counts: `first_meetings` of those that met
// within the span, and `undiscovered` that did not.
// REQUIRES: counts->every and periods set; each meeting in [0, every *
// periods).
void add_task_periods(const std::vector<double>& first_meetings,
                      size_t undiscovered, PeriodCounts* counts);

// Returns the receivers at risk at the start of period k: those that have
// not met in an earlier one (0 from `periods` on).
double at_risk(const PeriodCounts& counts, uint64_t k);

// The pooled per-period hazard, events over periods at risk, and its
// standard error as a ratio over the tasks (each task's receivers one
// cluster, so receivers that share a sender are not taken as independent).
// se is 0 with fewer than two tasks.
struct HazardEstimate {
  double hazard = 0;
  double se = 0;
};

// Returns the pooled hazard of `counts`. REQUIRES: counts.r > 0.
HazardEstimate pooled_hazard(const PeriodCounts& counts);

// Greenwood's variances of the Kaplan-Meier estimate of `observations`,
// which takes the receivers as independent: of the survival at `time`, and
// of the restricted mean to `limit`. Steps where every receiver at risk
// leaves add nothing.
double greenwood_survival_variance(
    const std::vector<SurvivalObservation>& observations, double time);
double greenwood_rmst_variance(
    const std::vector<SurvivalObservation>& observations, double limit);

#endif  // SCENARIOS_STUDY_DISCOVERY_MODEL_H_
