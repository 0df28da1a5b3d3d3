#include "study/study_plot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/display_width.h"
#include "common/text_escape.h"
#include "common/text_wrap.h"
#include "study/plot_style.h"
#include "study/step_path.h"
#include "study/tick_text.h"

namespace {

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
// (at most 2 * count + 1 of them), and 2 and 5 times them when the axis
// spans fewer than 3 decades (0.5 to 20 has 1, 2, 5, 10 and 20 between its
// ends). REQUIRES: 0 < low <= high, both finite.
std::vector<double> log_ticks(double low, double high, int count) {
  std::vector<double> ticks;
  const int first = static_cast<int>(std::floor(std::log10(low) + 1e-9));
  const int last = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
  const int decades = last - first;
  // The span itself, not the decades its ends touch: 0.5 to 20 is 1.6.
  const bool few = std::log10(high) - std::log10(low) < 3;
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

namespace {

// The advance of each printable ASCII character (from ' ' to '~') in
// sans-serif, in hundredths of the font's size, a little above DejaVu
// Sans's; any other character is taken as 0.8, or 1 a column where it
// takes two.
const unsigned char kAdvance[95] = {
    32,  40, 46, 84, 64, 95, 78, 28, 39, 39, 50, 84, 32, 36, 32, 34,  // ' '-/
    64,  64, 64, 64, 64, 64, 64, 64, 64, 64, 34, 34, 84, 84, 84, 53,  // 0-?
    100, 69, 69, 70, 77, 64, 58, 78, 76, 30, 30, 66, 56, 87, 75, 79,  // @-O
    61,  79, 70, 64, 62, 74, 69, 99, 69, 62, 69, 39, 34, 39, 84, 50,  // P-_
    50,  62, 64, 55, 64, 62, 36, 64, 64, 28, 28, 58, 28, 98, 64, 62,  // `-o
    64,  64, 42, 53, 40, 64, 60, 82, 60, 60, 53, 64, 34, 64, 84};     // p-~

// The width of `text` at 1 pixel's font size.
double advance_of(const std::string& text) {
  double width = 0;
  size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c >= 32 && c < 127) {
      width += kAdvance[c - 32] / 100.0;
    } else if (c >= 0x80) {
      width += display_width(text.substr(at, length)) > 1 ? 2.0 : 0.8;
    }
    at += length;
  }
  return width;
}

// What a picture's text takes: its size, the width of a text and the step
// from one line to the next.
struct Type {
  double size;
  double width(const std::string& text) const {
    return size * advance_of(text);
  }
  double line() const { return 1.25 * size; }
  // `text` in lines at most `pixels` wide: nothing is cut (but a word
  // wider than 4 characters' room is broken).
  std::vector<std::string> wrap(const std::string& text, double pixels) const {
    if (text.empty()) return {};
    const double columns = static_cast<double>(display_width(text));
    const double per_column = std::max(width(text) / columns, 0.2 * size);
    for (double most = pixels / per_column + 1e-6;; most *= 0.9) {
      const std::vector<std::string> lines =
          wrap_text(text, static_cast<size_t>(std::max(4.0, most)));
      bool fits = true;
      for (const std::string& line : lines)
        fits = fits && width(line) <= pixels + 1e-6;
      if (fits || most < 4) return lines;
    }
  }
  // `text` cut to `pixels`, "..." marking the cut.
  std::string fit(const std::string& text, double pixels) const {
    if (width(text) <= pixels) return text;
    size_t at = 0;
    while (at < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      const size_t next = at + (c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4);
      if (width(text.substr(0, next) + "...") > pixels) break;
      at = next;
    }
    return text.substr(0, at) + "...";
  }
};

// Lines of text, one <tspan> each, from (x, y) down.
std::string text_lines(const std::vector<std::string>& lines, double x,
                       double y, double step, const std::string& attributes) {
  if (lines.empty()) return "";
  std::string svg = "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) +
                    "\"" + attributes + ">";
  for (size_t i = 0; i < lines.size(); ++i) {
    svg += "<tspan x=\"" + coordinate(x) + "\" dy=\"" +
           coordinate(i == 0 ? 0 : step) + "\">" + xml_text(lines[i]) +
           "</tspan>";
  }
  return svg + "</text>\n";
}

// An axis's ticks and their labels, in one notation.
struct Ticks {
  std::vector<double> values;
  TickText text;
};

Ticks ticks_of(double low, double high, bool log, int count) {
  Ticks t;
  t.values = axis_ticks(low, high, log, count);
  // A logarithmic axis within a decade has round ticks as a linear one.
  if (log && t.values.size() < 2) t.values = axis_ticks(low, high, false, 4);
  t.text = tick_text(t.values, log && t.values.size() >= 2);
  return t;
}

// Sets *from and *to to the ends of a value's interval within the doubles:
// [low, high] where it has them (both finite), else value -+ ci95 (0 where
// that is not finite).
void interval_ends(double value, double ci95, bool has_ends, double low,
                   double high, double* from, double* to) {
  if (has_ends && std::isfinite(low) && std::isfinite(high)) {
    *from = std::min(low, value);
    *to = std::max(high, value);
    return;
  }
  const double ci = std::isfinite(ci95) ? ci95 : 0;
  *from = std::max(value - ci, -DBL_MAX);
  *to = std::min(value + ci, DBL_MAX);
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
      double x_from = p.x, x_to = p.x, y_from = p.y, y_to = p.y;
      if (settings.error_bars) {
        interval_ends(p.x, p.x_ci95, p.x_has_ends, p.x_low, p.x_high, &x_from,
                      &x_to);
        interval_ends(p.y, p.ci95, p.has_ends, p.low, p.high, &y_from, &y_to);
      }
      *x_low = std::min(*x_low, settings.log_x ? p.x : x_from);
      *x_high = std::max(*x_high, x_to);
      *y_low = std::min(*y_low, settings.log_y ? p.y : y_from);
      *y_high = std::max(*y_high, y_to);
    }
  }
  if (*x_low > *x_high) {
    *err = "nothing to draw: no group has the figure";
    return false;
  }
  return true;
}

