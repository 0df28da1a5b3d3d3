#include "study/study_views.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>

#include "common/file_text.h"
#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "common/text_wrap.h"
#include "run/usable_processors.h"
#include "study/plot_labels.h"
#include "study/reference_curve.h"
#include "study/study_axes.h"
#include "study/study_groups.h"
#include "study/study_plot.h"
#include "study/study_receivers.h"
#include "study/study_table.h"

namespace {

constexpr size_t kSeed = 0, kWakeupEvery = 2, kWakeupFor = 3;

// Returns how many groups' figures are made at a time: -j, else the
// processors this process may use.
size_t study_jobs(const StudyRequest& command) {
  return command.jobs != 0 ? command.jobs : usable_processors();
}

std::string figure_names() {
  std::string names;
  for (const std::string& name : axis_figure_names()) {
    names += names.empty() ? "" : ", ";
    names += name;
  }
  return names;
}

// Adds parameter `name` to *params, or fails naming the option; for --by,
// duty_cycle adds wakeupevery and wakeupfor.
bool add_parameter(const std::string& option, const std::string& name,
                   std::vector<size_t>* params, std::string* err) {
  if (option == "--by" && name == "duty_cycle") {
    return add_parameter(option, "wakeupevery", params, err) &&
           add_parameter(option, "wakeupfor", params, err);
  }
  const int p = parameter_index(name);
  if (p < 0 || p == static_cast<int>(kSeed)) {
    *err =
        option + ": not a parameter other than the seed: " + quote_text(name);
    return false;
  }
  if (std::find(params->begin(), params->end(), static_cast<size_t>(p)) ==
      params->end()) {
    params->push_back(static_cast<size_t>(p));
  }
  return true;
}

// Adds the parameters of `names`, separated by commas.
bool add_parameters(const std::string& option, const std::string& names,
                    std::vector<size_t>* params, std::string* err) {
  size_t at = 0;
  while (true) {
    const size_t comma = names.find(',', at);
    const std::string name =
        names.substr(at, comma == std::string::npos ? comma : comma - at);
    if (!add_parameter(option, name, params, err)) return false;
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

// Fails when a parameter other than the seed and `params` varies.
bool nothing_else_varies(const SweepGrid& grid,
                         const std::vector<size_t>& params, std::string* err) {
  for (size_t p = 1; p < kParameterCount; ++p) {
    if (grid.values[p].size() > 1 &&
        std::find(params.begin(), params.end(), p) == params.end()) {
      *err = std::string(kParameters[p].name) +
             " varies too and would mix its values in one line: plot it "
             "with --by, or sweep it apart";
      return false;
    }
  }
  return true;
}

// Whether --by names duty_cycle.
bool by_duty_cycle(const StudyRequest& command) {
  return ("," + command.by + ",").find(",duty_cycle,") != std::string::npos;
}

// How a group's values are written: as --legend names them
// ("duty_cycle=0.1 n_nodes=20"), in a legend ("duty cycle 10%, nodes =
// 20") or beside a point ("10%, nodes = 20").
enum class Naming { kKey, kLegend, kPoint };

// Returns the name of a group of `params`' values: each varying one's, as
// `naming` says; with `duty_cycle`, wakeupevery and wakeupfor as their
// nominal ratio.
std::string group_label(const SweepGrid& grid,
                        const std::vector<size_t>& params,
                        const StudyGroup& group, bool duty_cycle = false,
                        Naming naming = Naming::kKey) {
  std::string label;
  const auto every = std::find(params.begin(), params.end(), kWakeupEvery);
  const auto wake = std::find(params.begin(), params.end(), kWakeupFor);
  const bool key = naming == Naming::kKey;
  // A value of the group's, or the grid's one value (beside a point).
  const auto value = [&](std::vector<size_t>::const_iterator at, size_t p) {
    return at != params.end()
               ? grid.values[p][group.values[at - params.begin()]].number
               : grid.values[p][0].number;
  };
  const bool both = every != params.end() && wake != params.end();
  const bool one_fixed =
      naming == Naming::kPoint &&
      ((every != params.end() && grid.values[kWakeupFor].size() == 1) ||
       (wake != params.end() && grid.values[kWakeupEvery].size() == 1));
  if (duty_cycle && (both || one_fixed)) {
    const double on = value(wake, kWakeupFor);
    const double period = value(every, kWakeupEvery);
    label = key ? "duty_cycle=" + shortest_real(on / period)
                : (naming == Naming::kLegend ? "duty cycle " : "") +
                      shortest_real(100 * on / period) + "%";
  } else {
    duty_cycle = false;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    if (grid.values[params[i]].size() < 2 && params.size() > 1) continue;
    if (duty_cycle && (params[i] == kWakeupEvery || params[i] == kWakeupFor)) {
      continue;
    }
    const char* name = kParameters[params[i]].name;
    label += label.empty() ? "" : key ? " " : ", ";
    label += (key ? std::string(name) + "=" : short_label(name) + " = ") +
             grid.values[params[i]][group.values[i]].text;
  }
  return label;
}

// A distribution --cdf draws, by its name.
struct CdfReading {
  const char* name;
  const char* figure;  // the per-receiver figure
  bool censored;       // over every receiver (Kaplan-Meier), not those met
  const char* title;
  const char* y_label;
};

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

// The reading called `name`, or null.
const CdfReading* cdf_reading(const std::string& name) {
  for (const CdfReading& reading : kCdfReadings) {
    if (name == reading.name) return &reading;
  }
  return nullptr;
}

const char* cdf_names() {
  return "first_meeting, first_meeting_among_met or longest_wait";
}

// Returns the steps of 1 - S(t), the share discovered, of a group's
// Kaplan-Meier estimate; level to the end of its least span where some
// receivers remain undiscovered.
std::vector<PlotPoint> discovery_steps(const StudyGroup& group) {
  std::vector<PlotPoint> steps;
  for (const SurvivalStep& step : group.discovery) {
    steps.push_back({step.time, 1 - step.survival, 0});
  }
  const bool waiting =
      group.discovery.empty() || group.discovery.back().survival > 0;
  if (group.receivers > 0 && waiting &&
      (steps.empty() || steps.back().x < group.least_span)) {
    steps.push_back({group.least_span, steps.empty() ? 0 : steps.back().y, 0});
  }
  return steps;
}

// Returns the steps of a group's distribution from its documents, with each
// `per_document` weighing alike: a receiver weighs 1 / its document's
// receivers (for `censored`, Kaplan-Meier over all of them) or 1 / those
// that met the sender (over these alone; a document where none met adds
// nothing); otherwise each receiver 1.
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
      if (r.receivers == 0) continue;
      const double w =
          per_document ? 1.0 / static_cast<double>(r.receivers) : 1.0;
      for (double v : values) {
        if (v <= r.span) weighted.push_back({v, true, w});
      }
      if (r.undiscovered > 0) {
        weighted.push_back({r.span, false, w * r.undiscovered});
      }
    } else {
      for (double v : values) {
        weighted.push_back({v, true, per_document ? 1.0 / values.size() : 1});
      }
    }
  }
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

// Returns `groups` with those of one label (by duty cycle, several) as one,
// in the order they first come, and their labels in *labels. A group made
// of several has its members, counts and pooled values joined, and no
// discovery steps.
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
      std::sort((into.*pooled).begin(), (into.*pooled).end());
    }
    into.discovered += group.discovered;
    into.discovery.clear();  // document_steps draws it from the members
  }
  return merged;
}

