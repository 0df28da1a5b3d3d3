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
// where it has none), or absent.
struct AxisValue {
  bool present = false;
  double value = 0;
  double ci95 = 0;
};

// Returns the names of the figures an axis takes: the summary's figures
// (a group's mean, with Student's interval), then
// first_meeting_pooled_median, ..._p95, longest_wait_pooled_median,
// ..._p95, discovered_share, first_meeting_km_median, ..._km_p95,
// first_meeting_rmst, energy_to_discovery_km_median and ..._km_p95
// (without an interval).
const std::vector<std::string>& axis_figure_names();

// Returns the index of figure `name` in axis_figure_names(), or -1.
int axis_figure_index(const std::string& name);

// Returns figure `index` of `group`. REQUIRES: index <
// axis_figure_names().size().
AxisValue axis_value(const StudyGroup& group, size_t index);

#endif  // SCENARIOS_STUDY_STUDY_AXES_H_