// The share of an axis's range added at each end.
constexpr double kPad = 0.04;

// Widens [*low, *high] by a few percent at each end (a linear axis not
// below 0 where the values are not), with some room where all values are
// one; the ends stay finite and about every value, at any magnitude.
void pad_ends(double* low, double* high, bool log) {
  if (log) {
    const double a = std::log10(*low), b = std::log10(*high);
    const double room = b > a ? (b - a) * kPad : 0.1;
    const double lo = std::pow(10.0, a - room), hi = std::pow(10.0, b + room);
    if (lo > 0) *low = lo;  // not below the least double
    if (std::isfinite(hi)) *high = hi;
    return;
  }
  const bool positive = *low >= 0;
  double room = std::isfinite(*high - *low) ? (*high - *low) * kPad
                                            : (*high / 2 - *low / 2) * kPad * 2;
  if (!(room > 0)) {
    room = *low == 0 ? 1
                     : std::max(std::fabs(*low) * kPad,
                                std::numeric_limits<double>::denorm_min());
  }
  *low = std::max(*low - room, -DBL_MAX);
  *high = std::min(*high + room, DBL_MAX);
  if (positive && *low < 0) *low = 0;
}

// Where the legend goes and what each entry takes.
struct Legend {
  bool beside = true;  // else below the plot
  double width = 0;    // beside: all of it; below: each column's
  size_t columns = 1;
  std::vector<std::vector<std::string>> labels;  // each series', wrapped
  std::vector<double> heights;                   // each row's (below)
  double sample = 30;                // each entry's line sample, across
  std::vector<std::string> heading;  // its title's lines, above the entries
  double heading_height = 0;
  double height = 0;
};

// The sample of a line in the legend before its text: shorter below the
// plot, where room across is scarce.
constexpr double kSample = 30;
constexpr double kShortSample = 20;

// Lays `series`' labels out in `l->columns` columns of `l->width`, each
// wrapped, and the rows' heights.
void lay_out_entries(const std::vector<PlotSeries>& series, double margin,
                     const Type& type, Legend* l) {
  const double text =
      l->width - l->sample - 6 - (l->beside ? margin : type.size);
  l->labels.clear();
  l->heights.clear();
  for (const PlotSeries& s : series)
    l->labels.push_back(type.wrap(s.label, text));
  l->height = l->heading_height;
  for (size_t i = 0; i < l->labels.size(); i += l->columns) {
    size_t most = 1;
    for (size_t j = i; j < std::min(i + l->columns, l->labels.size()); ++j) {
      most = std::max(most, l->labels[j].size());
    }
    l->heights.push_back(type.line() * static_cast<double>(most) +
                         0.3 * type.size);
    l->height += l->heights.back();
  }
}

