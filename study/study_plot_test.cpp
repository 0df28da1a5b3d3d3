/*
 * Exercises plot_svg() and axis_ticks() from outside, with literal data and no state carried from
 * one test to the next. The tick tests compare numbers; the picture tests take the returned SVG as
 * plain text, have libxml2 parse it, then search it for fragments such as an anchor attribute or a
 * path's first command. Those fragments are matched character by character, so a change in the
 * order or spelling of the SVG's attributes fails tests even where the picture looks the same. Two
 * helpers further down, texts_of() and lines_of(), do the searching for the last test.
 */
#include "study/study_plot.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>

namespace {

// An empty string is no document and gives false, so asserting this on a refused picture fails as
// well, and the err streamed after it tells why. XML_PARSE_NONET keeps the parser off the network.
// The parsed tree belongs to the caller, hence the free before returning.
bool well_formed(const std::string& svg) {
  xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()),
                                "plot.svg", nullptr, XML_PARSE_NONET);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

}  // namespace

TEST(StudyPlot, TicksAreRound) {
  const struct {
    double low, high;
    bool log;
    // The ticks expected for a count of 5. From -3 to 7 the step is 2 and the ticks are its
    // multiples inside the range, -2 to 6, not the ends. On a logarithmic axis the span decides:
    // 0.45 to 120 is about 2.4 decades and gets the 2s and 5s, 0.9 to 1100 is about 3.1 and gets
    // powers of ten alone.
    std::vector<double> ticks;
  } kRows[] = {
      {0, 1, false, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {0, 150, false, {0, 50, 100, 150}},
      {0.1, 0.5, false, {0.1, 0.2, 0.3, 0.4, 0.5}},
      {-3, 7, false, {-2, 0, 2, 4, 6}},
      {1, 1000, true, {1, 10, 100, 1000}},
      {1, 10, true, {1, 2, 5, 10}},
      // Under 3 decades, though the ends touch 4: 2 and 5 times them too.
      {0.5, 20, true, {0.5, 1, 2, 5, 10, 20}},
      {0.45, 120, true, {0.5, 1, 2, 5, 10, 20, 50, 100}},
      {0.9, 1100, true, {1, 10, 100, 1000}},
  };
  for (const auto& row : kRows) {
    const std::vector<double> ticks = axis_ticks(row.low, row.high, row.log, 5);
    // Stops the test on a mismatch, since the loop below indexes row.ticks by the size of the
    // result.
    ASSERT_EQ(ticks.size(), row.ticks.size())
        << row.low << " " << row.high << ": "
        << ::testing::PrintToString(ticks);
    for (size_t i = 0; i < ticks.size(); ++i) {
      // A tolerance, because a multiple of a step need not be the literal's double: 3 * 0.1 is not
      // exactly 0.3.
      EXPECT_NEAR(ticks[i], row.ticks[i], 1e-12) << row.low << " " << i;
    }
  }
}

TEST(StudyPlot, EveryTextFitsAndTheXmlIsWellFormed) {
  PlotSettings settings;
  // 300 letters without a space, so wrapping has to break inside a word, then the characters XML
  // needs escaped.
  settings.title = std::string(300, 'T') + " <&> \"quoted\"";
  settings.x_label = "duty_cycle";
  settings.y_label = "first_meeting_mean";
  std::vector<PlotSeries> series = {
      {"n_nodes=10", {{0.1, 90, 20}, {0.2, 25, 4}, {0.5, 4, 1}}},
      {std::string(500, 'q') + "\xE2\x82\xAC", {{0.1, 95, 10}}},
  };
  std::string err;
  const std::string svg = plot_svg(series, settings, &err);
  ASSERT_FALSE(svg.empty()) << err;
  EXPECT_TRUE(well_formed(svg));
  // Wrapped, never cut: every character is there, in lines that fit.
  EXPECT_EQ(std::count(svg.begin(), svg.end(), 'T'), 300 + 1);  // + UTF-8
  // + quoted, &quot; twice
  EXPECT_EQ(std::count(svg.begin(), svg.end(), 'q'), 500 + 3);
  // The three bytes of one UTF-8 character at the end of the long label: a line broken between
  // them would split it.
  EXPECT_NE(svg.find("\xE2\x82\xAC"), std::string::npos);
  EXPECT_NE(svg.find("&lt;&amp;&gt; &quot;quoted&quot;"), std::string::npos);
  // A wrapped line ends in a tag, which interrupts the run of letters. No run of 120 in the title,
  // or of 45 in the narrower legend, means the breaks really happened.
  EXPECT_EQ(svg.find(std::string(120, 'T')), std::string::npos);
  EXPECT_EQ(svg.find(std::string(45, 'q')), std::string::npos);
  // Searches all text, labels included, so the names used in this test must not contain these
  // letters themselves.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);

  // One point alone, every y the same: still a picture with room.
  const std::string single =
      plot_svg({{"one", {{5, 3, 0}}}}, PlotSettings(), &err);
  EXPECT_TRUE(well_formed(single)) << err;
}

TEST(StudyPlot, RefusesWhatItCannotDraw) {
  PlotSettings settings;
  settings.log_y = true;
  std::string err;
  EXPECT_EQ(plot_svg({{"a", {{1, 0, 0}}}}, settings, &err), "");
  EXPECT_EQ(err, "a logarithmic axis cannot show 0");
  // A series without points counts as nothing to draw, just as no series would.
  EXPECT_EQ(plot_svg({{"a", {}}}, PlotSettings(), &err), "");
  EXPECT_EQ(err, "nothing to draw: no group has the figure");
}

TEST(StudyPlot, TicksStayFewInOrderAndWithinAnyRange) {
  // The smallest positive double, a subnormal, and the largest finite one. From -kMost to kMost
  // the difference high - low overflows to infinity, and near kLeast a step divided further
  // becomes 0. At 1e20 neighbouring doubles are 16384 apart, so row 2, like rows 0 and 1, holds no
  // double between its ends.
  constexpr double kLeast = 0x1p-1074, kMost = DBL_MAX;
  const double ulp_above_1 = std::nextafter(1.0, 2.0);
  const struct {
    double low, high;
    bool log;
  } kRows[] = {
      {1, ulp_above_1, false},                       // 0: an ulp apart
      {1e300, std::nextafter(1e300, kMost), false},  // 1: huge, an ulp
      {1e20, 1e20 + 16384, false},                   // 2: steps below it
      {-kMost, kMost, false},                        // 3: the widest
      {0, kLeast, false},                            // 4: subnormal
      {kLeast, 3 * kLeast, false},                   // 5
      {1e-310, 3e-310, false},                       // 6
      {-1e-300, 1e-300, false},                      // 7
      {kMost / 2, kMost, false},                     // 8
      {-1e-7, 1e-7 * (1 + 1e-15), false},            // 9
      {kLeast, kMost, true},                         // 10: every decade
      {1, ulp_above_1, true},                        // 11
      {1e-300, 1e300, true},                         // 12
      {1e307, kMost, true},                          // 13
      {3, std::nextafter(3.0, 4.0), true},           // 14
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const auto& row = kRows[r];
    for (int count : {5, 6}) {
      const std::vector<double> ticks =
          axis_ticks(row.low, row.high, row.log, count);
      // 12 ticks for a count of 5, 14 for 6. Row 10 spans more than 600 decades, so powers of ten
      // have to be skipped to stay within it.
      EXPECT_LE(ticks.size(), static_cast<size_t>(2 * count + 2))
          << "row " << r;
      // Only linear axes promise two ticks. Row 14, from 3 to the next double, holds no power of
      // ten nor 2 or 5 times one, so an empty result is right there.
      if (!row.log) {
        EXPECT_GE(ticks.size(), 2u) << "row " << r;
      }
      for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_TRUE(std::isfinite(ticks[i])) << "row " << r;
        // No tolerance here: a tick that rounding pushes an ulp past an end would lie outside the
        // axis.
        EXPECT_GE(ticks[i], row.low) << "row " << r << " tick " << i;
        EXPECT_LE(ticks[i], row.high) << "row " << r << " tick " << i;
        if (i > 0) {
          // Strict, so two ticks that round to the same double fail.
          EXPECT_LT(ticks[i - 1], ticks[i]) << "row " << r;
        }
      }
    }
  }
}

