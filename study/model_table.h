// The discovery model's columns beside a group table's measured figures:
// the model's figure, and the z of the measured one against it.
#ifndef SCENARIOS_STUDY_MODEL_TABLE_H_
#define SCENARIOS_STUDY_MODEL_TABLE_H_

#include <string>
#include <vector>

#include "study/discovery_model.h"
#include "study/study_groups.h"
#include "study/study_table.h"

// Fills *model with the model of the group's tasks and *counts with its
// receivers' first meetings by period. Returns false and fills *why when the
// model does not apply to one of them, or when they differ in simtime,
// wakeupevery or wakeupfor.
bool group_model(const SweepGrid& grid, const std::vector<TaskResult>& results,
                 const StudyGroup& group, double min_overlap,
                 DiscoveryModel* model, PeriodCounts* counts, std::string* why);

// Appends the model's columns to `table`, made by group_table() of `groups`
// (a row each, in order): model_note (why the model does not apply; empty
// where it does), model_hazard, hazard, hazard_se, hazard_z,
// model_km_median, first_meeting_km_median_z, model_km_p95,
// first_meeting_km_p95_z, model_rmst, first_meeting_rmst_se,
// first_meeting_rmst_z and, for each time T of `by_times`,
// model_discovered_by_T and discovered_by_T_z. A cell without a value is
// absent.
void add_model_columns(const SweepGrid& grid,
                       const std::vector<TaskResult>& results,
                       const std::vector<StudyGroup>& groups,
                       double min_overlap, const std::vector<double>& by_times,
                       StudyTable* table);

#endif  // SCENARIOS_STUDY_MODEL_TABLE_H_