// The legend beside the plot (400 pixels wide or more), or below it in as
// many columns as make it least high, its labels wrapped to them.
Legend legend_of(const std::vector<PlotSeries>& series,
                 const std::string& title, double width, double margin,
                 const Type& type) {
  Legend l;
  l.beside = width >= 400;
  l.sample = l.beside ? kSample : kShortSample;
  double longest = 0;
  for (const PlotSeries& s : series)
    longest = std::max(longest, type.width(s.label));
  // The heading, in bold (a tenth wider), spans the samples too.
  longest = std::max(longest, 1.1 * type.width(title) - l.sample - 6);
  const double room = width - 2 * margin;
  l.heading = type.wrap(
      title,
      l.beside
          ? std::min(0.32 * width, l.sample + 6 + longest + margin) - margin
          : room);
  l.heading_height = l.heading.empty()
                         ? 0
                         : type.line() * static_cast<double>(l.heading.size()) +
                               0.3 * type.size;
  if (l.beside) {
    l.width = std::min(0.32 * width, l.sample + 6 + longest + margin);
    lay_out_entries(series, margin, type, &l);
    return l;
  }
  // Below: the columns that fit the longest label whole, or more of them
  // with labels wrapped, whichever is least high (the fewer columns on a
  // tie); a column's text at least 6 characters' room.
  l.width = std::min(room, l.sample + 6 + longest + type.size);
  l.columns = std::max<size_t>(1, static_cast<size_t>(room / l.width));
  lay_out_entries(series, margin, type, &l);
  for (size_t c = l.columns + 1; c <= series.size(); ++c) {
    Legend more = l;
    more.columns = c;
    more.width = room / static_cast<double>(c);
    if (more.width - more.sample - 6 - type.size < 6 * 0.6 * type.size) break;
    lay_out_entries(series, margin, type, &more);
    if (more.height < l.height - 1e-9) l = more;
  }
  return l;
}

// The picture's geometry: the plot's box, the title's lines above it, the
// axes' names and ticks, the legend beside or below; the picture as wide as
// asked and as high as asked or as its text needs.
struct Frame {
  Type type{9};
  double width, height, margin;
  double left, right, top, bottom;  // the plot's box
  std::vector<std::string> title, x_label, y_label, caption;
  double caption_height = 0;  // the caption's lines at the foot
  Legend legend;
};

// The title's lines, at most 2 of `pixels`: the title whole where it fits
// them, else what comes before its first ": " with the rest in *moved (as
// a sentence, for the caption), else none and all of it in *moved.
std::vector<std::string> short_title(const std::string& title, const Type& type,
                                     double pixels, std::string* moved) {
  moved->clear();
  std::vector<std::string> lines = type.wrap(title, pixels);
  if (lines.size() <= 2) return lines;
  const auto sentence = [](std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] -= 32;
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
  };
  const size_t colon = title.find(": ");
  if (colon != std::string::npos) {
    lines = type.wrap(title.substr(0, colon), pixels);
    if (lines.size() <= 2) {
      *moved = sentence(title.substr(colon + 2));
      return lines;
    }
  }
  *moved = sentence(title);
  return {};
}