TEST(StudyPlot, PicturesOfAnyRangeHaveDistinctLabels) {
  const double ulp_above_1 = std::nextafter(1.0, 2.0);
  const struct {
    double x0, x1, y0, y1;
    bool log_x, log_y;
  } kRows[] = {
      {1, ulp_above_1, 5, 5, false, false},  // the filed sweep: poff 1, 1+ulp
      {1e20, 1e20 + 16384, 1, std::nextafter(1.0, 0.0), false, false},
      {-DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, false, false},
      {0x1p-1074, 0x1p-1073, 0x1p-1074, 0x1p-1074, false, false},
      {0x1p-1074, DBL_MAX, DBL_MAX, DBL_MAX, true, true},
      {1, ulp_above_1, 1e-300, 1e300, true, true},
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const auto& row = kRows[r];
    PlotSettings settings;
    settings.log_x = row.log_x;
    settings.log_y = row.log_y;
    std::string err;
    // The first point's half-width of 1e300 is part of the trial. Added to DBL_MAX it overflows to
    // infinity, and in the last row it takes the interval's low end far below 0 on a logarithmic
    // axis. The picture must be drawn all the same: there only the value itself has to be above 0.
    const std::string svg =
        plot_svg({{"a", {{row.x0, row.y0, 1e300}, {row.x1, row.y1, 0}}}},
                 settings, &err);
    ASSERT_FALSE(svg.empty()) << "row " << r << ": " << err;
    EXPECT_TRUE(well_formed(svg)) << "row " << r;
    EXPECT_EQ(svg.find("nan"), std::string::npos) << "row " << r;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << "row " << r;
    // The x axis's labels: a few, no two alike.
    std::vector<std::string> labels;
    // Ends with the bracket that closes the tag, so what follows is the element's content.
    const std::string mark = "text-anchor=\"middle\">";
    for (size_t at = svg.find(mark); at != std::string::npos;
         at = svg.find(mark, at + 1)) {
      const size_t from = at + mark.size();
      const std::string label = svg.substr(from, svg.find('<', from) - from);
      // An element whose content opens with a nested tag yields an empty string here and is passed
      // over.
      if (label == "a" || label.empty()) continue;  // the axis's name
      labels.push_back(label);
    }
    // A logarithmic axis may show a single label: from 1 to the next double the only power of ten
    // is 1.
    EXPECT_GE(labels.size(), row.log_x ? 1u : 2u) << "row " << r << "\n" << svg;
    EXPECT_LE(labels.size(), 14u) << "row " << r;
    std::vector<std::string> sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    // Sorting a copy brings equal labels together for adjacent_find(), while the message still
    // prints them in the picture's order.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "row " << r << ": " << ::testing::PrintToString(labels);
  }
}

