#include "view/timeline_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/digit_groups.h"
#include "common/text_escape.h"
#include "common/text_wrap.h"

namespace {

constexpr double kLabelWidth = 110;
constexpr double kPlotWidth = kPlotPixels;
constexpr double kRowHeight = 18;
constexpr double kBarHeight = 12;
constexpr double kCaptionLine = 15;      // the caption's lines, from y 36
constexpr double kCaptionCharWidth = 7;  // of 12-pixel sans-serif, at most
constexpr double kMeetingHeight = 2.5;   // a band under the row's bars
constexpr char kMeetingColour[] = "#2b8a3e";
constexpr char kFirstMeetingColour[] = "#212529";

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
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
  // stall; within the window (a product may round past its ends), equal
  // neighbours dropped.
  const double first = std::ceil(from / step);
  for (int k = 0; k <= 2 * count + 1; ++k) {
    double t = (first + k) * step;
    if (!std::isfinite(t) || t > until + step * 1e-9) break;
    if (std::fabs(t) < step * 1e-9) t = 0;
    t = std::min(std::max(t, from), until);
    if (ticks.empty() || t > ticks.back()) ticks.push_back(t);
  }
  if (ticks.size() < 2) return {from, until};
  return ticks;
}

std::vector<std::string> time_labels(const std::vector<double>& ticks) {
  for (int digits = 12;; ++digits) {
    std::vector<std::string> labels;
    for (double t : ticks) {
      char text[40];
      std::snprintf(text, sizeof text, "%.*g", digits, t);
      labels.push_back(text);
    }
    if (digits == 17 ||
        std::adjacent_find(labels.begin(), labels.end()) == labels.end()) {
      return labels;
    }
  }
}

