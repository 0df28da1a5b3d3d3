#include "study/study_plot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/display_width.h"
#include "common/text_escape.h"
#include "common/text_wrap.h"

namespace {

// The plot's area is 480 x 354 pixels; the legend beside it as wide as its
// longest label needs, within bounds.
constexpr double kLeft = 80, kBottom = 62, kPlotWidth = 480, kPlotHeight = 354;
constexpr double kTitleLine = 18, kLegendLine = 16;
constexpr double kCharWidth = 7.2;  // of 12-pixel sans-serif, at most
const char* const kColors[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                               "#ff7f0e", "#8c564b", "#e377c2", "#17becf",
                               "#7f7f7f", "#bcbd22"};

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string coordinate(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// `text` cut to `columns` characters of UTF-8, "..." marking the cut.
std::string fit(const std::string& text, double width) {
  const size_t columns = static_cast<size_t>(std::max(4.0, width / kCharWidth));
  size_t count = 0, at = 0;
  while (at < text.size() && count < columns) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    at += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  if (at >= text.size()) return text;
  at = 0;
  count = 0;
  while (at < text.size() && count + 3 < columns) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    at += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  return text.substr(0, at) + "...";
}

// `text` in lines of at most `width` pixels: nothing is cut.
std::vector<std::string> wrap(const std::string& text, double width) {
  return wrap_text(text,
                   static_cast<size_t>(std::max(4.0, width / kCharWidth)));
}

// Lines of text, one <tspan> each, from (x, y) down.
std::string text_lines(const std::vector<std::string>& lines, double x,
                       double y, double step, const char* attributes) {
  std::string svg = "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) +
                    "\"" + attributes + ">";
  for (size_t i = 0; i < lines.size(); ++i) {
    svg += "<tspan x=\"" + coordinate(x) + "\" dy=\"" +
           coordinate(i == 0 ? 0 : step) + "\">" + xml_text(lines[i]) +
           "</tspan>";
  }
  return svg + "</text>\n";
}

struct Axis {
  double low, high;
  bool log;
  double from, to;  // pixels
  // The pixel of `v`, without overflow for any finite axis.
  double place(double v) const {
    const double a = log ? std::log10(low) : low;
    const double b = log ? std::log10(high) : high;
    const double x = log ? std::log10(v) : v;
    const double share = b == a ? 0.5
                         : std::isfinite(b - a)
                             ? (x - a) / (b - a)
                             : (x / 2 - a / 2) / (b / 2 - a / 2);
    return from + share * (to - from);
  }
};

// The step of round ticks about `count` apart over [low, high]: 1, 2 or 5
// times a power of ten; 0 when the range is below the least double's
// spacing for `count` ticks or the step would be beyond the largest.
double tick_step(double low, double high, int count) {
  const double range = high - low;
  const double raw =
      std::isfinite(range) ? range / count : (high / 2 - low / 2) / count * 2;
  if (!(raw > 0) || !std::isfinite(raw)) return 0;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  if (!(power > 0)) power = raw;  // below the least power of ten
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    const double step = m * power;
    if (step >= raw) return std::isfinite(step) ? step : 0;
  }
  return 0;
}

// Powers of ten within [low, high], every `stride`-th when they are many
// (at most 2 * count + 1 of them), and 2 and 5 times them when there are
// few. REQUIRES: 0 < low <= high, both finite.
std::vector<double> log_ticks(double low, double high, int count) {
  std::vector<double> ticks;
  const int first = static_cast<int>(std::floor(std::log10(low) + 1e-9));
  const int last = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
  const int decades = last - first;
  const bool few = decades < 3;
  const int stride =
      decades > 2 * count ? (decades + 2 * count - 1) / (2 * count) : 1;
  for (int e = first; e <= last; ++e) {
    if (((e % stride) + stride) % stride != 0) continue;
    for (double m : {1.0, 2.0, 5.0}) {
      if (m != 1.0 && !few) continue;
      const double v = m * std::pow(10.0, e);
      if (!(v > 0) || !std::isfinite(v)) continue;
      if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) {
        ticks.push_back(std::min(std::max(v, low), high));
      }
    }
  }
  return ticks;
}

}  // namespace

