#include "study/plot_request.h"

#include <algorithm>
#include <cmath>

#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "common/text_wrap.h"
#include "study/cdf_series.h"
#include "study/line_series.h"
#include "study/model_series.h"
#include "study/plot_labels.h"
#include "study/plot_look.h"

std::string plot_figures_help() {
  std::string help = "\n";
  for (const std::string& line :
       wrap_text("FIGURE (--y, or --x against it) is one of " + figure_names() +
                     "; PARAM a parameter or duty_cycle. "
                     "--cdf takes " +
                     cdf_names() +
                     ". --legend's KEY is a line's values as param=value "
                     "joined by blanks (wakeupfor=2, duty_cycle=0.1 "
                     "n_nodes=20); --reference's rows are x,y or x,y,name "
                     "in the units the axes show (duty_cycle in per cent), "
                     "or --reference model draws the discovery model.",
                 79)) {
    help += line + "\n";
  }
  return help;
}

namespace {

// The least and largest finite x of `series`' points, reference curves or
// the study's lines; false where there is none.
bool x_range(const std::vector<PlotSeries>& series, bool reference, double* low,
             double* high) {
  *low = HUGE_VAL;
  *high = -HUGE_VAL;
  for (const PlotSeries& line : series) {
    if (line.reference != reference) continue;
    for (const PlotPoint& p : line.points) {
      if (!std::isfinite(p.x)) continue;
      *low = std::min(*low, p.x);
      *high = std::max(*high, p.x);
    }
  }
  return *low <= *high;
}

// A line for *notes on each reference curve whose x lie wholly beside the
// study's: most likely in other units than the axis's ("duty cycle (%)").
void note_reference_units(const std::vector<PlotSeries>& series,
                          const std::string& x_label,
                          std::vector<std::string>* notes) {
  double low, high;
  if (!x_range(series, false, &low, &high)) return;
  for (const PlotSeries& curve : series) {
    double a, b;
    if (!curve.reference || !x_range({curve}, true, &a, &b)) continue;
    if (b >= low && a <= high) continue;
    notes->push_back("--reference: curve " + quote_text(curve.label) +
                     " has x from " + shortest_real(a) + " to " +
                     shortest_real(b) + ", the study's from " +
                     shortest_real(low) + " to " + shortest_real(high) +
                     ": its x is in the axis's units, " + x_label);
  }
}

}  // namespace

bool make_plot(const StudyRequest& command,
               const std::vector<StudyFolder>& folders,
               const StudyProvenance& provenance, std::string* svg,
               std::vector<std::string>* notes, std::string* err) {
  PlotSettings settings;
  std::vector<PlotSeries> series;
  for (const StudyFolder& folder : folders) {
    PlotSettings own;
    own.log_x = command.log_x;
    own.log_y = command.log_y;
    std::vector<PlotSeries> lines;
    bool made =
        command.hazard ? hazard_plot(command, folder.grid, folder.results,
                                     &lines, &own, err)
        : command.cdf.empty()
            ? figure_plot(command, folder.grid, folder.results, &lines, &own,
                          err)
            : cdf_plot(command, folder.grid, folder.results, &lines, &own, err);
    if (made && reference_is_model(command) && !command.hazard) {
      made =
          add_model_curves(command, folder.grid, folder.results, &lines, err);
    }
    if (!made) {
      if (folders.size() > 1) *err = folder.name + ": " + *err;
      return false;
    }
    for (PlotSeries& line : lines) {
      if (folders.size() > 1) {
        line.label = folder.name + ": " + line.label;
        line.full_label = folder.name + ": " + line.full_label;
      }
      series.push_back(std::move(line));
    }
    if (&folder == &folders[0]) settings = own;
  }
  // A logarithmic time axis cannot show 0: the curves start at the first
  // positive time, their level there the share reached by 0.
  if (!command.cdf.empty() && command.log_x) {
    const double first = start_at_first_positive(&series);
    if (first > 0 && std::isfinite(first)) {
      settings.caption =
          "The logarithmic time axis starts at the first "
          "positive time, " +
          shortest_real(first) +
          ": each curve's share at 0 is drawn from there.";
    }
  }
  if (!apply_legend(command.look.legend, &series, err)) return false;
  // Names of one's own, which the heading would not fit: every line named
  // whole.
  if (!command.look.legend.empty()) {
    settings.legend_title.clear();
    for (PlotSeries& line : series) {
      if (!line.full_label.empty()) line.label = line.full_label;
    }
  }
  name_model_curves(&series);
  if (!command.look.reference.empty() && !reference_is_model(command) &&
      !add_reference(command.look.reference, &series, err)) {
    return false;
  }
  // Restricted means of different horizons never share an axis unmarked.
  std::vector<std::string*> rmst_labels;
  if (command.cdf.empty() && command.x == "first_meeting_rmst") {
    rmst_labels.push_back(&settings.x_label);
  }
  if (command.cdf.empty() && command.y == "first_meeting_rmst") {
    rmst_labels.push_back(&settings.y_label);
  }
  mark_horizons(&series, rmst_labels);
  note_reference_units(series, settings.x_label, notes);
  apply_look(command.look, &settings);
  // What the picture's own reckoning says (a log axis's start) comes first,
  // then that a figure over the receivers that met alone says so, as its
  // axis does, then the provenance.
  const std::string among = among_met_note(
      command.cdf.empty() ? std::vector<std::string>{command.x, command.y}
                          : std::vector<std::string>{command.cdf});
  settings.caption += (settings.caption.empty() ? "" : " ") + among +
                      provenance_caption(provenance);
  if (!command.look.caption) settings.caption.clear();  // --no-caption
  *svg = plot_svg(series, settings, err);
  if (svg->empty()) return false;
  *svg = svg_with_provenance(provenance, std::move(*svg), command.command_line);
  return true;
}
