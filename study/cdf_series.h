// The lines of --cdf's picture: the distribution of a per-receiver figure
// pooled over each group's documents, as the share of the receivers that
// met the sender or, for first meetings, as the Kaplan-Meier share of all
// of them discovered by each time.
#ifndef SCENARIOS_STUDY_CDF_SERIES_H_
#define SCENARIOS_STUDY_CDF_SERIES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "run/task_result.h"
#include "study/study_groups.h"
#include "study/study_plot.h"
#include "study/study_request.h"

// A distribution --cdf draws, by its name.
struct CdfReading {
  const char* name;
  const char* figure;  // the per-receiver figure
  bool censored;       // over every receiver (Kaplan-Meier), not those met
  const char* title;
  const char* y_label;
};

// Returns the reading called `name`, or null.
const CdfReading* cdf_reading(const std::string& name);

// Returns the names --cdf takes, as a sentence lists them.
const char* cdf_names();

// Returns the steps of the distribution of sorted `values`: a step for each
// distinct value, up to the share of the values at or below it.
std::vector<PlotPoint> cdf_steps(const std::vector<double>& values);

// Returns the steps of 1 - S(t), the share discovered, of a group's
// Kaplan-Meier estimate; level to the end of its least span where some
// receivers remain undiscovered.
std::vector<PlotPoint> discovery_steps(const StudyGroup& group);

// Returns the steps of a group's distribution from its documents (its
// members, indices into `results`), with each `per_document` weighing
// alike: a receiver weighs 1 / its document's receivers (for `censored`,
// Kaplan-Meier over all of them, each censored at its own document's span)
// or 1 / those that met the sender (over these alone; a document where none
// met adds nothing); otherwise each receiver 1.
std::vector<PlotPoint> document_steps(const CdfReading& reading,
                                      const StudyGroup& group,
                                      const std::vector<TaskResult>& results,
                                      bool per_document);

// Returns `groups` of `params` with those of one label (group_label(); by
// duty cycle, several may share one) as one, in the order they first come,
// and their labels in *labels. A group made of several has its members,
// counts and pooled values joined, the least of their spans, and no
// discovery steps.
std::vector<StudyGroup> merged_groups(std::vector<StudyGroup> groups,
                                      const SweepGrid& grid,
                                      const std::vector<size_t>& params,
                                      bool duty_cycle,
                                      std::vector<std::string>* labels);

// Fills *params with the parameters whose values split --cdf's lines:
// --by's, or by default every one but the seed that varies. Returns false
// and fills *err for a figure that has no distribution or a wrong --by.
bool cdf_parameters(const StudyRequest& command, const SweepGrid& grid,
                    std::vector<size_t>* params, std::string* err);

// Returns the least positive x of `series`' points, HUGE_VAL for none; with
// points at or below 0 it replaces them, in each line, by one at that x of
// the last one's level (the share reached by 0), for a logarithmic axis.
// Returns 0 where no point is at or below 0.
double start_at_first_positive(std::vector<PlotSeries>* series);

// Fills *series and *settings with --cdf's picture of `results`: a line for
// each group of its parameters, each receiver or (--weigh documents) each
// document weighing alike. Returns false and fills *err as
// cdf_parameters() does.
bool cdf_plot(const StudyRequest& command, const SweepGrid& grid,
              const std::vector<TaskResult>& results,
              std::vector<PlotSeries>* series, PlotSettings* settings,
              std::string* err);

#endif  // SCENARIOS_STUDY_CDF_SERIES_H_