// Fills *params with the parameters whose values split --cdf's lines:
// --by's, or by default every one but the seed that varies. Returns false
// and fills *err for a figure that has no distribution or a wrong --by.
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
  for (size_t p = 1; p < kParameterCount; ++p) {
    if (grid.values[p].size() > 1) params->push_back(p);
  }
  return true;
}

// Returns the steps of the distribution of sorted `values`: a step for each
// value, equal values one.
std::vector<PlotPoint> cdf_steps(const std::vector<double>& values) {
  std::vector<PlotPoint> steps;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i + 1 < values.size() && values[i + 1] == values[i]) continue;
    steps.push_back({values[i], static_cast<double>(i + 1) / values.size(), 0});
  }
  return steps;
}

// Returns what each line of a CDF pools: "seeds", and every parameter that
// varies outside `params`.
std::string pooled_names(const SweepGrid& grid,
                         const std::vector<size_t>& params) {
  std::string pooled = "seeds";
  for (size_t p = 1; p < kParameterCount; ++p) {
    if (grid.values[p].size() > 1 &&
        std::find(params.begin(), params.end(), p) == params.end()) {
      pooled += ", " + short_label(kParameters[p].name);
    }
  }
  return pooled;
}

// Fills *series and *settings with --cdf's picture: a line for each group
// of its parameters. Returns false and fills *err as cdf_parameters does.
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
  for (size_t g = 0; g < groups.size(); ++g) {
    const StudyGroup& group = groups[g];
    PlotSeries line;
    line.key = labels[g];
    line.label = group_label(grid, params, group, by_duty_cycle(command),
                             Naming::kLegend);
    if (line.label.empty()) line.label = short_label(reading.figure);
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
  settings->y_to_one = reading.censored;
  settings->title =
      std::string(reading.title) + ", pooled over " +
      pooled_names(grid, params) +
      (command.weigh_documents ? ", each document weighing alike" : "");
  settings->x_label = axis_label(reading.figure);
  settings->y_label = reading.y_label;
  return true;
}

