// Intervals that keep the receivers of a document together: a bootstrap
// over a group's documents of the Kaplan-Meier figures (of the time and of
// the energy to discovery) and the share discovered, with percentile
// intervals, from a generator of our own.
#ifndef SCENARIOS_STUDY_DOCUMENT_RESAMPLING_H_
#define SCENARIOS_STUDY_DOCUMENT_RESAMPLING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "study/study_survival.h"

// How many resamples each interval takes.
constexpr size_t kResamples = 1000;

// Returns the next number of SplitMix64 from *state (Steele, Lea and
// Flood's generator: the state goes up by 0x9e3779b97f4a7c15, the result
// is its mix).
uint64_t splitmix64(uint64_t* state);

// Returns FNV-1a's 64-bit hash of `text`: the seed of a group's resamples
// is that of its parameters' "name=value" joined by ";".
uint64_t fnv1a64(const std::string& text);

// Returns a draw in [0, n) from `next`, a SplitMix64 number: the high 64
// bits of next * n (Lemire's multiply-and-shift). REQUIRES: n > 0.
size_t draw_below(uint64_t next, size_t n);

// One document of a group: its receivers as the group's discovery takes
// them (an event at a first meeting within the span, the others censored
// at its end), those with power figures on the energy scale (an event at
// the energy to the first meeting, or censored at the energy over the
// span) and the counts of discovered_share.
struct ResampledDocument {
  std::vector<SurvivalObservation> receivers;
  std::vector<SurvivalObservation> energies;
  size_t receiver_count = 0;
  size_t discovered = 0;
};

// What each resample measures: the times by which each of `shares` is
// discovered, the restricted mean to `limit`, the share discovered by each
// of `times`, discovered_share, and the energies by which each of
// `energy_shares` is discovered.
struct ResampleRequest {
  std::vector<double> shares;         // each in (0, 1]
  std::vector<double> energy_shares;  // each in (0, 1]
  double limit = 0;                   // >= 0
  std::vector<double> times;
  uint64_t seed = 0;
  size_t resamples = kResamples;
};

// Each figure's percentile interval, in the request's order: the values at
// ranks ceil(0.025 B) and ceil(0.975 B) of the B resamples in increasing
// order, a time that a resample's curve does not reach counting as beyond
// all (an end that is such is absent).
struct ResampledIntervals {
  std::vector<TimeInterval> quantiles;
  ShareInterval restricted_mean;
  std::vector<ShareInterval> by_time;  // of 1 - S(t)
  ShareInterval share;                 // of discovered / receivers, over the
                                       // resamples that hold a receiver
  bool has_share = false;              // false: no receiver in any resample
  std::vector<TimeInterval> energy_quantiles;  // of the energies' pool
};

// Returns the intervals of `documents` by request.resamples resamples: each
// draws as many documents as there are, with replacement (draw_below() of
// successive splitmix64() numbers from request.seed), pools their
// receivers, and measures the pool's kaplan_meier() as survival_quantile(),
// restricted_mean() and survival_at() do; the same draws pool the drawn
// documents' energies, whose kaplan_meier() survival_quantile() measures.
// REQUIRES: documents not empty, request.resamples > 0.
ResampledIntervals resample_documents(
    const std::vector<ResampledDocument>& documents,
    const ResampleRequest& request);

#endif  // SCENARIOS_STUDY_DOCUMENT_RESAMPLING_H_
