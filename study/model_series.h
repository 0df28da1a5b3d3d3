// The discovery model in plot's pictures: its curve beside --cdf
// first_meeting's lines and the latency figures', and --hazard's picture,
// the per-period hazard of a first meeting with the model's chance.
#ifndef SCENARIOS_STUDY_MODEL_SERIES_H_
#define SCENARIOS_STUDY_MODEL_SERIES_H_

#include <vector>

#include "run/grid_tasks.h"
#include "run/task_result.h"
#include "study/study_plot.h"
#include "study/study_request.h"

// Returns whether --reference names the model rather than a file.
bool reference_is_model(const StudyRequest& command);

// Adds to *series a reference curve of the model for each line of the
// picture `command` asks for where the model applies (--cdf first_meeting:
// its share discovered up to where the line's own curve ends, at most its
// least span; --x PARAM --y
// first_meeting_km_median, _km_p95, first_meeting_rmst or discovered_share:
// its figure at each point, the quantiles within the span). Returns false
// and fills *err for another picture, or when it applies to no line.
bool add_model_curves(const StudyRequest& command, const SweepGrid& grid,
                      const std::vector<TaskResult>& results,
                      std::vector<PlotSeries>* series, std::string* err);

// Names each model curve of `series` after its line as the legend finally
// names it ("model, 10% awake"), the nearest line before it of the key it
// models. Call once --legend has renamed the lines.
void name_model_curves(std::vector<PlotSeries>* series);

// Fills *series and *settings with --hazard's picture: for each group of
// --by's values (as --cdf groups them), the share of the receivers still
// waiting at the start of period k that meet first in it, against k, with
// its binomial 95% interval (1.96 sqrt(h(1 - h)/n)); and, with
// --min-overlap 0, the model's chance as a line. Returns false and fills
// *err for a group whose tasks differ in wakeupevery or simtime or whose
// simtime is not a whole number of periods.
bool hazard_plot(const StudyRequest& command, const SweepGrid& grid,
                 const std::vector<TaskResult>& results,
                 std::vector<PlotSeries>* series, PlotSettings* settings,
                 std::string* err);

#endif  // SCENARIOS_STUDY_MODEL_SERIES_H_