// Fills *params with --x's parameter (wakeupevery and wakeupfor for
// duty_cycle), then --by's from *lines_from on. Returns false and fills
// *err when --x is not a number, --by adds nothing to it, or another
// parameter but the seed varies.
bool line_parameters(const StudyRequest& command, const SweepGrid& grid,
                     std::vector<size_t>* params, size_t* lines_from,
                     std::string* err) {
  if (command.x == "duty_cycle") {
    *params = {kWakeupEvery, kWakeupFor};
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
  if (params->size() == *lines_from && !command.by.empty()) {
    *err = "--by names only the parameters of --x";
    return false;
  }
  return nothing_else_varies(grid, *params, err);
}

// Returns a line for each value of the parameters from `lines_from` on, in
// the order they first come, of figure `figure`'s mean and interval at each
// group's --x value, in increasing x; a group without the figure adds none.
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
    key.values.assign(group.values.begin() + lines_from, group.values.end());
    const std::string label =
        group_label(grid, by_params, key, by_duty_cycle(command));
    auto found = std::find(by_values.begin(), by_values.end(), label);
    if (found == by_values.end()) {
      by_values.push_back(label);
      PlotSeries line;
      line.key = label;
      line.label = group_label(grid, by_params, key, by_duty_cycle(command),
                               Naming::kLegend);
      if (line.label.empty()) line.label = short_label(command.y);
      series.push_back(std::move(line));
      found = by_values.end() - 1;
    }
    const AxisValue f = axis_value(group, figure);
    if (!f.present) continue;
    const double xv = duty_cycle
                          ? 100 * group.duty_cycle
                          : grid.values[params[0]][group.values[0]].number;
    series[static_cast<size_t>(found - by_values.begin())].points.push_back(
        {xv, f.value, f.ci95});
  }
  for (PlotSeries& line : series) {
    std::sort(line.points.begin(), line.points.end(),
              [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
  }
  return series;
}

// Returns the points of --y's figure against --x's, a group each (those
// without either figure add none), a line for each value of the parameters
// from `lines_from` on, in increasing x; each point labelled by the other
// parameters' values.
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
      line.label =
          group_label(grid, by_params, key, duty_cycle, Naming::kLegend);
      series.push_back(std::move(line));
      found = by_values.end() - 1;
    }
    const AxisValue xv = axis_value(group, x), yv = axis_value(group, y);
    if (!xv.present || !yv.present) continue;
    series[static_cast<size_t>(found - by_values.begin())].points.push_back(
        {xv.value, yv.value, yv.ci95, xv.ci95,
         group_label(grid, point_params, point, true, Naming::kPoint)});
  }
  for (PlotSeries& line : series) {
    if (line.label.empty()) line.label = "settings";
    std::sort(line.points.begin(), line.points.end(),
              [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
  }
  return series;
}

// Returns the title of --y against --x: "First meeting, mean against duty
// cycle, by nodes".
std::string title_of(const StudyRequest& command) {
  std::string title =
      short_label(command.y) + " against " + short_label(command.x);
  if (!command.by.empty()) {
    std::string by;
    size_t at = 0;
    while (at <= command.by.size()) {
      const size_t comma =
          std::min(command.by.find(',', at), command.by.size());
      by += (by.empty() ? "" : " and ") +
            short_label(command.by.substr(at, comma - at));
      at = comma + 1;
    }
    title += ", by " + by;
  }
  title[0] =
      static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  return title;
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
  std::vector<size_t> params;
  for (size_t p = 1; p < kParameterCount; ++p) {
    if (grid.values[p].size() > 1 &&
        std::find(by.begin(), by.end(), p) == by.end()) {
      params.push_back(p);
    }
  }
  const size_t lines_from = params.size();
  params.insert(params.end(), by.begin(), by.end());
  *series = scatter_lines(
      grid, group_results(grid, results, params, study_jobs(command)), params,
      lines_from, static_cast<size_t>(axis_figure_index(command.x)), y,
      by_duty_cycle(command));
  settings->title = title_of(command) +
                    ": a point per setting, means and 95% intervals over seeds";
  settings->x_label = axis_label(command.x);
  settings->y_label = axis_label(command.y);
  return true;
}

// Fills *series and *settings with --y's picture against --x, a line for
// each value of --by. Returns false and fills *err for a name that is not a
// figure, or as line_parameters does.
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
  if (axis_figure_index(command.x) >= 0) {
    return scatter_plot(command, grid, results, static_cast<size_t>(figure),
                        series, settings, err);
  }
  std::vector<size_t> params;
  size_t lines_from = 0;
  if (!line_parameters(command, grid, &params, &lines_from, err)) return false;
  *series = figure_lines(
      command, grid, group_results(grid, results, params, study_jobs(command)),
      params, lines_from, static_cast<size_t>(figure));
  settings->title = title_of(command) + ": mean and 95% interval over seeds";
  settings->x_label = axis_label(command.x);
  settings->y_label = axis_label(command.y);
  return true;
}