// The frame with the y axis's name wrapped to `y_room` pixels.
Frame frame_with(const std::vector<PlotSeries>& series,
                 const PlotSettings& settings, const Ticks& x, const Ticks& y,
                 double y_room) {
  Frame f;
  f.type.size = settings.font_size;
  const Type& type = f.type;
  const Type title_type{1.15 * type.size};
  f.width = settings.width;
  f.margin = std::max(4.0, 0.6 * type.size);
  std::string moved;  // what of the title goes to the caption
  f.title =
      short_title(settings.title, title_type, f.width - 2 * f.margin, &moved);
  f.top = f.margin + title_type.line() * static_cast<double>(f.title.size()) +
          0.6 * type.size;
  f.legend = legend_of(series, settings.legend_title, f.width, f.margin, type);
  double widest_y = 0;
  for (const std::string& label : y.text.labels) {
    widest_y = std::max(widest_y, type.width(label));
  }
  widest_y = std::min(widest_y, 0.25 * f.width);
  const double half_first =
      x.text.labels.empty() ? 0 : type.width(x.text.labels.front()) / 2;
  const double half_last =
      x.text.labels.empty() ? 0 : type.width(x.text.labels.back()) / 2;
  f.y_label =
      type.wrap(label_with_factor(settings.y_label, y.text.factor), y_room);
  f.left =
      std::max(f.margin + type.line() * static_cast<double>(f.y_label.size()) +
                   0.4 * type.size + widest_y + 0.5 * type.size,
               f.margin + half_first);
  f.right = f.width -
            std::max(f.margin + half_last,
                     f.legend.beside ? f.legend.width + f.margin : f.margin);
  f.x_label = type.wrap(label_with_factor(settings.x_label, x.text.factor),
                        f.right - f.left);
  const double below_plot =
      0.4 * type.size + type.line() +
      type.line() * static_cast<double>(f.x_label.size()) + f.margin;
  const double below_legend =
      f.legend.beside ? 0 : f.legend.height + 0.3 * type.size;
  const double asked = settings.height > 0 ? settings.height : 0.62 * f.width;
  double plot_height = asked - f.top - below_plot - below_legend;
  plot_height = std::max(plot_height, std::max(60.0, 0.45 * f.width));
  if (f.legend.beside) plot_height = std::max(plot_height, f.legend.height);
  f.bottom = f.top + plot_height;
  const Type caption_type{0.8 * type.size};
  f.caption = caption_type.wrap(
      moved + (moved.empty() || settings.caption.empty() ? "" : " ") +
          settings.caption,
      f.width - 2 * f.margin);
  f.caption_height =
      caption_type.line() * static_cast<double>(f.caption.size());
  f.height =
      std::max(asked, f.bottom + below_plot + below_legend) + f.caption_height;
  return f;
}

