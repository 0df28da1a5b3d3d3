// The human names of what a picture's axes show: each figure and parameter
// with its unit, from one table.
#ifndef SCENARIOS_STUDY_PLOT_LABELS_H_
#define SCENARIOS_STUDY_PLOT_LABELS_H_

#include <string>
#include <vector>

// Returns the axis label of figure or parameter `name` ("first meeting,
// mean among those that met (time units)", "duty cycle (%)"); for a name
// the table lacks, the name with its underscores as blanks. A figure over
// the receivers that met the sender alone says so.
std::string axis_label(const std::string& name);

// Returns the short name of figure or parameter `name` for a title
// ("first meeting, mean among those that met"), or the name as axis_label
// has it.
std::string short_label(const std::string& name);

// Returns whether figure `name` is over the receivers that met the sender
// alone (a mean first meeting), not over every receiver.
bool among_met(const std::string& name);

// Returns a caption's sentence naming those of `names` that are over the
// receivers that met alone ("First meeting, mean is over the receivers that
// met the sender alone, ... "), or "" when none is.
std::string among_met_note(const std::vector<std::string>& names);

// Returns the heading of a table's column `name` for a reader: its axis
// label ("first meeting, mean (time units)"), a group's statistic of a
// figure after it ("first meeting, mean: standard deviation (time
// units)"), the duty cycle as the ratio it is there ("duty cycle (share of
// the time)"); for a name the table lacks, the name with its underscores as
// blanks.
std::string column_heading(const std::string& name);

// Returns a value of figure or parameter `name` with its unit, as a legend
// writes it: "2 time units", "1 time unit" (the unit singular at exactly
// 1), "20" (a count, or a name the table lacks), "10%". `text` is the value
// as written, `value` its number.
std::string value_with_unit(const std::string& name, const std::string& text,
                            double value);

#endif  // SCENARIOS_STUDY_PLOT_LABELS_H_