std::vector<double> axis_ticks(double low, double high, bool log, int count) {
  count = std::min(std::max(count, 1), 50);
  if (!(std::isfinite(low) && std::isfinite(high) && low <= high)) return {};
  if (log) return low > 0 ? log_ticks(low, high, count) : std::vector<double>();
  if (low == high) return {low};
  const double step = tick_step(low, high, count);
  if (step == 0) return {low, high};
  // Ticks by index, so that a step below the spacing of the doubles cannot
  // stall; ticks that round to one are one.
  std::vector<double> ticks;
  const double first = std::ceil(low / step - 1e-9);
  for (int k = 0; k <= 2 * count + 1; ++k) {
    double v = (first + k) * step;
    if (!(v <= high + step * 1e-9)) break;
    if (std::fabs(v) < step * 1e-9) v = 0;
    v = std::min(std::max(v, low), high);
    if (ticks.empty() || v > ticks.back()) ticks.push_back(v);
  }
  if (ticks.size() < 2) return {low, high};
  return ticks;
}

std::vector<std::string> tick_labels(const std::vector<double>& ticks) {
  for (int digits = 6;; ++digits) {
    std::vector<std::string> labels;
    for (double t : ticks) {
      char text[40];
      std::snprintf(text, sizeof text, "%.*g", digits, t);
      labels.push_back(text);
    }
    const bool distinct =
        std::adjacent_find(labels.begin(), labels.end()) == labels.end();
    if (distinct || digits == 17) return labels;
  }
}