// Renames the lines that --legend names ("KEY:NAME,..."). Returns false
// and fills *err for an item without both, or a KEY that is no line's.
bool apply_legend(const std::string& legend, std::vector<PlotSeries>* series,
                  std::string* err) {
  size_t at = 0;
  while (!legend.empty() && at <= legend.size()) {
    const size_t comma = std::min(legend.find(',', at), legend.size());
    const std::string item = legend.substr(at, comma - at);
    at = comma + 1;
    const size_t colon = item.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == item.size()) {
      *err =
          "--legend takes KEY:NAME items joined by commas: " + quote_text(item);
      return false;
    }
    const std::string key = item.substr(0, colon);
    bool found = false;
    std::string keys;
    for (PlotSeries& line : *series) {
      if (line.reference) continue;
      keys += (keys.empty() ? "" : ", ") + line.key;
      if (line.key != key) continue;
      line.label = item.substr(colon + 1);
      found = true;
    }
    if (!found) {
      *err = "--legend: no line is " + quote_text(key) +
             " (the lines: " + (keys.empty() ? "one, without a key" : keys) +
             ")";
      return false;
    }
  }
  return true;
}

// Adds the curves of --reference's file. Returns false and fills *err when
// it cannot be read or is not such a file.
bool add_reference(const std::string& path, std::vector<PlotSeries>* series,
                   std::string* err) {
  std::string text;
  std::vector<PlotSeries> curves;
  const size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
    name.resize(name.size() - 4);
  }
  if (!read_file_text(path, 64 << 20, &text, err) ||
      !read_reference_curves(path, text, name, &curves, err)) {
    *err = "--reference: " + *err;
    return false;
  }
  series->insert(series->end(), curves.begin(), curves.end());
  return true;
}

// Sets what --title, --x-label, --y-label, --size and --font-size ask for.
void apply_look(const PlotLook& look, PlotSettings* settings) {
  if (look.title_given) settings->title = look.title;
  if (look.x_label_given) settings->x_label = look.x_label;
  if (look.y_label_given) settings->y_label = look.y_label;
  settings->width = look.width;
  settings->height = look.height;
  settings->font_size = look.font_size;
  settings->resolution = look.picture == "png" ? look.dpi / 72.0 : 1;
}

}  // namespace

std::string plot_figures_help() {
  std::string help = "\n";
  for (const std::string& line :
       wrap_text("FIGURE (--y, or --x against it) is one of " + figure_names() +
                     "; PARAM a parameter or duty_cycle. "
                     "--cdf takes " +
                     cdf_names() +
                     ". --legend's KEY is a line's values as param=value "
                     "joined by blanks (wakeupfor=2, duty_cycle=0.1 "
                     "n_nodes=20); --reference's rows are x,y or x,y,name.",
                 79)) {
    help += line + "\n";
  }
  return help;
}

std::vector<std::string> tasks_without_figures(
    const SweepGrid& grid, const std::vector<TaskResult>& results) {
  std::vector<std::string> lines;
  for (const TaskResult& result : results) {
    if (result.status == "ok") continue;
    lines.push_back(describe_task(grid, *result.task) + ": " + result.status +
                    (result.message.empty() ? "" : ": " + result.message));
  }
  return lines;
}

