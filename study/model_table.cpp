/*
 * Sets a discovery model's predictions beside the measured figures of each study group and scores
 * the gaps as z values. add_model_columns extends the table's header once, then each row with the
 * cells model_cells builds. That in turn asks group_model for one model that fits the whole group
 * and for the group's pooled period counts. Where no such model exists, the row carries the reason
 * and is padded with absent cells, so rows stay as wide as the header. Cells and names are matched
 * by position alone: a change to the pushes in model_cells needs the same change to the names in
 * add_model_columns.
 */
#include "study/model_table.h"

#include <cmath>

#include "common/shortest_real.h"
#include "generator/scenario_parameters.h"

namespace {

StudyCell real(double value) { return {StudyCell::kReal, "", value}; }
StudyCell absent() { return {}; }

// Returns the z of `measured` against `model`, absent without a spread.
StudyCell z_cell(double measured, double model, double se) {
  // Written as a negation so that a NaN spread gives an absent cell too, as zero does.
  if (!(se > 0)) return absent();
  return real((measured - model) / se);
}

// A task holds an index into the grid's values for each parameter, not the value itself.
double number_of(const SweepGrid& grid, const SweepTask& task, size_t p) {
  return grid.values[p][task.choice[p]].number;
}

// The group's receivers as Kaplan-Meier takes them, as study_groups does.
std::vector<SurvivalObservation> observations_of(
    const std::vector<TaskResult>& results, const StudyGroup& group) {
  std::vector<SurvivalObservation> observations;
  for (size_t i : group.members) {
    const TaskResult& result = results[i];
    // With meetings at 3 and 25, one receiver undiscovered and a span of 40, this gives {3, true},
    // {25, true} and {40, false}. A time past the span is left out because that receiver is
    // already counted in `undiscovered`.
    for (double time : result.first_meetings) {
      if (time <= result.span) observations.push_back({time, true});
    }
    observations.insert(observations.end(), result.undiscovered,
                        SurvivalObservation{result.span, false});
  }
  return observations;
}

// The z of a measured quantile: its survival at the model's quantile time
// against the model's survival there, by Greenwood's standard error.
void add_quantile_cells(const DiscoveryModel& model, const StudyGroup& group,
                        const std::vector<SurvivalObservation>& observations,
                        double share, std::vector<StudyCell>* row) {
  double time = 0;
  if (!model_quantile(model, share, &time)) {
    // Two cells on each path, or the columns after these would shift.
    row->insert(row->end(), {absent(), absent()});
    return;
  }
  row->push_back(real(time));
  // The model's time stands even past the shortest span of the group; only the z is withheld, as
  // not each task was watched that long.
  if (time > group.least_span) {
    row->push_back(absent());
    return;
  }
  // The comparison is of survival at one time, not of two times. With a median at 18, measured
  // survival 0.5, the model's 0.478 and an error of 0.25, the z is about 0.09. A positive z means
  // more receivers still wait than the model expects.
  const double se = std::sqrt(greenwood_survival_variance(observations, time));
  row->push_back(z_cell(survival_at(group.discovery, time),
                        1 - model_discovered_by(model, time), se));
}

std::vector<StudyCell> model_cells(const SweepGrid& grid,
                                   const std::vector<TaskResult>& results,
                                   const StudyGroup& group, double min_overlap,
                                   const std::vector<double>& by_times,
                                   size_t columns) {
  std::vector<StudyCell> row;
  DiscoveryModel model;
  PeriodCounts counts;
  std::string why;
  if (!group_model(grid, results, group, min_overlap, &model, &counts, &why)) {
    // The reason takes the model_note column; resize then fills the rest with default cells, the
    // same as absent() returns.
    row.push_back({StudyCell::kText, why, 0});
    row.resize(columns);
    return row;
  }
  // An empty note keeps the first column's place.
  row.push_back(absent());
  row.push_back(real(model.chance));
  const HazardEstimate hazard = pooled_hazard(counts);
  row.push_back(real(hazard.hazard));
  // The error is taken over tasks, so a single task has none to show.
  row.push_back(counts.tasks > 1 ? real(hazard.se) : absent());
  row.push_back(z_cell(hazard.hazard, model.chance, hazard.se));
  const std::vector<SurvivalObservation> observations =
      observations_of(results, group);
  add_quantile_cells(model, group, observations, 0.5, &row);
  add_quantile_cells(model, group, observations, 0.95, &row);
  // Up to the shortest span each task was still observed, so means and survival are compared no
  // further than this.
  const double limit = group.least_span;
  row.push_back(real(model_restricted_mean(model, limit)));
  const double rmst_se =
      std::sqrt(greenwood_rmst_variance(observations, limit));
  row.push_back(real(rmst_se));
  row.push_back(z_cell(restricted_mean(group.discovery, limit),
                       model_restricted_mean(model, limit), rmst_se));
  for (const double time : by_times) {
    row.push_back(real(model_discovered_by(model, time)));
    // The model's figure is given for any time asked for, the z only within the limit.
    if (time > limit) {
      row.push_back(absent());
    } else {
      const double se =
          std::sqrt(greenwood_survival_variance(observations, time));
      // Compared as shares discovered, so a positive z here means more discovered than modelled,
      // the opposite sign to the quantile cells. The variance of 1 - S is that of S, so
      // Greenwood's error serves unchanged.
      row.push_back(z_cell(1 - survival_at(group.discovery, time),
                           model_discovered_by(model, time), se));
    }
  }
  return row;
}

}  // namespace