namespace {

// An attribute of an element; one with an empty value is left out.
struct Attribute {
  const char* name;
  std::string value;
};

// Appends an element's start tag with its attributes in order, then `end`:
// "/>\n" for an empty element, ">" before text, ">\n" before children.
void tag(std::string* svg, const char* name,
         std::initializer_list<Attribute> attributes, const char* end) {
  *svg += '<';
  *svg += name;
  for (const Attribute& a : attributes) {
    if (a.value.empty()) continue;
    *svg += ' ';
    *svg += a.name;
    *svg += "=\"";
    *svg += a.value;
    *svg += '"';
  }
  *svg += end;
}

// Appends a text element holding `content`, which is XML already.
void text_element(std::string* svg, std::initializer_list<Attribute> attributes,
                  const std::string& content) {
  tag(svg, "text", attributes, ">");
  *svg += content;
  *svg += "</text>\n";
}

std::string caption_of(const Timeline& timeline);

// The picture's geometry, from the number of rows and the caption's lines.
struct Frame {
  double width;
  double height;
  double top;     // the first row's, below the title and the caption
  double axis_y;  // the time axis's line
  std::vector<std::string> caption;  // its lines, which fit the width
};

Frame frame_of(const Timeline& timeline) {
  const double width = kLabelWidth + kPlotWidth + 30;
  std::vector<std::string> caption =
      wrap_text(caption_of(timeline),
                static_cast<size_t>((width - 20) / kCaptionCharWidth));
  const double top =
      36 + kCaptionLine * static_cast<double>(caption.size() - 1) + 12;
  const double rows = static_cast<double>(timeline.rows.size());
  const double axis_y = top + rows * kRowHeight + 6;
  return {width, axis_y + 40, top, axis_y, std::move(caption)};
}

std::string caption_of(const Timeline& timeline) {
  const TimeWindow& w = timeline.window;
  const std::vector<std::string> ends = time_labels({w.from, w.until});
  return "Nodes " + std::to_string(timeline.rows.size()) + " of " +
         std::to_string(timeline.total_nodes) + ", time " + ends[0] + " to " +
         ends[1] + ": " + group_digits(w.bars) + " of " +
         group_digits(timeline.total_wakeups) +
         " wake-ups shown (--nodes, --from and --until choose others); the "
         "sender's row is shaded, green marks the time each node shares "
         "with the sender, and a dark tick its first meeting" +
         (timeline.rows_before_sender > 0
              ? " (not on the " + std::to_string(timeline.rows_before_sender) +
                    " rows before the sender, which a pipe cannot read twice)."
              : ".");
}

// The XML declaration, the root element, the background, title and caption.
void append_header(const Frame& f, std::string* svg) {
  *svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  tag(svg, "svg",
      {{"xmlns", "http://www.w3.org/2000/svg"},
       {"width", number(f.width)},
       {"height", number(f.height)},
       {"viewBox", "0 0 " + number(f.width) + " " + number(f.height)},
       {"font-family", "sans-serif"},
       {"font-size", "12"}},
      ">\n");
  tag(svg, "rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}},
      "/>\n");
  text_element(
      svg,
      {{"x", "10"}, {"y", "18"}, {"font-size", "14"}, {"font-weight", "bold"}},
      "Wake-ups by node");
  // One text, a line of the caption a tspan.
  *svg += "<text x=\"10\" y=\"36\" fill=\"#444\">";
  for (size_t i = 0; i < f.caption.size(); ++i) {
    *svg += "<tspan x=\"10\" dy=\"" + number(i == 0 ? 0 : kCaptionLine) +
            "\">" + xml_text(f.caption[i]) + "</tspan>";
  }
  *svg += "</text>\n";
}

// The legend, at the top right: a swatch and a word for each kind of mark.
void append_legend(const Frame& f, std::string* svg) {
  const struct {
    double x;  // from the right edge
    const char* colour;
    double height;
    const char* text;
  } keys[] = {{480, "#1c7ed6", kBarHeight, "wake-up"},
              {400, "#d9480f", kBarHeight, "sender's wake-up"},
              {275, kMeetingColour, kMeetingHeight, "shared with the sender"},
              {110, kFirstMeetingColour, kBarHeight, "first meeting"}};
  for (const auto& key : keys) {
    const double x = f.width - key.x;
    tag(svg, "rect",
        {{"x", number(x)},
         {"y", number(18 - key.height)},
         {"width", "12"},
         {"height", number(key.height)},
         {"fill", key.colour}},
        "/>\n");
    text_element(svg, {{"x", number(x + 16)}, {"y", "18"}, {"font-size", "11"}},
                 key.text);
  }
}

// Joined wake-ups or stretches are as opaque as the share of the bar they
// cover (a fifth at least); a single one, or a bar they fill, as its group.
std::string opacity(const Bar& bar) {
  if (bar.wakeups <= 1 || !(bar.covered < bar.end - bar.begin)) return "";
  return number(std::max(bar.covered / (bar.end - bar.begin), 0.2));
}

// One node's row: its shading if it is the sender, its label, its bars and
// the marks of the time it shares with the sender.
void append_row(const TimelineRow& row, double y, const Frame& f,
                const TimeWindow& w, std::string* svg) {
  auto x_of = [&w](double t) {
    return kLabelWidth + window_position(t, w) * kPlotWidth;
  };
  if (row.is_sender) {
    tag(svg, "rect",
        {{"x", "0"},
         {"y", number(y)},
         {"width", number(f.width)},
         {"height", number(kRowHeight)},
         {"fill", "#fdeccf"}},
        "/>\n");
  }
  text_element(svg, {{"x", "10"}, {"y", number(y + kBarHeight)}},
               xml_text(row.key) + (row.is_sender ? " (sender)" : ""));
  tag(svg, "g", {{"fill", row.is_sender ? "#d9480f" : "#1c7ed6"}}, ">\n");
  for (const Bar& bar : row.bars) {
    const double x0 = x_of(bar.begin);
    const double x1 = x_of(bar.end);
    // A bar too short to see is drawn a quarter of a pixel wide.
    tag(svg, "rect",
        {{"x", number(x0)},
         {"y", number(y + 3)},
         {"width", number(std::max(x1 - x0, 0.25))},
         {"height", number(kBarHeight)},
         {"fill-opacity", opacity(bar)}},
        "/>\n");
  }
  *svg += "</g>\n";
  if (row.has_first_meeting && row.first_meeting >= w.from &&
      row.first_meeting < w.until) {
    // The first meeting: a dark tick across the row, a triangle on top.
    const double x = x_of(row.first_meeting);
    tag(svg, "path",
        {{"d", "M" + number(x) + " " + number(y + 1) + "V" +
                   number(y + kRowHeight - 1) + "M" + number(x - 3.5) + " " +
                   number(y) + "H" + number(x + 3.5) + "L" + number(x) + " " +
                   number(y + 5) + "Z"},
         {"stroke", kFirstMeetingColour},
         {"stroke-width", "1.5"},
         {"fill", kFirstMeetingColour}},
        "/>\n");
  }
  if (row.meetings.empty()) return;
  tag(svg, "g", {{"fill", kMeetingColour}}, ">\n");
  for (const Bar& m : row.meetings) {
    const double x0 = x_of(m.begin);
    const double x1 = x_of(m.end);
    tag(svg, "rect",
        {{"x", number(x0)},
         {"y", number(y + 3 + kBarHeight + 0.5)},
         {"width", number(std::max(x1 - x0, 0.5))},
         {"height", number(kMeetingHeight)},
         {"fill-opacity", opacity(m)}},
        "/>\n");
  }
  *svg += "</g>\n";
}

// The time axis: its line, a tick and a label at each round time, its name.
void append_axis(const Frame& f, const TimeWindow& w, std::string* svg) {
  auto x_of = [&w](double t) {
    return kLabelWidth + window_position(t, w) * kPlotWidth;
  };
  tag(svg, "g", {{"stroke", "#888"}}, ">\n");
  tag(svg, "line",
      {{"x1", number(kLabelWidth)},
       {"y1", number(f.axis_y)},
       {"x2", number(kLabelWidth + kPlotWidth)},
       {"y2", number(f.axis_y)}},
      "/>\n");
  const std::vector<double> ticks = round_ticks(w.from, w.until, 8);
  for (double t : ticks) {
    tag(svg, "line",
        {{"x1", number(x_of(t))},
         {"y1", number(f.axis_y)},
         {"x2", number(x_of(t))},
         {"y2", number(f.axis_y + 5)}},
        "/>\n");
  }
  *svg += "</g>\n";
  tag(svg, "g", {{"text-anchor", "middle"}}, ">\n");
  const std::vector<std::string> labels = time_labels(ticks);
  for (size_t i = 0; i < ticks.size(); ++i) {
    text_element(svg,
                 {{"x", number(x_of(ticks[i]))}, {"y", number(f.axis_y + 18)}},
                 labels[i]);
  }
  *svg += "</g>\n";
  text_element(svg,
               {{"x", number(kLabelWidth + kPlotWidth / 2)},
                {"y", number(f.axis_y + 34)},
                {"text-anchor", "middle"},
                {"fill", "#444"}},
               "time");
}

}  // namespace

std::string plot_timeline(const Timeline& timeline) {
  const Frame f = frame_of(timeline);
  std::string svg;
  append_header(f, &svg);
  append_legend(f, &svg);
  for (size_t r = 0; r < timeline.rows.size(); ++r) {
    append_row(timeline.rows[r], f.top + static_cast<double>(r) * kRowHeight, f,
               timeline.window, &svg);
  }
  append_axis(f, timeline.window, &svg);
  svg += "</svg>\n";
  return svg;
}
