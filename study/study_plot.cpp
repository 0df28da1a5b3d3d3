#include "study/study_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
  double place(double v) const {
    const double a = log ? std::log10(low) : low;
    const double b = log ? std::log10(high) : high;
    const double x = log ? std::log10(v) : v;
    return from + (b == a ? 0.5 : (x - a) / (b - a)) * (to - from);
  }
};

}  // namespace

std::vector<double> axis_ticks(double low, double high, bool log, int count) {
  std::vector<double> ticks;
  if (log) {
    const int first = static_cast<int>(std::floor(std::log10(low) + 1e-9));
    const int last = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
    const bool few = last - first < 3;
    for (int e = first; e <= last; ++e) {
      for (double m : {1.0, 2.0, 5.0}) {
        if (m != 1.0 && !few) continue;
        const double v = m * std::pow(10.0, e);
        if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) ticks.push_back(v);
      }
    }
    return ticks;
  }
  const double range = high - low;
  if (!(range > 0)) return {low};
  const double raw = range / std::max(1, count);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if (step >= raw) break;
  }
  for (double v = std::ceil(low / step - 1e-9) * step; v <= high + step * 1e-9;
       v += step) {
    ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  }
  return ticks;
}

std::string plot_svg(const std::vector<PlotSeries>& series,
                     const PlotSettings& settings, std::string* err) {
  size_t longest = 0;
  for (const PlotSeries& s : series) {
    longest = std::max(longest, display_width(s.label));
  }
  const double kRight =
      std::min(360.0, std::max(120.0, 56 + kCharWidth * longest));
  const double kWidth = kLeft + kPlotWidth + kRight;
  // The title's lines above the plot, the legend's beside it: the picture
  // grows to hold them.
  const std::vector<std::string> title =
      wrap(settings.title, (kWidth - 20) * 12 / 14);
  const double kTop = 20 + kTitleLine * static_cast<double>(title.size());
  std::vector<std::vector<std::string>> labels;
  double legend_height = 0;
  for (const PlotSeries& s : series) {
    labels.push_back(wrap(s.label, kRight - 44));
    legend_height +=
        kLegendLine * static_cast<double>(labels.back().size()) + 4;
  }
  const double kHeight =
      kTop + std::max(kPlotHeight, legend_height + 10) + kBottom;
  double x_low = HUGE_VAL, x_high = -HUGE_VAL, y_low = HUGE_VAL,
         y_high = -HUGE_VAL;
  for (const PlotSeries& s : series) {
    for (const PlotPoint& p : s.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      if ((settings.log_x && p.x <= 0) || (settings.log_y && p.y <= 0)) {
        *err = std::string("a logarithmic axis cannot show ") +
               number(settings.log_x && p.x <= 0 ? p.x : p.y);
        return "";
      }
      x_low = std::min(x_low, p.x);
      x_high = std::max(x_high, p.x);
      const double ci =
          settings.error_bars && std::isfinite(p.ci95) ? p.ci95 : 0;
      y_low = std::min(y_low, settings.log_y ? p.y : p.y - ci);
      y_high = std::max(y_high, p.y + ci);
    }
  }
  if (x_low > x_high) {
    *err = "nothing to draw: no group has the figure";
    return "";
  }
  // Round ends, and some room where all values are one.
  auto widen = [](double* low, double* high, bool log, bool from_zero) {
    if (log) {
      if (*low == *high) *low /= 2, *high *= 2;
      *low = std::pow(10.0, std::floor(std::log10(*low) + 1e-9));
      *high = std::pow(10.0, std::ceil(std::log10(*high) - 1e-9));
      return;
    }
    if (from_zero && *low > 0) *low = 0;
    if (*low == *high) {
      const double room = *low == 0 ? 1 : std::fabs(*low) / 2;
      *low -= room;
      *high += room;
    }
    const std::vector<double> ticks = axis_ticks(*low, *high, false, 5);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
    *low = std::floor(*low / step + 1e-9) * step;
    *high = std::ceil(*high / step - 1e-9) * step;
  };
  widen(&x_low, &x_high, settings.log_x, false);
  widen(&y_low, &y_high, settings.log_y, !settings.log_y);
  const Axis x{x_low, x_high, settings.log_x, kLeft, kWidth - kRight};
  const Axis y{y_low, y_high, settings.log_y, kTop + kPlotHeight, kTop};

  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(kWidth) + "\" height=\"" + number(kHeight) + "\" viewBox=\"0 0 " +
      number(kWidth) + " " + number(kHeight) +
      "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += text_lines(title, kWidth / 2, 24, kTitleLine,
                    " text-anchor=\"middle\" font-size=\"14\"");
  // Grid, ticks and their labels.
  for (double t : axis_ticks(x_low, x_high, settings.log_x, 6)) {
    const std::string px = coordinate(x.place(t));
    svg += "<line x1=\"" + px + "\" y1=\"" + coordinate(kTop) + "\" x2=\"" +
           px + "\" y2=\"" + coordinate(kTop + kPlotHeight) +
           "\" stroke=\"#e0e0e0\"/>\n";
    svg += "<text x=\"" + px + "\" y=\"" + coordinate(kTop + kPlotHeight + 16) +
           "\" text-anchor=\"middle\">" + number(t) + "</text>\n";
  }
  for (double t : axis_ticks(y_low, y_high, settings.log_y, 6)) {
    const std::string py = coordinate(y.place(t));
    svg += "<line x1=\"" + coordinate(kLeft) + "\" y1=\"" + py + "\" x2=\"" +
           coordinate(kWidth - kRight) + "\" y2=\"" + py +
           "\" stroke=\"#e0e0e0\"/>\n";
    svg += "<text x=\"" + coordinate(kLeft - 6) + "\" y=\"" +
           coordinate(y.place(t) + 4) + "\" text-anchor=\"end\">" +
           fit(number(t), kLeft - 10) + "</text>\n";
  }
  svg += "<rect x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(kTop) +
         "\" width=\"" + coordinate(kWidth - kLeft - kRight) + "\" height=\"" +
         coordinate(kPlotHeight) + "\" fill=\"none\" stroke=\"black\"/>\n";
  svg += "<text x=\"" + coordinate((kLeft + kWidth - kRight) / 2) + "\" y=\"" +
         coordinate(kTop + kPlotHeight + kBottom - 18) +
         "\" text-anchor=\"middle\">" +
         xml_text(fit(settings.x_label, kWidth - kLeft - kRight)) + "</text>\n";
  svg += "<text transform=\"translate(18 " +
         coordinate(kTop + kPlotHeight / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" +
         xml_text(fit(settings.y_label, kPlotHeight)) + "</text>\n";
  // The lines, their intervals, the legend.
  for (size_t i = 0; i < series.size(); ++i) {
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
        const double lo = y.place(settings.log_y ? std::max(p.y - p.ci95, y_low)
                                                 : p.y - p.ci95);
        const double hi = y.place(p.y + p.ci95);
        svg += "<path d=\"M" + coordinate(px) + " " + coordinate(lo) + " L" +
               coordinate(px) + " " + coordinate(hi) + " M" +
               coordinate(px - 4) + " " + coordinate(lo) + " L" +
               coordinate(px + 4) + " " + coordinate(lo) + " M" +
               coordinate(px - 4) + " " + coordinate(hi) + " L" +
               coordinate(px + 4) + " " + coordinate(hi) + "\" stroke=\"" +
               color + "\" fill=\"none\"/>\n";
      }
      if (settings.error_bars) {
        svg += "<circle cx=\"" + coordinate(px) + "\" cy=\"" + coordinate(py) +
               "\" r=\"3\" fill=\"" + color + "\"/>\n";
      }
    }
    if (!path.empty()) {
      svg += "<path d=\"" + path + "\" stroke=\"" + color +
             "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
    }
    double ly = kTop + 10;
    for (size_t j = 0; j < i; ++j) {
      ly += kLegendLine * static_cast<double>(labels[j].size()) + 4;
    }
    svg += "<line x1=\"" + coordinate(kWidth - kRight + 12) + "\" y1=\"" +
           coordinate(ly) + "\" x2=\"" + coordinate(kWidth - kRight + 32) +
           "\" y2=\"" + coordinate(ly) + "\" stroke=\"" + color +
           "\" stroke-width=\"2\"/>\n";
    svg += text_lines(labels[i], kWidth - kRight + 38, ly + 4, kLegendLine, "");
  }
  return svg + "</svg>\n";
}