namespace {

// The picture's geometry: the legend as wide as its longest label needs
// (within bounds), the title's lines above the plot and the legend's beside
// it, the picture grown to hold them.
struct Frame {
  double right, width, top, height;
  std::vector<std::string> title;
  std::vector<std::vector<std::string>> labels;  // each series' legend
};

Frame frame_of(const std::vector<PlotSeries>& series,
               const PlotSettings& settings) {
  Frame f;
  size_t longest = 0;
  for (const PlotSeries& s : series) {
    longest = std::max(longest, display_width(s.label));
  }
  f.right = std::min(360.0, std::max(120.0, 56 + kCharWidth * longest));
  f.width = kLeft + kPlotWidth + f.right;
  f.title = wrap(settings.title, (f.width - 20) * 12 / 14);
  f.top = 20 + kTitleLine * static_cast<double>(f.title.size());
  double legend_height = 0;
  for (const PlotSeries& s : series) {
    f.labels.push_back(wrap(s.label, f.right - 44));
    legend_height +=
        kLegendLine * static_cast<double>(f.labels.back().size()) + 4;
  }
  f.height = f.top + std::max(kPlotHeight, legend_height + 10) + kBottom;
  return f;
}

// The range of the points' x and y (y with the intervals, within the
// doubles). Returns false and fills *err when a logarithmic axis cannot
// show a value or there is none.
bool data_range(const std::vector<PlotSeries>& series,
                const PlotSettings& settings, double* x_low, double* x_high,
                double* y_low, double* y_high, std::string* err) {
  *x_low = *y_low = HUGE_VAL;
  *x_high = *y_high = -HUGE_VAL;
  for (const PlotSeries& s : series) {
    for (const PlotPoint& p : s.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      if ((settings.log_x && p.x <= 0) || (settings.log_y && p.y <= 0)) {
        *err = std::string("a logarithmic axis cannot show ") +
               number(settings.log_x && p.x <= 0 ? p.x : p.y);
        return false;
      }
      const double x_ci =
          settings.error_bars && std::isfinite(p.x_ci95) ? p.x_ci95 : 0;
      *x_low = std::min(*x_low,
                        settings.log_x ? p.x : std::max(p.x - x_ci, -DBL_MAX));
      *x_high = std::max(*x_high, std::min(p.x + x_ci, DBL_MAX));
      const double ci =
          settings.error_bars && std::isfinite(p.ci95) ? p.ci95 : 0;
      *y_low =
          std::min(*y_low, settings.log_y ? p.y : std::max(p.y - ci, -DBL_MAX));
      *y_high = std::max(*y_high, std::min(p.y + ci, DBL_MAX));
    }
  }
  if (*x_low > *x_high) {
    *err = "nothing to draw: no group has the figure";
    return false;
  }
  return true;
}

// Widens [*low, *high] to round ends, with some room where all values are
// one (and 0 within, `from_zero`); the ends stay finite and about every
// value, at any magnitude.
void round_ends(double* low, double* high, bool log, bool from_zero) {
  if (log) {
    if (*low == *high) {
      *low = *low / 2 > 0 ? *low / 2 : *low;
      *high = std::isfinite(*high * 2) ? *high * 2 : *high;
    }
    const double lo = std::pow(10.0, std::floor(std::log10(*low) + 1e-9));
    const double hi = std::pow(10.0, std::ceil(std::log10(*high) - 1e-9));
    if (lo > 0) *low = lo;  // not below the least double
    if (std::isfinite(hi)) *high = hi;
    return;
  }
  if (from_zero && *low > 0) *low = 0;
  if (*low == *high) {
    const double room =
        *low == 0 ? 1
                  : std::max(std::fabs(*low) / 2,
                             std::numeric_limits<double>::denorm_min());
    *low = std::max(*low - room, -DBL_MAX);
    *high = std::min(*high + room, DBL_MAX);
  }
  const double step = tick_step(*low, *high, 5);
  if (step == 0) return;
  const double lo = std::floor(*low / step + 1e-9) * step;
  const double hi = std::ceil(*high / step - 1e-9) * step;
  if (std::isfinite(lo)) *low = std::min(*low, lo);
  if (std::isfinite(hi)) *high = std::max(*high, hi);
}

// The grid lines, the ticks' labels, the frame and the axes' names.
void append_axes(const Frame& f, const Axis& x, const Axis& y,
                 const PlotSettings& settings, std::string* svg) {
  const std::vector<double> x_ticks = axis_ticks(x.low, x.high, x.log, 6);
  const std::vector<std::string> x_labels = tick_labels(x_ticks);
  for (size_t i = 0; i < x_ticks.size(); ++i) {
    const std::string px = coordinate(x.place(x_ticks[i]));
    *svg += "<line x1=\"" + px + "\" y1=\"" + coordinate(f.top) + "\" x2=\"" +
            px + "\" y2=\"" + coordinate(f.top + kPlotHeight) +
            "\" stroke=\"#e0e0e0\"/>\n";
    *svg += "<text x=\"" + px + "\" y=\"" +
            coordinate(f.top + kPlotHeight + 16) +
            "\" text-anchor=\"middle\">" + x_labels[i] + "</text>\n";
  }
  const std::vector<double> y_ticks = axis_ticks(y.low, y.high, y.log, 6);
  const std::vector<std::string> y_labels = tick_labels(y_ticks);
  for (size_t i = 0; i < y_ticks.size(); ++i) {
    const std::string py = coordinate(y.place(y_ticks[i]));
    *svg += "<line x1=\"" + coordinate(kLeft) + "\" y1=\"" + py + "\" x2=\"" +
            coordinate(f.width - f.right) + "\" y2=\"" + py +
            "\" stroke=\"#e0e0e0\"/>\n";
    *svg += "<text x=\"" + coordinate(kLeft - 6) + "\" y=\"" +
            coordinate(y.place(y_ticks[i]) + 4) + "\" text-anchor=\"end\">" +
            fit(y_labels[i], kLeft - 10) + "</text>\n";
  }
  *svg += "<rect x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(f.top) +
          "\" width=\"" + coordinate(f.width - kLeft - f.right) +
          "\" height=\"" + coordinate(kPlotHeight) +
          "\" fill=\"none\" stroke=\"black\"/>\n";
  *svg += "<text x=\"" + coordinate((kLeft + f.width - f.right) / 2) +
          "\" y=\"" + coordinate(f.top + kPlotHeight + kBottom - 18) +
          "\" text-anchor=\"middle\">" +
          xml_text(fit(settings.x_label, f.width - kLeft - f.right)) +
          "</text>\n";
  *svg += "<text transform=\"translate(18 " +
          coordinate(f.top + kPlotHeight / 2) +
          ") rotate(-90)\" text-anchor=\"middle\">" +
          xml_text(fit(settings.y_label, kPlotHeight)) + "</text>\n";
}

// A point's interval across, within the axis, and its label beside it.
void append_point_extras(const Axis& x, const PlotPoint& p, double px,
                         double py, const char* color, std::string* svg) {
  if (p.x_ci95 > 0 && std::isfinite(p.x_ci95)) {
    const double lo = x.place(std::max(p.x - p.x_ci95, x.low));
    const double hi = x.place(std::min(p.x + p.x_ci95, x.high));
    *svg += "<path d=\"M" + coordinate(lo) + " " + coordinate(py) + " L" +
            coordinate(hi) + " " + coordinate(py) + " M" + coordinate(lo) +
            " " + coordinate(py - 4) + " L" + coordinate(lo) + " " +
            coordinate(py + 4) + " M" + coordinate(hi) + " " +
            coordinate(py - 4) + " L" + coordinate(hi) + " " +
            coordinate(py + 4) + "\" stroke=\"" + color +
            "\" fill=\"none\"/>\n";
  }
  if (!p.label.empty()) {
    *svg += "<text x=\"" + coordinate(px + 6) + "\" y=\"" + coordinate(py - 6) +
            "\" font-size=\"10\" fill=\"" + color + "\">" + xml_text(p.label) +
            "</text>\n";
  }
}

// Series i's line, its points' intervals and its legend's entry.
void append_series(const Frame& f, const Axis& x, const Axis& y,
                   const PlotSettings& settings,
                   const std::vector<PlotSeries>& series, size_t i,
                   std::string* svg) {
  const char* color = kColors[i % (sizeof kColors / sizeof kColors[0])];
  std::string path;
  double previous_y = 0;
  bool first = true;
  for (const PlotPoint& p : series[i].points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const double px = x.place(p.x), py = y.place(p.y);
    if (!settings.error_bars && !first) {
      path += " L" + coordinate(px) + " " + coordinate(previous_y);
    }
    path += (first ? "M" : " L") + coordinate(px) + " " + coordinate(py);
    previous_y = py;
    first = false;
    if (settings.error_bars && p.ci95 > 0 && std::isfinite(p.ci95)) {
      // Within the axis, which holds every finite end.
      const double lo = y.place(std::max(p.y - p.ci95, y.low));
      const double hi = y.place(std::min(p.y + p.ci95, y.high));
      *svg += "<path d=\"M" + coordinate(px) + " " + coordinate(lo) + " L" +
              coordinate(px) + " " + coordinate(hi) + " M" +
              coordinate(px - 4) + " " + coordinate(lo) + " L" +
              coordinate(px + 4) + " " + coordinate(lo) + " M" +
              coordinate(px - 4) + " " + coordinate(hi) + " L" +
              coordinate(px + 4) + " " + coordinate(hi) + "\" stroke=\"" +
              color + "\" fill=\"none\"/>\n";
    }
    if (settings.error_bars) append_point_extras(x, p, px, py, color, svg);
    if (settings.error_bars) {
      *svg += "<circle cx=\"" + coordinate(px) + "\" cy=\"" + coordinate(py) +
              "\" r=\"3\" fill=\"" + color + "\"/>\n";
    }
  }
  if (!path.empty()) {
    *svg += "<path d=\"" + path + "\" stroke=\"" + color +
            "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
  }
  double ly = f.top + 10;
  for (size_t j = 0; j < i; ++j) {
    ly += kLegendLine * static_cast<double>(f.labels[j].size()) + 4;
  }
  *svg += "<line x1=\"" + coordinate(f.width - f.right + 12) + "\" y1=\"" +
          coordinate(ly) + "\" x2=\"" + coordinate(f.width - f.right + 32) +
          "\" y2=\"" + coordinate(ly) + "\" stroke=\"" + color +
          "\" stroke-width=\"2\"/>\n";
  *svg +=
      text_lines(f.labels[i], f.width - f.right + 38, ly + 4, kLegendLine, "");
}

}  // namespace

