// A sweep's tasks in groups over seeds: each figure's mean, standard
// deviation and 95% interval over the group's documents, and percentiles of
// the first meetings and longest waits pooled over all their receivers.
#ifndef SCENARIOS_STUDY_STUDY_GROUPS_H_
#define SCENARIOS_STUDY_STUDY_GROUPS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "study/document_resampling.h"
#include "study/study_results.h"
#include "study/study_survival.h"

// A figure over the documents of a group where it is present: n, the mean,
// the sample standard deviation and the half-width of the 95% interval of
// the mean by Student's t (mean +- ci95); sd and ci95 need n >= 2.
struct FigureStats {
  size_t n = 0;
  double mean = 0;
  double sd = 0;
  double ci95 = 0;
};

// Returns the 0.975 quantile of Student's t with `df` degrees of freedom,
// within 6e-15 of it (relative; a few units in a double's last place): by
// closed forms for 1 and 2, Newton's method on the distribution's finite
// sum up to 999, Cornish-Fisher's expansion to the fourth order beyond.
// REQUIRES: df >= 1.
double t_quantile_975(size_t df);

// Returns the figure's statistics over `values`, the sums compensated (all
// equal values have that value as their mean and sd 0, exactly): finite
// wherever the true figures are (no sum or square overflows or underflows on
// the way); with a value that is not finite, the mean of the plain sum and sd
// and ci95 not a number.
FigureStats figure_stats(const std::vector<double>& values);

struct StudyGroup {
  std::vector<size_t> values;          // each group parameter's value, by index
  size_t documents = 0;                // tasks of the group with figures
  size_t without_figures = 0;          // tasks of the group that failed, are
                                       // missing or cannot be read
  bool duty_cycle_fixed = false;       // all its tasks share one nominal
  double duty_cycle = 0;               // wakeupfor / wakeupevery
  std::vector<FigureStats> figures;    // in summary_figures() order
  std::vector<double> first_meetings;  // pooled over its receivers, sorted
  std::vector<double> longest_waits;
  std::vector<double> longest_waits_open;  // of all its receivers, sorted
  // Discovery over all its receivers: a first meeting within its
  // document's span is an event; a receiver not met by then is censored
  // at the span's end (simtime). least_span: the least such end.
  size_t receivers = 0;
  size_t discovered = 0;
  double least_span = 0;
  std::vector<SurvivalStep> discovery;  // kaplan_meier() of them
  // The energy to discovery of its receivers with power figures, on the
  // energy scale: an event at the energy to the first meeting, or censored
  // at the energy over the span (add_energy_observations).
  std::vector<SurvivalStep> energy_discovery;
  std::vector<size_t> members;  // its documents: indices into the results
  // With a resample request: the intervals by resampling its documents
  // (their times and energies alike), seeded by fnv1a64() of
  // resample_key() of its documents' tasks, the restricted mean to
  // least_span.
  bool resampled = false;
  ResampledIntervals resampled_intervals;
};

// Reads "--group-by" text: parameter names separated by commas, each at
// most once ("" for every parameter but the seed) into *params, indices
// into kParameters. Returns false and fills *err for an unknown name.
bool parse_group_by(const std::string& text, std::vector<size_t>* params,
                    std::string* err);

// Returns the groups of `results` by the values of `params`, in the order
// in which their first tasks come; their figures made `jobs` groups at a
// time, the same whatever `jobs`. With `resample`, each group with a
// document also has the intervals of its shares and times by
// resample_documents() (its seed and limit the group's own).
std::vector<StudyGroup> group_results(
    const SweepGrid& grid, const std::vector<TaskResult>& results,
    const std::vector<size_t>& params, size_t jobs = 1,
    const ResampleRequest* resample = nullptr);

// Returns the text whose fnv1a64() seeds the resamples of a group of
// `tasks`: "name=value" joined by ";" for each parameter but the seed, in
// the generator's order, whose value all of them share, as the grid gives
// it. So a group has the same seed in summary and in plot, whatever else
// is grouped. REQUIRES: tasks not empty.
std::string resample_key(const SweepGrid& grid,
                         const std::vector<const SweepTask*>& tasks);

// Returns the nominal duty cycle of a task: wakeupfor / wakeupevery.
double nominal_duty_cycle(const SweepGrid& grid, const SweepTask& task);

// The value at rank ceil(percent * n / 100), from 1, of n sorted values
// (nearest rank, as scenario-view's distributions); 0 for none.
double nearest_rank(const std::vector<double>& sorted, unsigned percent);

#endif  // SCENARIOS_STUDY_STUDY_GROUPS_H_
