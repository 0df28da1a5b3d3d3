// The figures of a group that a picture's axis takes: each summary
// figure's mean over the group's documents, and the pooled and discovery
// figures of the group table.
#ifndef SCENARIOS_STUDY_STUDY_AXES_H_
#define SCENARIOS_STUDY_STUDY_AXES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "study/study_groups.h"

// A group's figure: its value and the half-width of its 95% interval (0
// where it has none), or the interval's ends where it is not symmetric
// (`has_ends`); or absent.
struct AxisValue {
  bool present = false;
  double value = 0;
  double ci95 = 0;
  bool has_ends = false;
  double low = 0, high = 0;
};

// How a figure's interval is made, for a title to say.
enum class AxisInterval {
  kStudent,    // a summary figure: the mean over seeds, Student's interval
  kNone,       // a pooled percentile: no interval
  kResampled,  // censoring-aware: percentile interval over documents
};

// Returns the names of the figures an axis takes: the summary's figures
// (a group's mean, with Student's interval), then
// first_meeting_pooled_median, ..._p95, longest_wait_pooled_median,
// ..._p95 (without an interval), discovered_share,
// first_meeting_km_median, ..._km_p95, first_meeting_rmst,
// energy_to_discovery_km_median and ..._km_p95 (with the interval by
// resampling documents, where the groups have it).
const std::vector<std::string>& axis_figure_names();

// Returns how figure `index`'s interval is made. REQUIRES: index <
// axis_figure_names().size().
AxisInterval axis_interval(size_t index);

// Returns the resample request whose intervals axis_value() takes: the
// shares 0.5 and 0.95 on the time scale and on the energy scale.
ResampleRequest axis_resample_request();

// Returns what a title says of figure `index`'s interval: "mean and 95%
// interval over seeds", "pooled over seeds, no interval" or "95% interval
// by resampling documents".
std::string interval_phrase(size_t index);

// Returns the index of figure `name` in axis_figure_names(), or -1.
int axis_figure_index(const std::string& name);

// Returns figure `index` of `group`; a kResampled figure has its ends
// where the group was made with axis_resample_request() and both ends lie
// within the curve. REQUIRES: index < axis_figure_names().size().
AxisValue axis_value(const StudyGroup& group, size_t index);

#endif  // SCENARIOS_STUDY_STUDY_AXES_H_
