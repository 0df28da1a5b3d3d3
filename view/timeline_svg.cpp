#include "timeline_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "digit_groups.h"

namespace {

constexpr double kLabelWidth = 110;
constexpr double kPlotWidth = kPlotPixels;
constexpr double kRowHeight = 18;
constexpr double kBarHeight = 12;
constexpr double kTop = 48;             // below the title and caption
constexpr double kMeetingHeight = 2.5;  // a band under the row's bars
constexpr char kMeetingColour[] = "#2b8a3e";

// Text for an SVG element: XML's special characters escaped, bytes that XML
// cannot carry (control bytes, invalid UTF-8) shown as '?'.
std::string xml_text(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          out += (c < 0x20 && c != '\t') || c == 0x7F ? '?' : char(c);
      }
      ++i;
      continue;
    }
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    bool valid = length > 0 && c < 0xF5 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string time_label(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", value);
  return text;
}

}  // namespace

double window_position(double t, const TimeWindow& window) {
  const double span = window.until - window.from;
  if (std::isfinite(span)) return (t - window.from) / span;
  return (t / 2 - window.from / 2) / (window.until / 2 - window.from / 2);
}

std::vector<double> round_ticks(double from, double until, int count) {
  std::vector<double> ticks;
  if (!(std::isfinite(from) && std::isfinite(until) && until > from)) {
    return ticks;
  }
  // An eighth of the window, without overflow; at the bottom of the reals it
  // may round to 0, and then the window's ends are the ticks.
  const double raw = until / count - from / count;
  if (!(raw > 0)) return {from, until};
  double magnitude = std::pow(10, std::floor(std::log10(raw)));
  if (!(magnitude > 0)) magnitude = raw;  // below the smallest power of ten
  double step = magnitude;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * magnitude;
    if (step >= raw) break;
  }
  // Ticks by index, so that a step below the spacing of large reals cannot
  // stall; equal neighbours are dropped.
  const double first = std::ceil(from / step);
  for (int k = 0; k <= 2 * count + 1; ++k) {
    double t = (first + k) * step;
    if (!std::isfinite(t) || t > until + step * 1e-9) break;
    if (std::fabs(t) < step * 1e-9) t = 0;
    if (ticks.empty() || t != ticks.back()) ticks.push_back(t);
  }
  return ticks;
}