TEST(StudyPlot, AShareAxisReachesOneWhateverTheData) {
  // A curve that stops at 0.3: the axis still shows 1 (where the receivers
  // that remain undiscovered would take it), and only with y_to_one.
  PlotSeries line;
  line.label = "km";
  line.points = {{10, 0.1, 0}, {20, 0.3, 0}};
  for (const bool to_one : {false, true}) {
    PlotSettings settings;
    settings.error_bars = false;
    settings.y_to_one = to_one;
    std::string err;
    const std::string svg = plot_svg({line}, settings, &err);
    ASSERT_TRUE(well_formed(svg)) << err;
    // Matches a whole label, from bracket to bracket. The x axis runs from about 10 to 20, so only
    // the y axis can supply it.
    EXPECT_EQ(svg.find(">1.0</text>") != std::string::npos, to_one) << to_one;
  }
}

TEST(StudyPlot, AxesEndNearTheDataInOneNotation) {
  // The x axis's tick labels of a line over [x0, x1]: they end where the
  // data do (padded by a few percent, not to the next round step), and are
  // all written alike.
  const struct {
    double x0, x1;
    std::vector<std::string> ticks;
    // Goes inside the brackets of the axis's name, before the unit: "x (time units)" becomes "x
    // (×10⁶ time units)", and a tick at 200000 then reads 0.2.
    const char* factor;  // in the axis's name, or ""
  } kRows[] = {
      {0, 0.2, {"0.00", "0.05", "0.10", "0.15", "0.20"}, ""},        // 0
      {0, 1e6, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, "×10⁶"},  // 1
      {-3, 7, {"-2", "0", "2", "4", "6"}, ""},                       // 2
      {5, 5, {"4.8", "4.9", "5.0", "5.1", "5.2"}, ""},  // 3: 4% about one
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    PlotSettings settings;
    settings.x_label = "x (time units)";
    std::string err;
    const std::string svg = plot_svg(
        {{"a", {{kRows[r].x0, 1, 0}, {kRows[r].x1, 2, 0}}}}, settings, &err);
    ASSERT_TRUE(well_formed(svg)) << "row " << r << ": " << err;
    std::vector<std::string> ticks;
    const std::string mark = "text-anchor=\"middle\">";
    for (size_t at = svg.find(mark); at != std::string::npos;
         at = svg.find(mark, at + 1)) {
      const size_t from = at + mark.size();
      // Tick labels are written straight into their text element, the axis's name inside a tspan,
      // which tells the two apart under the same anchor.
      if (svg.compare(from, 6, "<tspan") == 0) continue;  // the axis's name
      ticks.push_back(svg.substr(from, svg.find('<', from) - from));
    }
    EXPECT_EQ(ticks, kRows[r].ticks) << "row " << r;
    const std::string name = std::string("x (") + kRows[r].factor +
                             (kRows[r].factor[0] ? " " : "") + "time units)";
    EXPECT_NE(svg.find(">" + name + "<"), std::string::npos)
        << "row " << r << ": " << name;
    // No label may fall back to exponent notation such as 1e+06.
    EXPECT_EQ(svg.find("e+"), std::string::npos) << "row " << r;
  }
}

