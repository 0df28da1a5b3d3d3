/*
 * Turns a plot request and task results into labelled lines of points. figure_plot() checks --y,
 * then takes one of two paths: a scatter when --x is itself a figure, else lines over a parameter
 * or the duty cycle. On both paths the parameter list is split at `lines_from`: what comes before
 * tells points apart, what comes after tells lines apart, and each group's values follow the same
 * order. Groups become points, lines are made as new --by values turn up, and points are sorted by
 * x at the end. mark_horizons() is a separate step on finished series and adds to their labels, so
 * it must run once per picture.
 */
#include "study/line_series.h"

#include <algorithm>
#include <cctype>

#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "generator/scenario_parameters.h"
#include "study/group_label.h"
#include "study/plot_labels.h"
#include "study/plot_parameters.h"
#include "study/study_axes.h"

namespace {

// Returns " (no bar where an end lies beyond the curve)" where a point of
// `series` has no ends of an interval of kind kResampled (`y`'s or `x`'s);
// else "".
std::string unbounded_note(const std::vector<PlotSeries>& series,
                           AxisInterval y, AxisInterval x) {
  // One point without ends is enough for the note, so the search stops at the first.
  for (const PlotSeries& line : series) {
    for (const PlotPoint& p : line.points) {
      if ((y == AxisInterval::kResampled && !p.has_ends) ||
          (x == AxisInterval::kResampled && !p.x_has_ends)) {
        return " (no bar where an end lies beyond the curve)";
      }
    }
  }
  return "";
}

// Fills *series and *settings with figure `y` against figure --x: a point
// for each setting of the parameters that vary (but the seed), a line for
// each value of --by. Returns false and fills *err for a wrong --by.
bool scatter_plot(const StudyRequest& command, const SweepGrid& grid,
                  const std::vector<TaskResult>& results, size_t y,
                  std::vector<PlotSeries>* series, PlotSettings* settings,
                  std::string* err) {
  std::vector<size_t> by;
  if (!command.by.empty() && !add_parameters("--by", command.by, &by, err)) {
    return false;
  }
  std::vector<size_t> params = varying_parameters(grid, by);
  // The boundary between the parameters of a point and those of a line; scatter_lines() cuts each
  // group's values at this same position.
  const size_t lines_from = params.size();
  params.insert(params.end(), by.begin(), by.end());
  // Relies on figure_plot() having found --x among the figures; a negative index would turn into a
  // huge size_t here.
  const size_t x = static_cast<size_t>(axis_figure_index(command.x));
  const ResampleRequest resample = axis_resample_request();
  // One resampled axis is enough to ask for resampling; with none, group_results() gets a null
  // request.
  const bool resampled = axis_interval(x) == AxisInterval::kResampled ||
                         axis_interval(y) == AxisInterval::kResampled;
  *series =
      scatter_lines(grid,
                    group_results(grid, results, params, study_jobs(command),
                                  resampled ? &resample : nullptr),
                    params, lines_from, x, y, by_duty_cycle(command));
  settings->title =
      title_of(command) + ": a point per setting, " + scatter_phrase(x, y);
  settings->legend_title = legend_heading(grid, by, by_duty_cycle(command));
  settings->x_label = axis_label(command.x);
  settings->y_label = axis_label(command.y);
  return true;
}

// Whether axis figure `index` is the restricted mean, whose value depends
// on the span it runs to.
bool is_rmst(size_t index) {
  // Compared as int because axis_figure_index() answers with a negative number for a name that is
  // not a figure.
  return static_cast<int>(index) == axis_figure_index("first_meeting_rmst");
}

std::string horizon_text(double horizon) {
  return "\xCF\x84 = " + shortest_real(horizon);  // τ
}

}  // namespace

