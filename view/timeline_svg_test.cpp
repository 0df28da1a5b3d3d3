#include "timeline_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

TEST(RoundTicks, Steps) {
  // The smallest step of 1, 2 or 5 times a power of ten that is no less
  // than an eighth of the window.
  EXPECT_EQ(round_ticks(0, 46, 8), (std::vector<double>{0, 10, 20, 30, 40}));
  EXPECT_EQ(round_ticks(11, 31, 8), (std::vector<double>{15, 20, 25, 30}));
  EXPECT_EQ(round_ticks(-3, 3, 8),
            (std::vector<double>{-3, -2, -1, 0, 1, 2, 3}));
  // A step below the spacing of reals this large neither stalls nor repeats.
  EXPECT_EQ(round_ticks(1e17, 1e17 + 16, 8),
            (std::vector<double>{1e17, 1e17 + 16}));
  EXPECT_TRUE(round_ticks(0, INFINITY, 8).empty());
  // Windows at the ends of the reals: finite ticks within them.
  for (const auto& [from, until] : {std::pair<double, double>{-1e308, 1e308},
                                    {0, 2.2250738585072014e-308},
                                    {0, 5e-324},
                                    {1e-320, 3e-320}}) {
    const std::vector<double> ticks = round_ticks(from, until, 8);
    EXPECT_FALSE(ticks.empty()) << from << " " << until;
    for (double t : ticks) {
      EXPECT_TRUE(std::isfinite(t) && t >= from && t <= until) << t;
    }
  }
  EXPECT_EQ(round_ticks(0, 6250, 8),
            (std::vector<double>{0, 1000, 2000, 3000, 4000, 5000, 6000}));
}

TEST(WindowPosition, FiniteForEveryFiniteWindow) {
  const double largest = std::numeric_limits<double>::max();
  const struct {
    TimeWindow window;
    double t;
    double position;
  } rows[] = {
      {{0, 20, 0}, 5, 0.25},
      {{-largest, largest, 0}, 0, 0.5},
      {{-largest, largest, 0}, largest, 1},
      {{0, 2.2250738585072014e-308, 0}, 1.1125369292536007e-308, 0.5},
      {{0, 1e-310, 0}, 1e-310, 1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(window_position(row.t, row.window), row.position) << row.t;
  }
}

TEST(PlotTimeline, SmallPlot) {
  Timeline timeline;
  timeline.rows = {{"on0", true, {{0, 4, 4}, {10, 14, 4}}, {}},
                   {"a<&>", false, {{5, 5, 0}}, {{2, 3, 1}}}};
  timeline.window = TimeWindow{0, 20, 3};
  timeline.total_nodes = 3;
  timeline.total_wakeups = 5;
  const std::string svg = plot_timeline(timeline);
  EXPECT_NE(svg.find("Nodes 2 of 3, time 0 to 20: 3 of 5 wake-ups shown"),
            std::string::npos);
  // The sender's row is shaded and labelled; bars at x = 110 + t * 50.
  EXPECT_NE(svg.find("<text x=\"10\" y=\"60\">on0 (sender)</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"110\" y=\"51\" width=\"200\" height=\"12\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"610\" y=\"51\" width=\"200\" height=\"12\"/>"),
            std::string::npos);
  // A zero-length wake-up is a thin bar; the key's XML characters escaped.
  EXPECT_NE(svg.find("<rect x=\"360\" y=\"69\" width=\"0.25\" height=\"12\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find(">a&lt;&amp;&gt;</text>"), std::string::npos);
  // A meeting is a band under the row's bars, [2,3) at x = 210 to 260.
  EXPECT_NE(svg.find("<g fill=\"#2b8a3e\">\n<rect x=\"210\" y=\"81.5\" "
                     "width=\"50\" height=\"2.5\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find(">shared with the sender</text>"), std::string::npos);
  EXPECT_NE(svg.find(">20</text>"), std::string::npos);  // the last tick
}

}  // namespace