std::string plot_svg(const std::vector<PlotSeries>& series,
                     const PlotSettings& settings, std::string* err) {
  const Frame f = frame_of(series, settings);
  double x_low, x_high, y_low, y_high;
  if (!data_range(series, settings, &x_low, &x_high, &y_low, &y_high, err)) {
    return "";
  }
  if (settings.y_to_one && !settings.log_y) {
    y_low = std::min(y_low, 0.0);
    y_high = std::max(y_high, 1.0);
  }
  round_ends(&x_low, &x_high, settings.log_x, false);
  round_ends(&y_low, &y_high, settings.log_y, !settings.log_y);
  const Axis x{x_low, x_high, settings.log_x, kLeft, f.width - f.right};
  const Axis y{y_low, y_high, settings.log_y, f.top + kPlotHeight, f.top};
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(f.width) + "\" height=\"" + number(f.height) +
      "\" viewBox=\"0 0 " + number(f.width) + " " + number(f.height) +
      "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += text_lines(f.title, f.width / 2, 24, kTitleLine,
                    " text-anchor=\"middle\" font-size=\"14\"");
  append_axes(f, x, y, settings, &svg);
  for (size_t i = 0; i < series.size(); ++i) {
    append_series(f, x, y, settings, series, i, &svg);
  }
  return svg + "</svg>\n";
}