// The frame, the y axis's name wrapped to the plot's height (which its
// lines change in turn: the second reckoning stands).
Frame frame_of(const std::vector<PlotSeries>& series,
               const PlotSettings& settings, const Ticks& x, const Ticks& y) {
  const Frame first = frame_with(series, settings, x, y, 0.45 * settings.width);
  return frame_with(series, settings, x, y, first.bottom - first.top);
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

// The grid lines, the ticks' labels, the frame and the axes' names.
// Returns every how many ticks' labels are written so that none meets the
// next: 1, or more where long labels crowd. `extent(i)` is label i's
// half-width along the axis; `place(i)` its centre's pixel.
template <typename Place, typename Extent>
size_t label_stride(size_t count, Place place, Extent extent, double gap) {
  for (size_t stride = 1;; ++stride) {
    bool apart = true;
    for (size_t i = stride; i < count && apart; i += stride) {
      apart = std::fabs(place(i) - place(i - stride)) >=
              extent(i) + extent(i - stride) + gap;
    }
    if (apart || stride >= count) return stride;
  }
}

void append_axes(const Frame& f, const Axis& x, const Axis& y,
                 const Ticks& x_ticks, const Ticks& y_ticks, std::string* svg) {
  const Type& type = f.type;
  const size_t x_stride = label_stride(
      x_ticks.values.size(),
      [&](size_t i) { return x.place(x_ticks.values[i]); },
      [&](size_t i) { return type.width(x_ticks.text.labels[i]) / 2; },
      0.5 * type.size);
  const size_t y_stride = label_stride(
      y_ticks.values.size(),
      [&](size_t i) { return y.place(y_ticks.values[i]); },
      [&](size_t) { return 0.6 * type.size; }, 0.2 * type.size);
  for (size_t i = 0; i < x_ticks.values.size(); ++i) {
    const std::string px = coordinate(x.place(x_ticks.values[i]));
    *svg += "<line x1=\"" + px + "\" y1=\"" + coordinate(f.top) + "\" x2=\"" +
            px + "\" y2=\"" + coordinate(f.bottom) +
            "\" stroke=\"#e0e0e0\"/>\n";
    if (i % x_stride != 0) continue;
    *svg += "<text x=\"" + px + "\" y=\"" +
            coordinate(f.bottom + 0.4 * type.size + type.size) +
            "\" text-anchor=\"middle\">" + xml_text(x_ticks.text.labels[i]) +
            "</text>\n";
  }
  for (size_t i = 0; i < y_ticks.values.size(); ++i) {
    const double py = y.place(y_ticks.values[i]);
    *svg += "<line x1=\"" + coordinate(f.left) + "\" y1=\"" + coordinate(py) +
            "\" x2=\"" + coordinate(f.right) + "\" y2=\"" + coordinate(py) +
            "\" stroke=\"#e0e0e0\"/>\n";
    if (i % y_stride != 0) continue;
    *svg += "<text x=\"" + coordinate(f.left - 0.5 * type.size) + "\" y=\"" +
            coordinate(py + 0.35 * type.size) + "\" text-anchor=\"end\">" +
            xml_text(type.fit(y_ticks.text.labels[i], 0.25 * f.width)) +
            "</text>\n";
  }
  *svg += "<rect x=\"" + coordinate(f.left) + "\" y=\"" + coordinate(f.top) +
          "\" width=\"" + coordinate(f.right - f.left) + "\" height=\"" +
          coordinate(f.bottom - f.top) +
          "\" fill=\"none\" stroke=\"black\"/>\n";
  *svg += text_lines(f.x_label, (f.left + f.right) / 2,
                     f.bottom + 0.4 * type.size + type.line() + type.size,
                     type.line(), " text-anchor=\"middle\"");
  // The y axis's name turned up: its lines from the left edge inwards.
  const double middle = (f.top + f.bottom) / 2;
  std::string lines;
  for (size_t i = 0; i < f.y_label.size(); ++i) {
    lines += "<tspan x=\"0\" dy=\"" + coordinate(i == 0 ? 0 : type.line()) +
             "\">" + xml_text(f.y_label[i]) + "</tspan>";
  }
  if (!lines.empty()) {
    *svg += "<text transform=\"translate(" + coordinate(f.margin + type.size) +
            " " + coordinate(middle) +
            ") rotate(-90)\" text-anchor=\"middle\">" + lines + "</text>\n";
  }
}

// A text's box in pixels.
struct Box {
  double x0, y0, x1, y1;
  bool meets(const Box& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

// A label placed beside a point: its box and text.
struct PlacedLabel {
  Box box;
  std::string text;
};

// A point's label at a corner beside it: line `side`'s first try above and
// right, the next line's below and left, and so on round, then the same
// corners twice as far, so that two lines' labels of points close together
// fall apart; the first within the plot (moved across into it where it
// sticks out) that meets no label placed before is taken. A label that
// none can hold, or whose text a label close by already says (three lines
// at one setting), is left out: labels never overlap.
void append_point_label(const Frame& f, const std::string& label, double px,
                        double py, const char* color, size_t side,
                        std::vector<PlacedLabel>* placed, std::string* svg) {
  const Type small{0.85 * f.type.size};
  const std::string text = small.fit(label, (f.right - f.left) / 2);
  const double w = small.width(text);
  const Box plot{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
  // Near enough that one label says it for both.
  const Box near{px - w - 3 * small.size, py - 3 * small.size,
                 px + w + 3 * small.size, py + 3 * small.size};
  for (const PlacedLabel& other : *placed) {
    if (other.text == text && near.meets(other.box)) return;
  }
  for (int k = 0; k < 8; ++k) {
    const size_t corner = (side + static_cast<size_t>(k)) % 4;
    const double away = k < 4 ? 1 : 2.2;
    const bool above = corner == 0 || corner == 3, left = corner % 2 == 1;
    double x0 = left ? px - 5 * away - w : px + 5 * away;
    const double y1 =
        above ? py - 5 * away : py + 4 * away + small.size * (k < 4 ? 1 : 1.6);
    x0 += std::max(plot.x0 - x0, std::min(0.0, plot.x1 - (x0 + w)));
    const Box b{x0, y1 - small.size, x0 + w, y1 + 0.25 * small.size};
    if (b.y0 < plot.y0 || b.y1 > plot.y1 || b.x0 < plot.x0 || b.x1 > plot.x1) {
      continue;
    }
    bool free = true;
    for (const PlacedLabel& other : *placed) free = free && !b.meets(other.box);
    if (!free) continue;
    placed->push_back({b, text});
    *svg += "<text class=\"point-label\" x=\"" + coordinate(b.x0) + "\" y=\"" +
            coordinate(b.y1 - 0.25 * small.size) + "\" font-size=\"" +
            coordinate(small.size) + "\" fill=\"" + color +
            "\" stroke=\"white\" stroke-width=\"3\" stroke-linejoin=\"round\" "
            "paint-order=\"stroke\">" +
            xml_text(text) + "</text>\n";
    return;
  }
}

// The path of an interval: its line and the bars at its ends, across
// (`across`) or up.
std::string interval_path(double a, double b, double at, bool across,
                          const char* color) {
  auto point = [&](double along, double side) {
    return across ? coordinate(along) + " " + coordinate(side)
                  : coordinate(side) + " " + coordinate(along);
  };
  return "<path d=\"M" + point(a, at) + " L" + point(b, at) + " M" +
         point(a, at - 3) + " L" + point(a, at + 3) + " M" + point(b, at - 3) +
         " L" + point(b, at + 3) + "\" stroke=\"" + color +
         "\" fill=\"none\"/>\n";
}

std::string stroke(const LineStyle& style, double width) {
  std::string attributes = " stroke=\"" + std::string(style.color) +
                           "\" stroke-width=\"" + coordinate(width) +
                           "\" fill=\"none\"";
  if (style.dash[0] != '\0') {
    attributes += " stroke-dasharray=\"" + std::string(style.dash) + "\"";
  }
  return attributes;
}

// A line of means through its points, their intervals and markers, into
// *svg, and its points' labels into *labels (drawn over every line, each on
// a white halo, so that no line or marker hides one).
void append_points(const Frame& f, const Axis& x, const Axis& y,
                   const PlotSeries& line, const LineStyle& style, size_t side,
                   std::vector<PlacedLabel>* placed, std::string* svg,
                   std::string* labels) {
  std::string path, marks;
  for (const PlotPoint& p : line.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const double px = x.place(p.x), py = y.place(p.y);
    path += (path.empty() ? "M" : " L") + coordinate(px) + " " + coordinate(py);
    if (line.reference) continue;
    double from = 0, to = 0;
    interval_ends(p.y, p.ci95, p.has_ends, p.low, p.high, &from, &to);
    if (p.has_ends ? to > from : p.ci95 > 0 && std::isfinite(p.ci95)) {
      // Within the axis, which holds every finite end.
      *svg +=
          interval_path(y.place(std::max(from, y.low)),
                        y.place(std::min(to, y.high)), px, false, style.color);
    }
    interval_ends(p.x, p.x_ci95, p.x_has_ends, p.x_low, p.x_high, &from, &to);
    if (p.x_has_ends ? to > from : p.x_ci95 > 0 && std::isfinite(p.x_ci95)) {
      *svg +=
          interval_path(x.place(std::max(from, x.low)),
                        x.place(std::min(to, x.high)), py, true, style.color);
    }
    marks += marker_svg(style.marker, px, py, 0.7 * f.type.size, style.color);
    if (!p.label.empty()) {
      append_point_label(f, p.label, px, py, style.color, side, placed, labels);
    }
  }
  if (!path.empty()) {
    *svg += "<path d=\"" + path + "\"" + stroke(style, 1.5) + "/>\n";
  }
  if (!marks.empty()) *svg += "<g class=\"points\">\n" + marks + "</g>\n";
}

// A CDF's steps, kept to what a device pixel shows, and a few markers on
// them (line `index` of `count` has its own places, so that they do not sit
// on one another).
void append_steps(const Frame& f, const Axis& x, const Axis& y,
                  const PlotSettings& settings, const PlotSeries& line,
                  const LineStyle& style, size_t index, size_t count,
                  std::string* svg) {
  std::vector<PixelPoint> full;
  for (const PlotPoint& p : line.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    full.push_back({x.place(p.x), y.place(p.y)});
  }
  if (full.empty()) return;
  const std::vector<PixelPoint> kept =
      simplify_steps(full, 0.5 / std::max(settings.resolution, 1.0));
  *svg +=
      "<path d=\"" + step_path_data(kept) + "\"" + stroke(style, 1.5) + "/>\n";
  constexpr int kMarks = 4;
  size_t at = 0;
  for (int m = 0; m < kMarks; ++m) {
    const double share =
        (m + (static_cast<double>(index) + 0.5) / static_cast<double>(count)) /
        kMarks;
    const double mx = kept.front().x + share * (kept.back().x - kept.front().x);
    if (mx < kept.front().x || mx > kept.back().x) continue;
    while (at + 1 < kept.size() && kept[at + 1].x <= mx) ++at;
    *svg += marker_svg(style.marker, mx, kept[at].y, 0.7 * f.type.size,
                       style.color);
  }
}

// The legend's entry of line `i`: its sample (stroke and marker) and text.
void append_legend_entry(const Frame& f, const PlotSeries& line,
                         const LineStyle& style, size_t i, std::string* svg) {
  const Legend& l = f.legend;
  double x0 = f.right + f.margin,
         y0 = f.top + 0.2 * f.type.size + l.heading_height;
  if (l.beside) {
    for (size_t j = 0; j < i; ++j) {
      y0 += f.type.line() * static_cast<double>(l.labels[j].size()) +
            0.3 * f.type.size;
    }
  } else {
    x0 = f.margin + static_cast<double>(i % l.columns) * l.width;
    y0 = f.height - f.caption_height - l.height + l.heading_height;
    for (size_t r = 0; r < i / l.columns; ++r) y0 += l.heights[r];
  }
  const double mid = y0 + 0.5 * f.type.line();
  *svg += "<path d=\"M" + coordinate(x0) + " " + coordinate(mid) + " H" +
          coordinate(x0 + l.sample - 4) + "\"" + stroke(style, 1.5) + "/>\n";
  if (!line.reference) {
    *svg += marker_svg(style.marker, x0 + (l.sample - 4) / 2, mid,
                       0.7 * f.type.size, style.color);
  }
  *svg += text_lines(l.labels[i], x0 + l.sample + 2, mid + 0.35 * f.type.size,
                     f.type.line(), "");
}

}  // namespace

std::string plot_svg(const std::vector<PlotSeries>& series,
                     const PlotSettings& settings, std::string* err) {
  double x_low, x_high, y_low, y_high;
  if (!data_range(series, settings, &x_low, &x_high, &y_low, &y_high, err)) {
    return "";
  }
  if (settings.y_to_one && !settings.log_y) {
    y_low = std::min(y_low, 0.0);
    y_high = std::max(y_high, 1.0);
  }
  pad_ends(&x_low, &x_high, settings.log_x);
  pad_ends(&y_low, &y_high, settings.log_y);
  const int count = settings.width < 400 ? 4 : 6;
  const Ticks x_ticks = ticks_of(x_low, x_high, settings.log_x, count);
  const Ticks y_ticks = ticks_of(y_low, y_high, settings.log_y, count);
  const Frame f = frame_of(series, settings, x_ticks, y_ticks);
  const Axis x{x_low, x_high, settings.log_x, f.left, f.right};
  const Axis y{y_low, y_high, settings.log_y, f.bottom, f.top};
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(f.width) + "\" height=\"" + number(f.height) +
      "\" viewBox=\"0 0 " + number(f.width) + " " + number(f.height) +
      "\" font-family=\"sans-serif\" font-size=\"" + number(f.type.size) +
      "\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  const Type title_type{1.15 * f.type.size};
  svg += text_lines(f.title, f.width / 2, f.margin + title_type.size,
                    title_type.line(),
                    " text-anchor=\"middle\" font-size=\"" +
                        coordinate(title_type.size) + "\"");
  const Type caption_type{0.8 * f.type.size};
  svg += text_lines(
      f.caption, f.margin, f.height - f.caption_height + caption_type.size,
      caption_type.line(),
      " fill=\"#555555\" font-size=\"" + coordinate(caption_type.size) + "\"");
  append_axes(f, x, y, x_ticks, y_ticks, &svg);
  if (!f.legend.heading.empty()) {
    const double hx = f.legend.beside ? f.right + f.margin : f.margin;
    const double hy = f.legend.beside
                          ? f.top + 0.2 * f.type.size
                          : f.height - f.caption_height - f.legend.height;
    svg += text_lines(f.legend.heading, hx,
                      hy + 0.5 * f.type.line() + 0.35 * f.type.size,
                      f.type.line(), " font-weight=\"bold\"");
  }
  size_t line_index = 0, reference_index = 0;
  std::vector<PlacedLabel> placed;
  std::string labels;
  for (size_t i = 0; i < series.size(); ++i) {
    const LineStyle style = series[i].reference
                                ? reference_style(reference_index++)
                                : line_style(line_index++);
    if (settings.error_bars || series[i].reference) {
      append_points(f, x, y, series[i], style, i, &placed, &svg, &labels);
    } else {
      append_steps(f, x, y, settings, series[i], style, i, series.size(), &svg);
    }
    append_legend_entry(f, series[i], style, i, &svg);
  }
  if (!labels.empty()) svg += "<g>\n" + labels + "</g>\n";
  return svg + "</svg>\n";
}
