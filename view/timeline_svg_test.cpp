#include "timeline_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

NodeWakeups node(const char* key, bool sender, std::vector<double> starts,
                 double length) {
  NodeWakeups n;
  n.key = key;
  n.is_sender = sender;
  n.lengths.assign(starts.size(), length);
  n.starts = std::move(starts);
  return n;
}

TEST(ChooseWindow, DefaultHoldsAtMostMaxBars) {
  // Two nodes with starts every 10: the 5th smallest start ends the window.
  const std::vector<NodeWakeups> shown = {
      node("on0", true, {0, 10, 20, 30, 40}, 4),
      node("on1", false, {2, 12, 22, 32, 42}, 4)};
  const struct {
    const char* name;
    PlotOptions options;
    double from, until;
    uint64_t bars;
  } rows[] = {
      {"everything fits", {}, 0, 46, 10},
      {"four bars", {32, false, 0, false, 0, 4}, 0, 20, 4},
      {"from 15", {32, true, 15, false, 0, 3}, 15, 30, 3},
      {"from and until", {32, true, 11, true, 31, 20000}, 11, 31, 5},
  };
  for (const auto& row : rows) {
    const TimeWindow w = choose_window(shown, row.options);
    EXPECT_EQ(w.from, row.from) << row.name;
    EXPECT_EQ(w.until, row.until) << row.name;
    EXPECT_EQ(w.bars, row.bars) << row.name;
  }
}

TEST(ChooseWindow, ExtremeRealsGiveAUsableWindow) {
  const std::vector<NodeWakeups> shown = {node("on0", true, {1e308}, 1e308)};
  const TimeWindow w = choose_window(shown, PlotOptions());
  EXPECT_EQ(w.from, 0);
  EXPECT_EQ(w.until, std::numeric_limits<double>::max());
  EXPECT_EQ(w.bars, 1u);
}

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
  EXPECT_EQ(round_ticks(0, 6250, 8),
            (std::vector<double>{0, 1000, 2000, 3000, 4000, 5000, 6000}));
}

TEST(PlotTimeline, SmallPlot) {
  PlotInput input;
  input.shown = {node("on0", true, {0, 10}, 4), node("a<&>", false, {5}, 0)};
  input.total_nodes = 3;
  input.total_wakeups = 5;
  PlotOptions options;
  options.has_until = true;
  options.until = 20;
  const std::string svg = plot_timeline(input, options);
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
  EXPECT_NE(svg.find(">20</text>"), std::string::npos);  // the last tick
}

}  // namespace