TEST(StudyPlot, AnIntervalByItsEndsIsDrawnFromEndToEnd) {
  // Ends symmetric about the value draw what the half-width draws; ends
  // that are not widen the axis to the high one.
  PlotSeries half, ends, lopsided;
  half.label = ends.label = lopsided.label = "line";
  half.points = {{1, 5, 2}, {2, 6, 1}};
  ends.points = half.points;
  for (PlotPoint& p : ends.points) {
    p.has_ends = true;
    p.low = p.y - p.ci95;
    p.high = p.y + p.ci95;
    // Cleared only after both ends are taken from it, so that the picture can come from low and
    // high alone: 3 to 7 for the first point, 5 to 7 for the second.
    p.ci95 = 0;
  }
  lopsided.points = ends.points;
  // The second interval now runs from 5 to 100 about a value of 6, so a label of 100 can only come
  // from the high end.
  lopsided.points[1].high = 100;
  PlotSettings settings;
  std::string err;
  const std::string by_half = plot_svg({half}, settings, &err);
  ASSERT_TRUE(well_formed(by_half)) << err;
  // Equal byte for byte, not merely alike.
  EXPECT_EQ(plot_svg({ends}, settings, &err), by_half);
  const std::string wide = plot_svg({lopsided}, settings, &err);
  ASSERT_TRUE(well_formed(wide)) << err;
  EXPECT_NE(wide.find(">100</text>"), std::string::npos) << wide;
}

TEST(StudyPlot, EachReferenceCurveHasAStyleAndLegendEntryOfItsOwn) {
  std::vector<PlotSeries> series = {{"nodes = 10", {{1, 5, 1}, {2, 3, 1}}}};
  for (int k = 0; k < 6; ++k) {
    PlotSeries curve;
    curve.label = "model " + std::to_string(k);
    curve.reference = true;
    curve.points = {{1, 4.0 + k}, {2, 2.0 + k}};
    series.push_back(curve);
  }
  std::string err;
  const std::string svg = plot_svg(series, PlotSettings(), &err);
  ASSERT_FALSE(svg.empty()) << err;
  // The legend's samples are the paths "M x y H x": one per line, each of
  // its own colour and dashes.
  std::set<std::string> looks;
  size_t samples = 0;
  for (size_t at = svg.find("<path d=\"M"); at != std::string::npos;
       at = svg.find("<path d=\"M", at + 1)) {
    const std::string element = svg.substr(at, svg.find("/>", at) - at);
    // Keeps the paths with a horizontal stroke command, which the legend's samples have, and drops
    // the curves.
    if (element.find(" H") == std::string::npos) continue;
    ++samples;
    const size_t stroke = element.find("stroke=");
    const size_t fill = element.find(" fill=");
    const size_t dash = element.find("stroke-dasharray=");
    // The key runs from the stroke attribute up to fill, plus the dashes and what follows them
    // where there are any; a solid line has the first part alone. It relies on stroke standing
    // before fill in the element.
    looks.insert(element.substr(stroke, fill - stroke) +
                 (dash == std::string::npos ? "" : element.substr(dash)));
  }
  EXPECT_EQ(samples, 7u);
  // The set drops repeats, so 7 looks from 7 samples means that no two lines share one.
  EXPECT_EQ(looks.size(), 7u) << svg;
  for (int k = 0; k < 6; ++k) {
    EXPECT_NE(svg.find(">model " + std::to_string(k) + "<"), std::string::npos)
        << k;
  }
}