namespace {

// Fills *table with one folder's summary table that `command` asks for.
// Returns false and fills *err as make_summary() does.
bool summary_table(const StudyRequest& command, const StudyFolder& folder,
                   StudyTable* table, std::string* err) {
  if (!command.grouped && command.has_by_time) {
    *err = "--by-time needs --group-by";
    return false;
  }
  if (!command.grouped) {
    *table = task_table(folder.grid, folder.results);
    return true;
  }
  std::vector<size_t> params;
  if (!parse_group_by(command.group_by, &params, err)) return false;
  std::optional<double> by_time;
  if (command.has_by_time) by_time = command.by_time;
  *table = group_table(
      folder.grid,
      group_results(folder.grid, folder.results, params, study_jobs(command)),
      params, by_time);
  return true;
}

// Returns the folders' tables, `parts` (all of the same columns), as one:
// with more than one, after a column "study" of the folder's name. Fills
// *row_source with each row's folder.
StudyTable joined_table(const StudyProvenance& provenance,
                        std::vector<StudyTable> parts,
                        std::vector<size_t>* row_source) {
  StudyTable table;
  const bool several = parts.size() > 1;
  if (several) table.names.push_back("study");
  if (!parts.empty()) {
    table.names.insert(table.names.end(), parts[0].names.begin(),
                       parts[0].names.end());
  }
  for (size_t f = 0; f < parts.size(); ++f) {
    for (std::vector<StudyCell>& part_row : parts[f].rows) {
      std::vector<StudyCell> row;
      row.reserve(part_row.size() + (several ? 1 : 0));
      if (several) {
        row.push_back({StudyCell::kText, provenance.sources[f].name, 0});
      }
      row.insert(row.end(), std::make_move_iterator(part_row.begin()),
                 std::make_move_iterator(part_row.end()));
      std::vector<StudyCell>().swap(part_row);  // its memory back at once
      table.rows.push_back(std::move(row));
      row_source->push_back(f);
    }
  }
  return table;
}

// Fills *text with the folders' tables, `parts`, as one: see make_summary().
bool write_tables(const StudyRequest& command,
                  const StudyProvenance& provenance,
                  std::vector<StudyTable> parts, std::string* text,
                  std::vector<std::string>* notes, std::string* err) {
  std::vector<size_t> row_source;
  StudyTable table = joined_table(provenance, std::move(parts), &row_source);
  const bool json = command.format == ReportFormat::kJson;
  if (!json) add_provenance_columns(provenance, row_source, &table);
  if (!command.columns.empty() &&
      !select_columns(command.columns, &table, err)) {
    return false;
  }
  const size_t earlier = notes->size();
  *text = render_study_table(table, command.format, notes, command.digits);
  if (json) {
    *text = json_with_provenance(provenance, *text);
    // The rows' pointers, within "rows".
    for (size_t n = earlier; n < notes->size(); ++n) {
      (*notes)[n] = "/rows" + (*notes)[n];
    }
  }
  return true;
}

}  // namespace

namespace {

// About the rows made into text at a time: the tasks that make this many,
// or one task of more.
constexpr size_t kChunkRows = 4096;

// The rows of one folder's results [at, end) as a table.
using PartMaker =
    std::function<StudyTable(const StudyFolder&, size_t at, size_t end)>;

// Returns the end of the chunk of `results` that begins at `at`, each
// making `rows_of` rows (and at least one).
size_t chunk_end(const std::vector<TaskResult>& results, size_t at,
                 size_t (*rows_of)(const TaskResult&)) {
  size_t rows = 0;
  while (at < results.size() && (rows == 0 || rows < kChunkRows)) {
    rows += rows_of(results[at]) + 1;
    ++at;
  }
  return at;
}

// Fills *text with the rows that `make` makes of `folders`, as CSV,
// Markdown or LaTeX, a chunk at a time, so that no more than a chunk's rows
// are ever held as cells: the table of write_tables(), under the head of
// the first chunk.
bool write_chunks(const StudyRequest& command,
                  const std::vector<StudyFolder>& folders,
                  const StudyProvenance& provenance, const PartMaker& make,
                  size_t (*rows_of)(const TaskResult&), std::string* text,
                  std::string* err) {
  std::string foot;
  bool first = true;
  for (size_t f = 0; f < folders.size(); ++f) {
    const std::vector<TaskResult>& results = folders[f].results;
    for (size_t at = 0, end = 0; at < results.size(); at = end) {
      end = chunk_end(results, at, rows_of);
      StudyTable rows = make(folders[f], at, end);
      std::vector<StudyTable> parts(folders.size());
      for (StudyTable& part : parts) part.names = rows.names;
      parts[f] = std::move(rows);
      std::vector<size_t> row_source;
      StudyTable table =
          joined_table(provenance, std::move(parts), &row_source);
      add_provenance_columns(provenance, row_source, &table);
      if (!command.columns.empty() &&
          !select_columns(command.columns, &table, err)) {
        return false;
      }
      TableText chunk =
          render_table_parts(table, command.format, command.digits);
      if (first) *text = chunk.head;
      if (first) foot = chunk.foot;
      first = false;
      *text += chunk.rows;
    }
  }
  *text += foot;
  return true;
}

}  // namespace