std::string scatter_phrase(size_t x, size_t y) {
  // Tested before the equality below, which would also match two Student figures but give the
  // phrase for a single mean.
  if (axis_interval(x) == AxisInterval::kStudent &&
      axis_interval(y) == AxisInterval::kStudent) {
    return "means and 95% intervals over seeds";
  }
  if (interval_phrase(x) == interval_phrase(y)) return interval_phrase(y);
  return "y: " + interval_phrase(y) + "; x: " + interval_phrase(x);
}

// Works in two passes: the first collects the distinct horizons of each line and of the whole
// picture, the second writes them in the widest place that is still unambiguous, from axis to
// legend to point. Labels are extended in place, so a second call would write τ again.
void mark_horizons(std::vector<PlotSeries>* series,
                   const std::vector<std::string*>& axis_labels) {
  std::vector<double> all;
  bool each_line_one = true;
  for (const PlotSeries& line : *series) {
    std::vector<double> own;
    for (const PlotPoint& p : line.points) {
      // A horizon of 0 marks a point that is not a restricted mean.
      if (p.horizon > 0) own.push_back(p.horizon);
    }
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    // A line with no horizon also passes, so it does not force the others to mark their points one
    // by one.
    each_line_one = each_line_one && own.size() <= 1;
    all.insert(all.end(), own.begin(), own.end());
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  if (all.empty()) return;
  if (all.size() == 1) {
    for (std::string* label : axis_labels) {
      // Looks for the last " (" so that τ goes before the unit: "restricted mean (time units)"
      // becomes "restricted mean to τ = 500 (time units)". A label without a unit gets it at the
      // end.
      const size_t open = label->rfind(" (");
      label->insert(open == std::string::npos ? label->size() : open,
                    " to " + horizon_text(all[0]));
    }
    return;
  }
  for (PlotSeries& line : *series) {
    for (PlotPoint& p : line.points) {
      if (p.horizon <= 0) continue;
      // The first point with a horizon speaks for its line, and the break keeps the mark from
      // being added once per point.
      if (each_line_one) {
        const std::string mark = ", " + horizon_text(p.horizon);
        line.label += mark;
        // An empty full_label stays empty instead of becoming a bare ", τ = ...".
        if (!line.full_label.empty()) line.full_label += mark;
        break;
      }
      p.label += (p.label.empty() ? "" : ", ") + horizon_text(p.horizon);
    }
  }
}

std::string figure_names() {
  std::string names;
  for (const std::string& name : axis_figure_names()) {
    names += names.empty() ? "" : ", ";
    names += name;
  }
  return names;
}

std::string title_of(const StudyRequest& command) {
  std::string title =
      short_label(command.y) + " against " + short_label(command.x);
  if (!command.by.empty()) {
    std::string by;
    size_t at = 0;
    // The comparison includes the size so that the last name, which has no comma after it, is
    // still read. For "n_nodes,simtime" the pieces end at 7 and 15; `at` then becomes 16 and the
    // loop stops.
    while (at <= command.by.size()) {
      const size_t comma =
          std::min(command.by.find(',', at), command.by.size());
      by += (by.empty() ? "" : " and ") +
            short_label(command.by.substr(at, comma - at));
      at = comma + 1;
    }
    title += ", by " + by;
  }
  // The cast to unsigned char is needed because toupper is undefined for negative char values. The
  // title has a first character whatever the names, as it contains " against ".
  title[0] =
      static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  return title;
}

// `params` must come in empty: its first element is read as --x's parameter, and its size after
// --x becomes the boundary. On failure it may already hold some parameters.
bool line_parameters(const StudyRequest& command, const SweepGrid& grid,
                     std::vector<size_t>* params, size_t* lines_from,
                     std::string* err) {
  if (command.x == "duty_cycle") {
    *params = {param::kWakeupEvery, param::kWakeupFor};
  } else if (!add_parameter("--x", command.x, params, err)) {
    return false;
  } else if (kParameters[(*params)[0]].kind == ValueKind::kText ||
             kParameters[(*params)[0]].kind == ValueKind::kFlag) {
    *err = "--x: not a number: " + command.x;
    return false;
  }
  *lines_from = params->size();
  if (!command.by.empty() && !add_parameters("--by", command.by, params, err)) {
    return false;
  }
  // A --by that repeats --x leaves the list at its old size, and there would be nothing to tell
  // lines apart.
  if (params->size() == *lines_from && !command.by.empty()) {
    *err = "--by names only the parameters of --x";
    return false;
  }
  // Checked last, when both options have had their say on which parameters the picture accounts
  // for.
  return nothing_else_varies(grid, *params, err);
}

std::vector<PlotSeries> figure_lines(const StudyRequest& command,
                                     const SweepGrid& grid,
                                     const std::vector<StudyGroup>& groups,
                                     const std::vector<size_t>& params,
                                     size_t lines_from, size_t figure) {
  const bool duty_cycle = command.x == "duty_cycle";
  const std::vector<size_t> by_params(params.begin() + lines_from,
                                      params.end());
  std::vector<PlotSeries> series;
  std::vector<std::string> by_values;  // each line's --by values, as text
  for (const StudyGroup& group : groups) {
    StudyGroup key;
    // The --by part of the group's values, cut so that its positions match those of by_params.
    key.values.assign(group.values.begin() + lines_from, group.values.end());
    const std::string label =
        group_label(grid, by_params, key, by_duty_cycle(command));
    // by_values and series grow together, so a label's position in the first is its line's
    // position in the second. Without --by each label is "", which puts all groups on one line.
    auto found = std::find(by_values.begin(), by_values.end(), label);
    if (found == by_values.end()) {
      by_values.push_back(label);
      PlotSeries line;
      line.key = label;
      line.full_label = group_label(grid, by_params, key,
                                    by_duty_cycle(command), Naming::kLegend);
      // With nothing to tell lines apart, the one line is named after the figure.
      if (line.full_label.empty()) line.full_label = short_label(command.y);
      // A bare value such as "20" can be read only under a heading; where there is none, the line
      // carries its full name.
      line.label =
          legend_heading(grid, by_params, by_duty_cycle(command)).empty()
              ? line.full_label
              : group_label(grid, by_params, key, by_duty_cycle(command),
                            Naming::kValue);
      series.push_back(std::move(line));
      // Set anew because push_back may have moved the vector's storage and left `found` dangling.
      found = by_values.end() - 1;
    }
    const AxisValue f = axis_value(group, figure);
    // Comes after the line is made, so a --by value whose groups all lack the figure keeps an
    // empty line and its place in the order.
    if (!f.present) continue;
    // A duty cycle of 0.1 is drawn at 10; otherwise x is the number of the --x value that the
    // group's first index points to.
    const double xv = duty_cycle
                          ? 100 * group.duty_cycle
                          : grid.values[params[0]][group.values[0]].number;
    PlotPoint point{xv, f.value, f.ci95};
    point.has_ends = f.has_ends;
    point.low = f.low;
    point.high = f.high;
    // The group's least span is the τ that mark_horizons() later writes out.
    if (is_rmst(figure)) point.horizon = group.least_span;
    series[static_cast<size_t>(found - by_values.begin())].points.push_back(
        point);
  }
  // Groups may come in any order. Points with equal x end up in no particular order among
  // themselves.
  for (PlotSeries& line : series) {
    std::sort(line.points.begin(), line.points.end(),
              [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
  }
  return series;
}

std::vector<PlotSeries> scatter_lines(const SweepGrid& grid,
                                      const std::vector<StudyGroup>& groups,
                                      const std::vector<size_t>& params,
                                      size_t lines_from, size_t x, size_t y,
                                      bool duty_cycle) {
  const std::vector<size_t> point_params(params.begin(),
                                         params.begin() + lines_from);
  const std::vector<size_t> by_params(params.begin() + lines_from,
                                      params.end());
  std::vector<PlotSeries> series;
  std::vector<std::string> by_values;  // each line's label
  for (const StudyGroup& group : groups) {
    // With `lines_from` 1 and values {1, 0}, `point` gets {1} and `key` gets {0}.
    StudyGroup key, point;
    key.values.assign(group.values.begin() + lines_from, group.values.end());
    point.values.assign(group.values.begin(),
                        group.values.begin() + lines_from);
    const std::string label = group_label(grid, by_params, key, duty_cycle);
    auto found = std::find(by_values.begin(), by_values.end(), label);
    if (found == by_values.end()) {
      by_values.push_back(label);
      PlotSeries line;
      line.key = label;
      line.full_label =
          group_label(grid, by_params, key, duty_cycle, Naming::kLegend);
      line.label =
          legend_heading(grid, by_params, duty_cycle).empty()
              ? line.full_label
              : group_label(grid, by_params, key, duty_cycle, Naming::kValue);
      series.push_back(std::move(line));
      found = by_values.end() - 1;
    }
    const AxisValue xv = axis_value(group, x), yv = axis_value(group, y);
    // A point needs both coordinates. As in figure_lines(), the line itself stays even if none of
    // its groups has them.
    if (!xv.present || !yv.present) continue;
    // The point's own label asks for the duty cycle whatever `duty_cycle` says, which governs the
    // names of lines alone.
    PlotPoint p{xv.value, yv.value, yv.ci95, xv.ci95,
                group_label(grid, point_params, point, true, Naming::kPoint)};
    p.has_ends = yv.has_ends;
    p.low = yv.low;
    p.high = yv.high;
    p.x_has_ends = xv.has_ends;
    p.x_low = xv.low;
    p.x_high = xv.high;
    // One horizon is enough for the point even with restricted means on both axes, as both belong
    // to the same group.
    if (is_rmst(x) || is_rmst(y)) p.horizon = group.least_span;
    series[static_cast<size_t>(found - by_values.begin())].points.push_back(
        std::move(p));
  }
  for (PlotSeries& line : series) {
    // An empty label means that no parameter tells the lines apart, so the one line holds the
    // points of all settings.
    if (line.label.empty()) line.label = line.full_label = "settings";
    std::sort(line.points.begin(), line.points.end(),
              [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
  }
  return series;
}

// On failure *series and *settings are left as they were, since each check comes before the first
// write to them.
bool figure_plot(const StudyRequest& command, const SweepGrid& grid,
                 const std::vector<TaskResult>& results,
                 std::vector<PlotSeries>* series, PlotSettings* settings,
                 std::string* err) {
  const int figure = axis_figure_index(command.y);
  if (figure < 0) {
    *err = "--y: not a figure: " + quote_text(command.y) +
           " (the figures: " + figure_names() + ")";
    return false;
  }
  // Tried before --x is read as a parameter, so a name that is both is taken as the figure.
  if (axis_figure_index(command.x) >= 0) {
    return scatter_plot(command, grid, results, static_cast<size_t>(figure),
                        series, settings, err);
  }
  std::vector<size_t> params;
  size_t lines_from = 0;
  if (!line_parameters(command, grid, &params, &lines_from, err)) return false;
  const size_t y = static_cast<size_t>(figure);
  const ResampleRequest resample = axis_resample_request();
  *series = figure_lines(
      command, grid,
      group_results(
          grid, results, params, study_jobs(command),
          axis_interval(y) == AxisInterval::kResampled ? &resample : nullptr),
      params, lines_from, y);
  // Must follow the filling of *series, whose points the note looks through. The x side is kNone
  // because a parameter's value has no interval.
  settings->title =
      title_of(command) + ": " + interval_phrase(y) +
      unbounded_note(*series, axis_interval(y), AxisInterval::kNone);
  settings->legend_title = legend_heading(
      grid, std::vector<size_t>(params.begin() + lines_from, params.end()),
      by_duty_cycle(command));
  settings->x_label = axis_label(command.x);
  settings->y_label = axis_label(command.y);
  return true;
}