namespace {

// The texts of class `cls` in `svg`: their x, y and text.
struct PlacedText {
  double x, y;
  std::string text;
};
// Finds only elements whose class comes first and x next, and returns them in document order with
// their text still escaped. std::stod() stops at the closing quote, so the number needs no cutting
// out.
std::vector<PlacedText> texts_of(const std::string& svg, const char* cls) {
  std::vector<PlacedText> found;
  const std::string start = std::string("<text class=\"") + cls + "\" x=\"";
  for (size_t at = svg.find(start); at != std::string::npos;
       at = svg.find(start, at + 1)) {
    PlacedText t;
    t.x = std::stod(svg.substr(at + start.size()));
    t.y = std::stod(svg.substr(svg.find(" y=\"", at) + 4));
    const size_t open = svg.find('>', at) + 1;
    t.text = svg.substr(open, svg.find("</text>", open) - open);
    found.push_back(t);
  }
  return found;
}

// The <tspan>s of the first <text> whose attributes hold `attribute`.
std::vector<std::string> lines_of(const std::string& svg,
                                  const std::string& attribute) {
  std::vector<std::string> lines;
  for (size_t at = svg.find("<text "); at != std::string::npos;
       at = svg.find("<text ", at + 1)) {
    const size_t close = svg.find('>', at);
    // Looks in the opening tag only, so the same characters in a text's content do not count.
    if (svg.substr(at, close - at).find(attribute) == std::string::npos) {
      continue;
    }
    const size_t end = svg.find("</text>", at);
    // When no tspan is left, find() returns npos, the largest size_t, which also ends the loop.
    for (size_t t = svg.find("<tspan", at); t < end;
         t = svg.find("<tspan", t + 1)) {
      const size_t open = svg.find('>', t) + 1;
      lines.push_back(svg.substr(open, svg.find("</tspan>", open) - open));
    }
    // Only the first match is read. No match gives an empty list, which is how the last test sees
    // that a picture has no title.
    return lines;
  }
  return lines;
}

}  // namespace

