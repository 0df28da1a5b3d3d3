/*
 * Turns the results of a sweep into the lines of a cumulative distribution plot. cdf_plot drives
 * the work: cdf_parameters picks the parameters that tell lines apart, merged_groups joins groups
 * with equal labels, and each group becomes steps by one of three routes: cdf_steps from sorted
 * values, discovery_steps from a survival curve, or document_steps, which recomputes the curve
 * from the member documents. A row of kCdfReadings decides which values are read and whether
 * undiscovered receivers count. start_at_first_positive works on finished lines and is not called
 * by cdf_plot.
 */
#include "study/cdf_series.h"

#include <algorithm>
#include <cmath>

#include "common/text_escape.h"
#include "study/group_label.h"
#include "study/plot_labels.h"
#include "study/plot_parameters.h"
#include "study/study_survival.h"

namespace {

// The first two rows read the same figure and differ in the flag: with true, undiscovered
// receivers stay in the share as censored observations. The code below compares the figure with
// "first_meeting" and takes the longest waits for anything else, so a row with a third figure
// needs more than a new entry here. cdf_names repeats the names by hand.
const CdfReading kCdfReadings[] = {
    {"first_meeting", "first_meeting", true,
     "Receivers discovered by each time (Kaplan-Meier, censored at the "
     "span's end: stays below 1 while some are undiscovered)",
     "share of all the receivers discovered"},
    {"first_meeting_among_met", "first_meeting", false,
     "First meeting over the receivers that met the sender",
     "share of the receivers that met the sender"},
    {"longest_wait", "longest_wait", false,
     "Longest wait over the receivers that met the sender",
     "share of the receivers that met the sender"},
};

// Returns what each line of a CDF pools: "seeds", and every parameter that
// varies outside `params`.
std::string pooled_names(const SweepGrid& grid,
                         const std::vector<size_t>& params) {
  std::string pooled = "seeds";
  for (size_t p : varying_parameters(grid, params)) {
    pooled += ", " + short_label(kParameters[p].name);
  }
  return pooled;
}

}  // namespace

const CdfReading* cdf_reading(const std::string& name) {
  for (const CdfReading& reading : kCdfReadings) {
    if (name == reading.name) return &reading;
  }
  return nullptr;
}

const char* cdf_names() {
  return "first_meeting, first_meeting_among_met or longest_wait";
}

// Takes values in increasing order, since only neighbours are compared for ties. Equal values give
// one step at the height of the last: 2, 2, 5 becomes (2, 2/3) and (5, 1).
std::vector<PlotPoint> cdf_steps(const std::vector<double>& values) {
  std::vector<PlotPoint> steps;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i + 1 < values.size() && values[i + 1] == values[i]) continue;
    steps.push_back({values[i], static_cast<double>(i + 1) / values.size(), 0});
  }
  return steps;
}

std::vector<PlotPoint> discovery_steps(const StudyGroup& group) {
  std::vector<PlotPoint> steps;
  for (const SurvivalStep& step : group.discovery) {
    steps.push_back({step.time, 1 - step.survival, 0});
  }
  // Someone is still undiscovered while survival is above 0, or when there was no discovery at
  // all. The line then runs level to least_span: a last step at 40 with survival 0.25 and a
  // least_span of 100 adds (100, 0.75).
  const bool waiting =
      group.discovery.empty() || group.discovery.back().survival > 0;
  if (group.receivers > 0 && waiting &&
      (steps.empty() || steps.back().x < group.least_span)) {
    steps.push_back({group.least_span, steps.empty() ? 0 : steps.back().y, 0});
  }
  return steps;
}

std::vector<PlotPoint> document_steps(const CdfReading& reading,
                                      const StudyGroup& group,
                                      const std::vector<TaskResult>& results,
                                      bool per_document) {
  const bool first = std::string(reading.figure) == "first_meeting";
  std::vector<SurvivalObservation> weighted;  // events alone, unless censored
  for (size_t m : group.members) {
    const TaskResult& r = results[m];
    const std::vector<double>& values =
        first ? r.first_meetings : r.longest_waits;
    if (reading.censored) {
      // Keeps the weight below from dividing by 0.
      if (r.receivers == 0) continue;
      // With per_document, the receivers of a document share a weight of 1, so a document of 4
      // counts as much as one of 400.
      const double w =
          per_document ? 1.0 / static_cast<double>(r.receivers) : 1.0;
      for (double v : values) {
        if (v <= r.span) weighted.push_back({v, true, w});
      }
      // One observation stands for all the undiscovered, with their joint weight: 3 of 4 receivers
      // give 0.75, or 3 when documents are not weighed.
      if (r.undiscovered > 0) {
        weighted.push_back({r.span, false, w * r.undiscovered});
      }
    } else {
      for (double v : values) {
        weighted.push_back({v, true, per_document ? 1.0 / values.size() : 1});
      }
    }
  }
  // The copy keeps receivers and least_span, which discovery_steps needs, while the caller's group
  // stays as it was.
  StudyGroup weighed = group;
  weighed.discovery = kaplan_meier(weighted);
  if (reading.censored) return discovery_steps(weighed);
  // Over the met alone: nobody censored, so S falls to 0 at the last value.
  std::vector<PlotPoint> steps;
  for (const SurvivalStep& step : weighed.discovery) {
    steps.push_back({step.time, 1 - step.survival, 0});
  }
  return steps;
}