std::string plot_timeline(const Timeline& timeline) {
  const TimeWindow& w = timeline.window;
  const double rows = static_cast<double>(timeline.rows.size());
  const double axis_y = kTop + rows * kRowHeight + 6;
  const double width = kLabelWidth + kPlotWidth + 30;
  const double height = axis_y + 40;
  auto x_of = [&](double t) {
    return kLabelWidth + window_position(t, w) * kPlotWidth;
  };

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
         "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) +
         " " + number(height) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg +=
      "<text x=\"10\" y=\"18\" font-size=\"14\" font-weight=\"bold\">"
      "Wake-ups by node</text>\n";
  const std::string caption =
      "Nodes " + std::to_string(timeline.rows.size()) + " of " +
      std::to_string(timeline.total_nodes) + ", time " + time_label(w.from) +
      " to " + time_label(w.until) + ": " + group_digits(w.bars) + " of " +
      group_digits(timeline.total_wakeups) +
      " wake-ups shown (--nodes, --from and --until choose others); the "
      "sender's row is shaded, and green marks the time each node shares "
      "with the sender" +
      (timeline.rows_before_sender > 0
           ? " (not on the " + std::to_string(timeline.rows_before_sender) +
                 " rows before the sender, which a pipe cannot read twice)."
           : ".");
  svg += "<text x=\"10\" y=\"36\" fill=\"#444\">" + xml_text(caption) +
         "</text>\n";
  // The legend, at the top right.
  const struct {
    double x;  // from the right edge
    const char* colour;
    double height;
    const char* text;
  } keys[] = {{400, "#1c7ed6", kBarHeight, "wake-up"},
              {320, "#d9480f", kBarHeight, "sender's wake-up"},
              {195, kMeetingColour, kMeetingHeight, "shared with the sender"}};
  for (size_t k = 0; k < 3; ++k) {
    const double x = width - keys[k].x;
    svg += "<rect x=\"" + number(x) + "\" y=\"" + number(18 - keys[k].height) +
           "\" width=\"12\" height=\"" + number(keys[k].height) + "\" fill=\"" +
           keys[k].colour + "\"/>\n<text x=\"" + number(x + 16) +
           "\" y=\"18\" font-size=\"11\">" + keys[k].text + "</text>\n";
  }

  for (size_t r = 0; r < timeline.rows.size(); ++r) {
    const TimelineRow& row = timeline.rows[r];
    const double y = kTop + static_cast<double>(r) * kRowHeight;
    if (row.is_sender) {
      svg += "<rect x=\"0\" y=\"" + number(y) + "\" width=\"" + number(width) +
             "\" height=\"" + number(kRowHeight) + "\" fill=\"#fdeccf\"/>\n";
    }
    svg += "<text x=\"10\" y=\"" + number(y + kBarHeight) + "\">" +
           xml_text(row.key) + (row.is_sender ? " (sender)" : "") + "</text>\n";
    svg += std::string("<g fill=\"") + (row.is_sender ? "#d9480f" : "#1c7ed6") +
           "\">\n";
    for (const Bar& bar : row.bars) {
      const double x0 = x_of(bar.begin);
      const double x1 = x_of(bar.end);
      // A bar too short to see is drawn a quarter of a pixel wide; joined
      // wake-ups are as opaque as the share of the bar they cover.
      std::string opacity;
      if (bar.wakeups > 1 && bar.covered < bar.end - bar.begin) {
        const double share = bar.covered / (bar.end - bar.begin);
        opacity = " fill-opacity=\"" + number(std::max(share, 0.2)) + "\"";
      }
      svg += "<rect x=\"" + number(x0) + "\" y=\"" + number(y + 3) +
             "\" width=\"" + number(std::max(x1 - x0, 0.25)) + "\" height=\"" +
             number(kBarHeight) + "\"" + opacity + "/>\n";
    }
    svg += "</g>\n";
    if (!row.meetings.empty()) {
      svg += "<g fill=\"" + std::string(kMeetingColour) + "\">\n";
      for (const Bar& m : row.meetings) {
        const double x0 = x_of(m.begin);
        const double x1 = x_of(m.end);
        svg += "<rect x=\"" + number(x0) + "\" y=\"" +
               number(y + 3 + kBarHeight + 0.5) + "\" width=\"" +
               number(std::max(x1 - x0, 0.5)) + "\" height=\"" +
               number(kMeetingHeight) + "\"/>\n";
      }
      svg += "</g>\n";
    }
  }

  svg += "<g stroke=\"#888\">\n<line x1=\"" + number(kLabelWidth) + "\" y1=\"" +
         number(axis_y) + "\" x2=\"" + number(kLabelWidth + kPlotWidth) +
         "\" y2=\"" + number(axis_y) + "\"/>\n";
  const std::vector<double> ticks = round_ticks(w.from, w.until, 8);
  for (double t : ticks) {
    svg += "<line x1=\"" + number(x_of(t)) + "\" y1=\"" + number(axis_y) +
           "\" x2=\"" + number(x_of(t)) + "\" y2=\"" + number(axis_y + 5) +
           "\"/>\n";
  }
  svg += "</g>\n<g text-anchor=\"middle\">\n";
  for (double t : ticks) {
    svg += "<text x=\"" + number(x_of(t)) + "\" y=\"" + number(axis_y + 18) +
           "\">" + time_label(t) + "</text>\n";
  }
  svg += "</g>\n<text x=\"" + number(kLabelWidth + kPlotWidth / 2) + "\" y=\"" +
         number(axis_y + 34) +
         "\" text-anchor=\"middle\" fill=\"#444\">time</text>\n</svg>\n";
  return svg;
}
