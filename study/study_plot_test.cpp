#include "study/study_plot.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>

namespace {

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
    std::vector<double> ticks;
  } kRows[] = {
      {0, 1, false, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {0, 150, false, {0, 50, 100, 150}},
      {0.1, 0.5, false, {0.1, 0.2, 0.3, 0.4, 0.5}},
      {-3, 7, false, {-2, 0, 2, 4, 6}},
      {1, 1000, true, {1, 10, 100, 1000}},
      {1, 10, true, {1, 2, 5, 10}},
  };
  for (const auto& row : kRows) {
    const std::vector<double> ticks = axis_ticks(row.low, row.high, row.log, 5);
    ASSERT_EQ(ticks.size(), row.ticks.size()) << row.low << " " << row.high;
    for (size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_NEAR(ticks[i], row.ticks[i], 1e-12) << row.low << " " << i;
    }
  }
}

TEST(StudyPlot, EveryTextFitsAndTheXmlIsWellFormed) {
  PlotSettings settings;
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
  EXPECT_NE(svg.find("\xE2\x82\xAC"), std::string::npos);
  EXPECT_NE(svg.find("&lt;&amp;&gt; &quot;quoted&quot;"), std::string::npos);
  EXPECT_EQ(svg.find(std::string(120, 'T')), std::string::npos);
  EXPECT_EQ(svg.find(std::string(45, 'q')), std::string::npos);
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
  EXPECT_EQ(plot_svg({{"a", {}}}, PlotSettings(), &err), "");
  EXPECT_EQ(err, "nothing to draw: no group has the figure");
}