// The first member sets *model and the period layout of *counts; later members must match it
// exactly before their meetings are pooled. Pass a fresh *counts, as just its layout is set here
// and the tasks add to the rest. After a false return both may be partly filled.
bool group_model(const SweepGrid& grid, const std::vector<TaskResult>& results,
                 const StudyGroup& group, double min_overlap,
                 DiscoveryModel* model, PeriodCounts* counts,
                 std::string* why) {
  if (group.members.empty() || group.receivers == 0) {
    *why = "the group has no receiver";
    return false;
  }
  for (size_t i : group.members) {
    const TaskResult& result = results[i];
    const SweepTask& task = *result.task;
    DiscoveryModel own;
    if (!discovery_model(number_of(grid, task, param::kSimtime),
                         number_of(grid, task, param::kWakeupEvery),
                         number_of(grid, task, param::kWakeupFor), min_overlap,
                         &own, why)) {
      return false;
    }
    if (i == group.members.front()) {
      *model = own;
      counts->every = own.every;
      counts->periods = own.periods;
    } else if (own.every != model->every || own.length != model->length ||
               own.periods != model->periods) {
      *why = "the group's tasks differ in simtime, wakeupevery or wakeupfor";
      return false;
    }
    // A first meeting within the span is an event in its period; one at or
    // past the end of the last period met in none.
    std::vector<double> met;
    // A copy, since late meetings are added to it below and the results are not to change.
    size_t undiscovered = result.undiscovered;
    // Four periods of 10 end at 40: a meeting at exactly 40 is within a span of 40 yet belongs to
    // no period, so it counts as undiscovered.
    const double end = static_cast<double>(own.every * own.periods);
    for (double time : result.first_meetings) {
      if (time > result.span) continue;  // among the undiscovered already
      if (time >= end) {
        ++undiscovered;
      } else {
        // A meeting before time 0 is put at 0, in the first period.
        met.push_back(time < 0 ? 0 : time);
      }
    }
    add_task_periods(met, undiscovered, counts);
  }
  return true;
}

void add_model_columns(const SweepGrid& grid,
                       const std::vector<TaskResult>& results,
                       const std::vector<StudyGroup>& groups,
                       double min_overlap, const std::vector<double>& by_times,
                       StudyTable* table) {
  std::vector<std::string> names = {"model_note",
                                    "model_hazard",
                                    "hazard",
                                    "hazard_se",
                                    "hazard_z",
                                    "model_km_median",
                                    "first_meeting_km_median_z",
                                    "model_km_p95",
                                    "first_meeting_km_p95_z",
                                    "model_rmst",
                                    "first_meeting_rmst_se",
                                    "first_meeting_rmst_z"};
  // Two names for each time, in the order model_cells pushes its two cells: 30 gives
  // model_discovered_by_30 and discovered_by_30_z.
  for (const double time : by_times) {
    const std::string t = shortest_real(time);
    names.push_back("model_discovered_by_" + t);
    names.push_back("discovered_by_" + t + "_z");
  }
  table->names.insert(table->names.end(), names.begin(), names.end());
  // Groups and rows pair by index; the second bound keeps a table with fewer rows from being
  // overrun.
  for (size_t g = 0; g < groups.size() && g < table->rows.size(); ++g) {
    const std::vector<StudyCell> cells = model_cells(
        grid, results, groups[g], min_overlap, by_times, names.size());
    table->rows[g].insert(table->rows[g].end(), cells.begin(), cells.end());
  }
}
