// The name of a group of a study's tasks by the values of its parameters:
// as --legend's keys have it, in a picture's legend, or beside a point.
#ifndef SCENARIOS_STUDY_GROUP_LABEL_H_
#define SCENARIOS_STUDY_GROUP_LABEL_H_

#include <cstddef>
#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "study/study_groups.h"

// How a group's values are written: as --legend names them
// ("duty_cycle=0.1 n_nodes=20"), in a legend with their units ("duty cycle
// 10%, wake-up length = 2 time units") or beside a point, short ("10%,
// nodes = 20").
// kValue: the values alone ("20, 2"), under legend_heading().
enum class Naming { kKey, kLegend, kPoint, kValue };

// Returns the name of a group of `params`' values (group.values, an index
// into the grid's values for each of `params`): each varying one's (all
// of them when only one is named), as `naming` says; with `duty_cycle`,
// wakeupevery and wakeupfor as their nominal ratio when both are named, or
// beside a point when the other has one value in the grid.
std::string group_label(const SweepGrid& grid,
                        const std::vector<size_t>& params,
                        const StudyGroup& group, bool duty_cycle = false,
                        Naming naming = Naming::kKey);

// Returns the heading of a legend whose lines group_label() names by
// `params`: the axis label of each that it names, with its unit, joined by
// commas ("nodes, wake-up length (time units)"), the lines then named by
// Naming::kValue ("20, 2"); "" where the duty cycle names them or none
// does.
std::string legend_heading(const SweepGrid& grid,
                           const std::vector<size_t>& params, bool duty_cycle);

#endif  // SCENARIOS_STUDY_GROUP_LABEL_H_