// labels must come in empty: its entry i names merged group i, which is how a repeated label finds
// the group to join.
std::vector<StudyGroup> merged_groups(std::vector<StudyGroup> groups,
                                      const SweepGrid& grid,
                                      const std::vector<size_t>& params,
                                      bool duty_cycle,
                                      std::vector<std::string>* labels) {
  std::vector<StudyGroup> merged;
  for (StudyGroup& group : groups) {
    const std::string label = group_label(grid, params, group, duty_cycle);
    const auto found = std::find(labels->begin(), labels->end(), label);
    if (found == labels->end()) {
      labels->push_back(label);
      merged.push_back(std::move(group));
      continue;
    }
    StudyGroup& into = merged[static_cast<size_t>(found - labels->begin())];
    into.members.insert(into.members.end(), group.members.begin(),
                        group.members.end());
    into.receivers += group.receivers;
    // A group without documents has no say in the least span, so documents is added only after
    // this test.
    if (group.documents > 0 &&
        (into.documents == 0 || group.least_span < into.least_span)) {
      into.least_span = group.least_span;
    }
    into.documents += group.documents;
    for (auto pooled :
         {&StudyGroup::first_meetings, &StudyGroup::longest_waits}) {
      (into.*pooled)
          .insert((into.*pooled).end(), (group.*pooled).begin(),
                  (group.*pooled).end());
      // cdf_steps needs the joined values in order again.
      std::sort((into.*pooled).begin(), (into.*pooled).end());
    }
    into.discovered += group.discovered;
    into.discovery.clear();  // document_steps draws it from the members
  }
  return merged;
}

bool cdf_parameters(const StudyRequest& command, const SweepGrid& grid,
                    std::vector<size_t>* params, std::string* err) {
  if (cdf_reading(command.cdf) == nullptr) {
    *err = "--cdf takes " + std::string(cdf_names()) + ": " +
           quote_text(command.cdf);
    return false;
  }
  // The receivers of the other parameters' values are pooled too.
  if (!command.by.empty()) {
    return add_parameters("--by", command.by, params, err);
  }
  *params = varying_parameters(grid, {});
  return true;
}

// Returns the x where the cut lines now start, 0 when no point lay at or below 0 and nothing
// changed, or HUGE_VAL when such points exist but no positive one does.
double start_at_first_positive(std::vector<PlotSeries>* series) {
  double first = HUGE_VAL;
  bool cut = false;
  for (const PlotSeries& line : *series) {
    for (const PlotPoint& p : line.points) {
      if (p.x > 0) first = std::min(first, p.x);
      cut = cut || p.x <= 0;
    }
  }
  if (!cut || !std::isfinite(first)) return cut ? HUGE_VAL : 0;
  for (PlotSeries& line : *series) {
    // The steps are in increasing x: those at or below 0 lead.
    const auto positive =
        std::find_if(line.points.begin(), line.points.end(),
                     [](const PlotPoint& p) { return p.x > 0; });
    if (positive == line.points.begin()) continue;
    // Copied before erase drops it. With first at 3, a line (0, 0.2), (5, 0.6) becomes (3, 0.2),
    // (5, 0.6); a line with its own step at 3 needs no added point.
    const PlotPoint level = *(positive - 1);
    line.points.erase(line.points.begin(), positive);
    if (line.points.empty() || line.points.front().x > first) {
      line.points.insert(line.points.begin(), {first, level.y, 0});
    }
  }
  return first;
}

bool cdf_plot(const StudyRequest& command, const SweepGrid& grid,
              const std::vector<TaskResult>& results,
              std::vector<PlotSeries>* series, PlotSettings* settings,
              std::string* err) {
  std::vector<size_t> params;
  if (!cdf_parameters(command, grid, &params, err)) return false;
  const CdfReading& reading = *cdf_reading(command.cdf);
  const bool first = std::string(reading.figure) == "first_meeting";
  std::vector<std::string> labels;
  const std::vector<StudyGroup> groups =
      merged_groups(group_results(grid, results, params, study_jobs(command)),
                    grid, params, by_duty_cycle(command), &labels);
  const std::string heading =
      legend_heading(grid, params, by_duty_cycle(command));
  settings->legend_title = heading;
  for (size_t g = 0; g < groups.size(); ++g) {
    const StudyGroup& group = groups[g];
    PlotSeries line;
    line.key = labels[g];
    line.full_label = group_label(grid, params, group, by_duty_cycle(command),
                                  Naming::kLegend);
    // An empty label would leave the line nameless in the legend, so the figure's name stands in.
    if (line.full_label.empty()) line.full_label = short_label(reading.figure);
    line.label = heading.empty()
                     ? line.full_label
                     : group_label(grid, params, group, by_duty_cycle(command),
                                   Naming::kValue);
    // A group without discovery steps (joined, or where none met) is drawn
    // from its documents: for a single one the same steps.
    if (command.weigh_documents ||
        (reading.censored && group.discovery.empty())) {
      line.points =
          document_steps(reading, group, results, command.weigh_documents);
    } else {
      line.points = reading.censored ? discovery_steps(group)
                                     : cdf_steps(first ? group.first_meetings
                                                       : group.longest_waits);
    }
    series->push_back(std::move(line));
  }
  settings->error_bars = false;
  // Uncensored shares reach 1 by themselves; a censored curve can end below it.
  settings->y_to_one = reading.censored;
  settings->title =
      std::string(reading.title) + ", pooled over " +
      pooled_names(grid, params) +
      (command.weigh_documents ? ", each document weighing alike" : "");
  settings->x_label = axis_label(reading.figure);
  settings->y_label = reading.y_label;
  return true;
}