bool make_summary(const StudyRequest& command,
                  const std::vector<StudyFolder>& folders,
                  const StudyProvenance& provenance, std::string* text,
                  std::vector<std::string>* notes, std::string* err) {
  // A row per task in CSV is written a chunk at a time. (Markdown and
  // LaTeX align a column by all its cells, the aligned table sizes it so.)
  if (!command.grouped && !command.has_by_time &&
      command.format == ReportFormat::kCsv) {
    const PartMaker make = [](const StudyFolder& folder, size_t at,
                              size_t end) {
      return task_table(folder.grid, &folder.results[at],
                        &folder.results[0] + end);
    };
    return write_chunks(
        command, folders, provenance, make,
        [](const TaskResult&) { return size_t{0}; }, text, err);
  }
  std::vector<StudyTable> parts(folders.size());
  for (size_t f = 0; f < folders.size(); ++f) {
    if (!summary_table(command, folders[f], &parts[f], err)) return false;
  }
  return write_tables(command, provenance, std::move(parts), text, notes, err);
}

bool make_receivers(const StudyRequest& command,
                    const std::vector<StudyFolder>& folders,
                    const StudyProvenance& provenance, std::string* text,
                    std::vector<std::string>* notes, std::string* err) {
  std::vector<size_t> params;  // those that vary in any folder
  for (size_t p = 1; p < kParameterCount; ++p) {
    for (const StudyFolder& folder : folders) {
      if (folder.grid.values[p].size() > 1) {
        params.push_back(p);
        break;
      }
    }
  }
  // The aligned table needs every row for its widths, JSON its notes'
  // pointers; the others are written a chunk at a time.
  if (command.format != ReportFormat::kTable &&
      command.format != ReportFormat::kJson) {
    const PartMaker make = [&params](const StudyFolder& folder, size_t at,
                                     size_t end) {
      return receiver_table(folder.grid, &folder.results[at],
                            &folder.results[0] + end, params);
    };
    return write_chunks(
        command, folders, provenance, make,
        [](const TaskResult& r) { return r.receiver_rows.size(); }, text, err);
  }
  std::vector<StudyTable> parts;
  for (const StudyFolder& folder : folders) {
    parts.push_back(receiver_table(folder.grid, folder.results, params));
  }
  return write_tables(command, provenance, std::move(parts), text, notes, err);
}

bool make_plot(const StudyRequest& command,
               const std::vector<StudyFolder>& folders,
               const StudyProvenance& provenance, std::string* svg,
               std::string* err) {
  PlotSettings settings;
  std::vector<PlotSeries> series;
  for (const StudyFolder& folder : folders) {
    PlotSettings own;
    own.log_x = command.log_x;
    own.log_y = command.log_y;
    std::vector<PlotSeries> lines;
    const bool made =
        command.cdf.empty()
            ? figure_plot(command, folder.grid, folder.results, &lines, &own,
                          err)
            : cdf_plot(command, folder.grid, folder.results, &lines, &own, err);
    if (!made) {
      if (folders.size() > 1) *err = folder.name + ": " + *err;
      return false;
    }
    for (PlotSeries& line : lines) {
      if (folders.size() > 1) line.label = folder.name + ": " + line.label;
      series.push_back(std::move(line));
    }
    if (&folder == &folders[0]) settings = own;
  }
  if (!apply_legend(command.look.legend, &series, err)) return false;
  if (!command.look.reference.empty() &&
      !add_reference(command.look.reference, &series, err)) {
    return false;
  }
  apply_look(command.look, &settings);
  settings.caption = provenance_caption(provenance);
  *svg = plot_svg(series, settings, err);
  if (svg->empty()) return false;
  *svg = svg_with_provenance(provenance, std::move(*svg));
  return true;
}
