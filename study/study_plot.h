// The study's pictures as SVG: each group's mean with its 95% interval
// against a parameter, one line per value of another; and the distribution
// (CDF) of a per-receiver figure pooled per group.
#ifndef SCENARIOS_STUDY_STUDY_PLOT_H_
#define SCENARIOS_STUDY_STUDY_PLOT_H_

#include <string>
#include <vector>

// One point of a line: x, the mean y and the half-width of its interval;
// the half-width of x's, and a label drawn beside it (both for a figure
// against a figure). An interval not symmetric about its value has its
// ends instead (`has_ends`: y's from low to high; x's likewise).
struct PlotPoint {
  double x = 0;
  double y = 0;
  double ci95 = 0;
  double x_ci95 = 0;
  std::string label = "";
  bool has_ends = false;
  double low = 0, high = 0;
  bool x_has_ends = false;
  double x_low = 0, x_high = 0;
  double horizon = 0;  // a restricted mean's τ, the span it runs to; 0: none
};

// One line of a picture and its legend's label.
struct PlotSeries {
  std::string label;
  std::vector<PlotPoint> points;  // for a CDF: x the values, y the share
  bool reference = false;  // a curve given beside the study's: a plain line
  std::string key = "";    // what --legend calls it ("wakeupfor=2")
  std::string full_label = "";  // the label without the legend's heading
  std::string model_of = "";    // a model's curve: the key of its line
};

struct PlotSettings {
  std::string title;
  std::string x_label;
  std::string y_label;
  bool log_x = false;
  bool log_y = false;
  bool error_bars = true;    // false: a CDF's steps
  bool y_to_one = false;     // the y axis spans [0, 1] at least (a share)
  double width = 504;        // pixels of 1/72 inch (a page's 7 inches)
  double height = 0;         // 0: 0.62 of the width; grows to hold the text
  double font_size = 9;      // pixels (points at 72 to the inch)
  double resolution = 1;     // device pixels to a picture's pixel (PNG's dpi
                             // over 72): how finely a CDF's steps are kept
  std::string caption;       // small lines at the foot (where it came from)
  std::string legend_title;  // above the legend's entries ("nodes"), or ""
};

// Returns the picture of `series`: axes a few percent beyond the data at
// round ticks, each line in its own style (line_style()), a CDF's steps kept
// to what half a device pixel shows, a legend beside the plot or below it
// (on a picture narrower than 400 pixels), every text within the picture
// (a label wrapped, a tick's cut with "..." where it would not fit).
// Returns "" and fills *err when there is nothing to draw, or a
// logarithmic axis has a value at or below 0.
std::string plot_svg(const std::vector<PlotSeries>& series,
                     const PlotSettings& settings, std::string* err);

// Returns round tick values within [low, high], in increasing order: 1, 2
// or 5 times a power of ten apart, about `count` of them (at most 2 * count
// + 2, count taken within 1 to 50), or the ends themselves where the range
// is below such a step or the spacing of the doubles; on a logarithmic axis
// the powers of ten (every so many when there are more than 2 * count; 2
// and 5 times them when there are few), which may be none. Returns none
// for ends that are not finite or in order, or a logarithmic axis's low
// end at or below 0.
std::vector<double> axis_ticks(double low, double high, bool log, int count);

#endif  // SCENARIOS_STUDY_STUDY_PLOT_H_