TEST(StudyPlot, AColumnsPictureKeepsItsTitleLegendAndLabelsSmall) {
  PlotSettings settings;
  // 3.5 inches at 72 pixels to the inch, below the 400 pixels under which the legend goes beneath
  // the plot.
  settings.width = 252;  // --size column
  settings.caption = "scenarios 1.1.0.";
  std::vector<PlotSeries> series;
  // Six lines of long names, three of them with a point at one setting,
  // "0.5%", all but on one spot; others crowd one corner.
  for (int k = 0; k < 6; ++k) {
    PlotSeries line;
    line.label = "nodes = " + std::to_string(10 * (k + 1)) +
                 ", wake-up period = 200 time units";
    for (int i = 0; i < 5; ++i) {
      // All six lines start within x 1 to 1.05 and y 100 to 101, each with the label "0.5%", so
      // those labels compete for one spot.
      PlotPoint p{1.0 + i + 0.01 * k, 100.0 / (1 + i) + 0.2 * k, 1};
      p.label = i == 0 ? "0.5%" : std::to_string(i) + "%";
      if (k >= 3 && i > 0) p.label = "wake-up length = " + std::to_string(i);
      line.points.push_back(p);
    }
    series.push_back(line);
  }
  const struct {
    const char* tag;
    std::string title;
    std::vector<std::string> lines;  // the title's
    // Text moved out of the title comes first in the caption, with a capital and a full stop,
    // ahead of settings.caption: "a point per setting" turns into "A point per setting".
    const char* caption_starts;
  } kRows[] = {
      {"short: as it is",
       "Energy against latency",
       {"Energy against latency"},
       "scenarios"},
      {"long, with a colon: its head, the rest in the caption",
       "Energy per receiver against first meeting, mean, by nodes and "
       "wake-up period: a point per setting, means and 95% intervals over "
       "seeds",
       {"Energy per receiver against first meeting,",
        "mean, by nodes and wake-up period"},
       "A point per setting, means and 95% intervals over seeds. scenarios"},
      {"long, without a colon: all in the caption",
       std::string(40, 'w') + " " + std::string(40, 'v') + " " +
           std::string(40, 'u'),
       {},
       "Wwww"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    settings.title = row.title;
    std::string err;
    const std::string svg = plot_svg(series, settings, &err);
    ASSERT_FALSE(svg.empty()) << err;
    // Recognises the title by its font size, 1.15 times the default 9.
    EXPECT_EQ(lines_of(svg, "text-anchor=\"middle\" font-size=\"10.35\""),
              row.lines);
    std::string caption;
    const std::vector<std::string> caption_lines = lines_of(svg, "#555555");
    for (const std::string& line : caption_lines) {
      // Joins the wrapped lines with spaces, so that the comparison does not depend on where they
      // broke.
      caption += (caption.empty() ? "" : " ") + line;
    }
    // rfind() from position 0 can match only at the start, so this asks whether the caption begins
    // with the text.
    EXPECT_EQ(caption.rfind(row.caption_starts, 0), 0u) << caption;

    // No two point labels meet (their boxes at least half a font size a
    // character), and "0.5%" is said once at its spot.
    const std::vector<PlacedText> labels = texts_of(svg, "point-label");
    // Of the 30 labelled points only 4 labels are required: one may be left out, but not overlap
    // another.
    ASSERT_GE(labels.size(), 4u);
    size_t half = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      half += labels[i].text == "0.5%";
      for (size_t j = 0; j < i; ++j) {
        const PlacedText &a = labels[i], &b = labels[j];
        // The label's font size, 7.65. A character is taken as at least 3.825 wide, so "0.5%"
        // covers 15.3 pixels from its x, and two labels clash when they overlap across and their y
        // differ by less than 6.885.
        const double size = 0.85 * 9;
        const bool across =
            a.x < b.x + 0.5 * size * static_cast<double>(b.text.size()) &&
            b.x < a.x + 0.5 * size * static_cast<double>(a.text.size());
        const bool up = std::fabs(a.y - b.y) < 0.9 * size;
        EXPECT_FALSE(across && up) << a.text << " meets " << b.text;
      }
    }
    EXPECT_EQ(half, 1u);
    // Over every line and marker, each on a halo: none is hidden.
    EXPECT_GT(svg.find("class=\"point-label\""), svg.rfind("<path d=\"M"));
    EXPECT_GT(svg.find("class=\"point-label\""),
              svg.rfind("<g class=\"points\">"));
    // Paints the outline before the letter's fill, so the halo does not eat into the letter.
    EXPECT_NE(svg.find("paint-order=\"stroke\">0.5%<"), std::string::npos);

    // The legend below: six long names within a fifth of the height, the
    // caption apart.
    const double height = std::stod(svg.substr(svg.find("height=\"") + 8));
    // The legend's first sample, "M x y H x", follows the points' group.
    const size_t sample =
        svg.find("<path d=\"M",
                 svg.find("</g>", svg.rfind("<g class=\"points\">"))) +
        10;
    // The 10 added above is the length of the searched text, so sample stands at the path's x and
    // the number after the next space is its y. One font size higher is taken as the legend's top.
    const double legend_top =
        std::stod(svg.substr(svg.find(' ', sample) + 1)) - 9;
    // What remains under that top once the caption is taken off, at 1.25 * 0.8 * 9 = 9 pixels a
    // line.
    const double legend_height =
        height - legend_top -
        1.25 * 0.8 * 9 * static_cast<double>(caption_lines.size());
    EXPECT_LT(legend_height / height, 0.2) << svg;
  }
}
