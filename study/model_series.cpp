/*
 * Draws the discovery model as reference series beside measured lines, and the measured hazard by
 * period with the model's chance. The paths that draw group the results by parameter values, ask
 * group_model() for each group's model, and turn that into points. add_model_curves() takes the
 * cumulative path or the per-figure path by whether command.cdf is set; both skip a group without
 * a model, while hazard_plot() fails on it. A curve remembers its line's key in model_of, by which
 * name_model_curves() finds the line again, so keys must stay unchanged when labels are renamed.
 */
#include "study/model_series.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/shortest_real.h"
#include "study/cdf_series.h"
#include "study/discovery_model.h"
#include "study/group_label.h"
#include "study/line_series.h"
#include "study/model_table.h"
#include "study/plot_labels.h"
#include "study/plot_parameters.h"
#include "study/study_groups.h"

namespace {

// At most this many points on a model's curve of the share discovered.
constexpr double kCurvePoints = 2000;

// The groups of --cdf's lines and their legend labels.
struct LineGroups {
  // The parameters the groups are split by. The three vectors below run in parallel: index g is
  // the same line in each.
  std::vector<size_t> params;
  std::vector<StudyGroup> groups;
  std::vector<std::string> labels;  // legend labels
  std::vector<std::string> keys;    // what --legend calls each line
};

// Splits the results into the lines of a first-meeting cumulative plot. Both cdf_curves() and
// hazard_plot() use it, so their groups and legend labels agree.
bool cdf_groups(const StudyRequest& command, const SweepGrid& grid,
                const std::vector<TaskResult>& results, LineGroups* lines,
                std::string* err) {
  StudyRequest as_cdf = command;
  // --hazard comes here without a --cdf of its own, so the copy names the plot whose grouping is
  // wanted; the caller's command stays as it is.
  as_cdf.cdf = "first_meeting";
  if (!cdf_parameters(as_cdf, grid, &lines->params, err)) return false;
  lines->groups = merged_groups(
      group_results(grid, results, lines->params, study_jobs(command)), grid,
      lines->params, by_duty_cycle(command), &lines->keys);
  for (const StudyGroup& group : lines->groups) {
    lines->labels.push_back(group_label(
        grid, lines->params, group, by_duty_cycle(command), Naming::kLegend));
  }
  return true;
}

std::string model_label(const std::string& label) {
  return label.empty() ? "model" : "model, " + label;
}

// The model's share discovered from 0 to `span`, at whole times.
std::vector<PlotPoint> model_curve(const DiscoveryModel& model, double span) {
  std::vector<PlotPoint> points;
  // Whole steps of at least 1: a span of 40 gives step 1, a span of 5000 gives ceil(2.5) = 3 and
  // so 1667 points before the end.
  const double step = std::max(1.0, std::ceil(span / kCurvePoints));
  for (double t = 0; t < span; t += step) {
    points.push_back({t, model_discovered_by(model, t), 0});
  }
  // The loop stops short of the span, so the end is added once here, even where the step does not
  // divide it. A span of 0 leaves this single point.
  points.push_back({span, model_discovered_by(model, span), 0});
  return points;
}

bool cdf_curves(const StudyRequest& command, const SweepGrid& grid,
                const std::vector<TaskResult>& results,
                std::vector<PlotSeries>* series, std::string* err) {
  LineGroups lines;
  if (!cdf_groups(command, grid, results, &lines, err)) return false;
  for (size_t g = 0; g < lines.groups.size(); ++g) {
    DiscoveryModel model;
    PeriodCounts counts;
    std::string why;
    if (!group_model(grid, results, lines.groups[g], command.min_overlap,
                     &model, &counts, &why)) {
      // A group the model does not apply to just gets no curve, and its reason is dropped;
      // add_model_curves() reports an error only if no group got one.
      continue;
    }
    // Beside the line's own curve, no further: the model's runs on to the
    // span's end, long after every receiver of a short period has met.
    double end = lines.groups[g].least_span;
    for (const PlotSeries& line : *series) {
      // Curves pushed for earlier groups are in *series too; being references, they are passed
      // over.
      if (line.reference || line.key != lines.keys[g]) continue;
      double last = 0;
      for (const PlotPoint& p : line.points) last = std::max(last, p.x);
      // A line with no point beyond 0 does not shorten the curve to nothing. With no matching line
      // in *series the curve runs to the group's least span.
      if (last > 0) end = std::min(end, last);
    }
    PlotSeries curve;
    curve.reference = true;
    curve.label = model_label(lines.labels[g]);
    // Kept so that name_model_curves() can find the line after its label has changed.
    curve.model_of = lines.keys[g];
    curve.points = model_curve(model, end);
    series->push_back(std::move(curve));
  }
  return true;
}

// Sets *value to the model's figure `y` of a group of span `span`; false
// where it has none within the span.
bool model_figure(const DiscoveryModel& model, const std::string& y,
                  double span, double* value) {
  if (y == "first_meeting_rmst") {
    *value = model_restricted_mean(model, span);
    return true;
  }
  if (y == "discovered_share") {
    *value = model_discovered_by(model, span);
    return true;
  }
  // Any other name is taken as the 95% quantile, so the caller must have checked y first, as
  // line_curves() does.
  const double share = y == "first_meeting_km_median" ? 0.5 : 0.95;
  // *value may have been written even when this is false, so use it only on true.
  return model_quantile(model, share, value) && *value <= span;
}

// Makes the model's version of a figure plot: takes the measured plot's lines, empties them, and
// refills each with the model's figure for its groups.
bool line_curves(const StudyRequest& command, const SweepGrid& grid,
                 const std::vector<TaskResult>& results,
                 std::vector<PlotSeries>* series, std::string* err) {
  const std::string& y = command.y;
  if (y != "first_meeting_km_median" && y != "first_meeting_km_p95" &&
      y != "first_meeting_rmst" && y != "discovered_share") {
    *err =
        "--reference model draws beside --cdf first_meeting, or --y "
        "first_meeting_km_median, first_meeting_km_p95, first_meeting_rmst "
        "or discovered_share";
    return false;
  }
  std::vector<size_t> params;
  // Where the parameters that tell lines apart begin in params, and equally in each group's
  // values.
  size_t lines_from = 0;
  if (!line_parameters(command, grid, &params, &lines_from, err)) return false;
  const std::vector<StudyGroup> groups =
      group_results(grid, results, params, study_jobs(command));
  // The same lines as figure_lines() makes, each point the model's.
  std::vector<PlotSeries> lines =
      figure_lines(command, grid, groups, params, lines_from, 0);
  std::vector<std::string> keys;
  for (PlotSeries& line : lines) {
    // The keys keep the order of the lines, so an index found here is also the index into lines.
    keys.push_back(line.key);
    line.points.clear();
    line.reference = true;
    line.model_of = line.key;
    // A lone line has an empty key and its curve is called plain "model", whatever label the line
    // carried.
    line.label = model_label(line.key.empty() ? "" : line.label);
  }
  const std::vector<size_t> by(params.begin() + lines_from, params.end());
  for (const StudyGroup& group : groups) {
    DiscoveryModel model;
    PeriodCounts counts;
    std::string why;
    double value = 0;
    if (!group_model(grid, results, group, command.min_overlap, &model, &counts,
                     &why) ||
        !model_figure(model, y, group.least_span, &value)) {
      continue;
    }
    StudyGroup key;
    // Dropping the values before lines_from leaves what the line is keyed by, so groups that
    // differ only in x fall on one line.
    key.values.assign(group.values.begin() + lines_from, group.values.end());
    const std::string label =
        group_label(grid, by, key, by_duty_cycle(command));
    const auto found = std::find(keys.begin(), keys.end(), label);
    if (found == keys.end()) continue;
    // A duty cycle is a fraction and is drawn in percent, 0.1 at x = 10. Otherwise params[0] is
    // the x parameter, and the group's first value indexes its settings in the grid.
    const double x = command.x == "duty_cycle"
                         ? 100 * group.duty_cycle
                         : grid.values[params[0]][group.values[0]].number;
    lines[static_cast<size_t>(found - keys.begin())].points.push_back(
        {x, value, 0});
  }
  for (PlotSeries& line : lines) {
    // Lines without a model point are left out, so that add_model_curves() can tell from the size
    // of *series that nothing was drawn.
    if (line.points.empty()) continue;
    // The points must run left to right whatever order the groups came in.
    std::sort(line.points.begin(), line.points.end(),
              [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
    series->push_back(std::move(line));
  }
  return true;
}

}  // namespace

bool reference_is_model(const StudyRequest& command) {
  return command.look.reference == "model";
}

bool add_model_curves(const StudyRequest& command, const SweepGrid& grid,
                      const std::vector<TaskResult>& results,
                      std::vector<PlotSeries>* series, std::string* err) {
  // The series may already hold the picture's own lines, so success is judged by growth, not by
  // being non-empty.
  const size_t before = series->size();
  if (!command.cdf.empty() && command.cdf != "first_meeting") {
    *err = "--reference model draws beside --cdf first_meeting, not " +
           command.cdf;
    return false;
  }
  const bool made = command.cdf.empty()
                        ? line_curves(command, grid, results, series, err)
                        : cdf_curves(command, grid, results, series, err);
  if (!made) return false;
  if (series->size() == before) {
    *err =
        "--reference model: the model applies to no line (it needs "
        "--min-overlap 0, a simtime of whole periods, and one wakeupevery, "
        "wakeupfor and simtime a line)";
    return false;
  }
  return true;
}

bool hazard_plot(const StudyRequest& command, const SweepGrid& grid,
                 const std::vector<TaskResult>& results,
                 std::vector<PlotSeries>* series, PlotSettings* settings,
                 std::string* err) {
  LineGroups lines;
  if (!cdf_groups(command, grid, results, &lines, err)) return false;
  for (size_t g = 0; g < lines.groups.size(); ++g) {
    DiscoveryModel model;
    PeriodCounts counts;
    std::string why;
    // The overlap passed is 0 whatever the command says: the measured counts are needed even where
    // the model's chance will not be drawn.
    if (!group_model(grid, results, lines.groups[g], 0, &model, &counts,
                     &why)) {
      *err = "--hazard: " +
             (lines.labels[g].empty() ? "" : lines.labels[g] + ": ") + why;
      return false;
    }
    PlotSeries line;
    line.key = group_label(grid, lines.params, lines.groups[g],
                           by_duty_cycle(command));
    line.label = lines.labels[g].empty() ? "measured" : lines.labels[g];
    double waiting = counts.receivers;
    // Stopping once nobody waits avoids dividing by zero. Periods beyond the end of counts.events
    // count as having no first meeting.
    for (uint64_t k = 0; k < counts.periods && waiting > 0; ++k) {
      const double events = k < counts.events.size() ? counts.events[k] : 0;
      const double h = events / waiting;
      // With 1 of 4 waiting receivers meeting, h is 0.25 and the half-width 1.96 * sqrt(0.25 *
      // 0.75 / 4), about 0.424. It is 0 where h is 0 or 1.
      line.points.push_back(
          {static_cast<double>(k), h,
           1.959963984540054 * std::sqrt(h * (1 - h) / waiting)});
      // Receivers that met leave the count only after their period's point, since h is over those
      // waiting at its start.
      waiting -= events;
    }
    series->push_back(std::move(line));
    if (command.min_overlap > 0) continue;
    PlotSeries chance;
    chance.reference = true;
    // Rounded to six decimals for the legend only: 25/81 reads 0.308642, while the points keep the
    // full value. model_of stays empty, so name_model_curves() leaves this label alone.
    chance.label = model_label(lines.labels[g]) + ": p = " +
                   shortest_real(std::round(model.chance * 1e6) / 1e6);
    const double last = static_cast<double>(counts.periods - 1);
    chance.points = {{0, model.chance, 0}, {last, model.chance, 0}};
    series->push_back(std::move(chance));
  }
  settings->title =
      "Hazard of a first meeting by period, pooled over seeds: 95% interval";
  settings->x_label = "period (from 0)";
  settings->y_label = "first meetings over receivers still waiting";
  return true;
}

void name_model_curves(std::vector<PlotSeries>* series) {
  for (size_t i = 0; i < series->size(); ++i) {
    PlotSeries& curve = (*series)[i];
    // Lines that model nothing are skipped, and so is the curve of a lone line with an empty key,
    // which keeps the name "model".
    if (curve.model_of.empty()) continue;
    // Counts down from i - 1 to 0; the test comes before the decrement, so the unsigned index is
    // never used after wrapping.
    for (size_t j = i; j-- > 0;) {
      const PlotSeries& line = (*series)[j];
      if (line.reference || line.key != curve.model_of) continue;
      curve.label = model_label(line.label);
      // The full label belonged to the old name and must not outlast it.
      curve.full_label.clear();
      break;
    }
  }
}
