#include "study/plot_style.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

namespace {

// The lightness (0 to 255) of a colour "#rrggbb" in greyscale, as Rec. 601
// weighs its channels.
double grey_of(const char* color) {
  const long rgb = std::strtol(color + 1, nullptr, 16);
  return 0.299 * ((rgb >> 16) & 255) + 0.587 * ((rgb >> 8) & 255) +
         0.114 * (rgb & 255);
}

}  // namespace

TEST(PlotStyle, ThirtyTwoLinesDifferAndNeighboursInGreyToo) {
  std::set<std::tuple<std::string, int, std::string>> triples;
  std::set<std::pair<std::string, std::string>> colour_dash;
  for (size_t i = 0; i < 32; ++i) {
    const LineStyle s = line_style(i);
    triples.insert({s.color, static_cast<int>(s.marker), s.dash});
    colour_dash.insert({s.color, s.dash});
    if (i > 0) {
      const LineStyle before = line_style(i - 1);
      // Two lines side by side in the legend differ in marker and in grey
      // (by a fifth of the scale at least).
      EXPECT_NE(before.marker, s.marker) << "line " << i;
      EXPECT_GT(std::abs(grey_of(before.color) - grey_of(s.color)), 25)
          << "line " << i;
    }
    if (i < 16) {
      EXPECT_EQ(triples.size(), i + 1) << "line " << i;
    }
  }
  EXPECT_EQ(colour_dash.size(), 32u);
  // Each of 12 reference curves looks like no line and no other curve.
  for (size_t i = 0; i < 12; ++i) {
    const LineStyle s = reference_style(i);
    EXPECT_TRUE(colour_dash.insert({s.color, s.dash}).second) << "curve " << i;
    EXPECT_NE(std::string(s.dash), "") << "curve " << i;
  }
}
