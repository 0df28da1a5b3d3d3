// The human names of what a picture's axes show: each figure and parameter
// with its unit, from one table.
#ifndef SCENARIOS_STUDY_PLOT_LABELS_H_
#define SCENARIOS_STUDY_PLOT_LABELS_H_

#include <string>

// Returns the axis label of figure or parameter `name` ("first meeting,
// mean (time units)", "duty cycle (%)"); for a name the table lacks, the
// name with its underscores as blanks.
std::string axis_label(const std::string& name);

// Returns the short name of figure or parameter `name` for a title
// ("first meeting, mean"), or the name as axis_label has it.
std::string short_label(const std::string& name);

#endif  // SCENARIOS_STUDY_PLOT_LABELS_H_
