#include "view/timeline_svg.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Parses `svg` as XML; returns the text of the label of row `row` (the
// second text element after the title, caption and legend), or fails.
std::string parsed_row_label(const std::string& svg, size_t row) {
  xmlDocPtr doc = xmlReadMemory(
      svg.data(), static_cast<int>(svg.size()), "plot.svg", nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  EXPECT_NE(doc, nullptr) << svg.substr(0, 2000);
  if (doc == nullptr) return "";
  // The texts in order: title, caption, four legend words, then a label
  // for each row.
  std::vector<std::string> texts;
  for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n != nullptr;
       n = n->next) {
    if (n->type != XML_ELEMENT_NODE ||
        std::string(reinterpret_cast<const char*>(n->name)) != "text") {
      continue;
    }
    xmlChar* content = xmlNodeGetContent(n);
    texts.emplace_back(reinterpret_cast<const char*>(content));
    xmlFree(content);
  }
  xmlFreeDoc(doc);
  return texts.size() > 6 + row ? texts[6 + row] : "";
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

TEST(RoundTicks, FewInOrderAndToldApartForAnyWindow) {
  const double largest = std::numeric_limits<double>::max();
  const double least = std::numeric_limits<double>::denorm_min();
  const std::pair<double, double> kRows[] = {
      {1, std::nextafter(1.0, 2.0)},          // 0: an ulp wide
      {1e20, std::nextafter(1e20, 1e21)},     // 1: an ulp of 16384
      {1e20, 1e20 + 3 * 16384},               // 2: steps below the ulp
      {-largest, largest},                    // 3: the widest
      {largest / 2, largest},                 // 4
      {0, least},                             // 5: the narrowest
      {least, 7 * least},                     // 6
      {-1e-300, 1e-300},                      // 7
      {1e300, std::nextafter(1e300, 1e301)},  // 8
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const auto& [from, until] = kRows[r];
    const std::vector<double> ticks = round_ticks(from, until, 8);
    EXPECT_GE(ticks.size(), 2u) << "row " << r;
    EXPECT_LE(ticks.size(), 18u) << "row " << r;
    for (size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_TRUE(std::isfinite(ticks[i])) << "row " << r;
      EXPECT_GE(ticks[i], from) << "row " << r << " tick " << i;
      EXPECT_LE(ticks[i], until) << "row " << r << " tick " << i;
      if (i > 0) {
        EXPECT_LT(ticks[i - 1], ticks[i]) << "row " << r;
      }
    }
    const std::vector<std::string> labels = time_labels(ticks);
    for (size_t i = 1; i < labels.size(); ++i) {
      EXPECT_NE(labels[i - 1], labels[i]) << "row " << r << " tick " << i;
    }
  }
  // Twelve digits where they tell the ticks apart, as ever.
  EXPECT_EQ(time_labels({0, 0.1, 1e20}),
            (std::vector<std::string>{"0", "0.1", "1e+20"}));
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
  // The caption takes two lines, the rows begin below them. The sender's
  // row is shaded and labelled; bars at x = 110 + t * 50.
  EXPECT_NE(svg.find("<text x=\"10\" y=\"75\">on0 (sender)</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"110\" y=\"66\" width=\"200\" height=\"12\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"610\" y=\"66\" width=\"200\" height=\"12\"/>"),
            std::string::npos);
  // A zero-length wake-up is a thin bar; the key's XML characters escaped.
  EXPECT_NE(svg.find("<rect x=\"360\" y=\"84\" width=\"0.25\" height=\"12\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find(">a&lt;&amp;&gt;</text>"), std::string::npos);
  // A meeting is a band under the row's bars, [2,3) at x = 210 to 260.
  EXPECT_NE(svg.find("<g fill=\"#2b8a3e\">\n<rect x=\"210\" y=\"96.5\" "
                     "width=\"50\" height=\"2.5\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find(">shared with the sender</text>"), std::string::npos);
  EXPECT_EQ(svg.find("#212529\" stroke-width"),
            std::string::npos);                          // none known
  EXPECT_NE(svg.find(">20</text>"), std::string::npos);  // the last tick

  // A window an ulp wide: its ends and ticks told apart.
  timeline.window = TimeWindow{1e20, std::nextafter(1e20, 1e21), 0};
  const std::string narrow = plot_timeline(timeline);
  EXPECT_NE(narrow.find("time 1e+20 to 1.0000000000000002e+20: "),
            std::string::npos);
  EXPECT_NE(narrow.find(">1.0000000000000002e+20</text>"), std::string::npos);
}

// Keys that XML cannot carry as they are come out as a document that an
// XML parser reads, with the label shown as the escape says.
TEST(PlotTimeline, AwkwardKeysMakeWellFormedXml) {
  const struct {
    std::string key;
    std::string label;
  } rows[] = {
      {"on0", "on0"},
      {"a<&>\"'b", "a<&>\"'b"},
      {"]]> <!-- -->", "]]> <!-- -->"},
      {"\xef\xbf\xbe\xef\xbf\xbf", "??"},  // U+FFFE and U+FFFF
      {"\xed\xb0\x80", "???"},             // a lone surrogate's bytes
      {std::string("nul\0", 4), "nul?"},
      {"\x01\x1b[2J\x7f", "??[2J?"},
      {"line\nbreak", "line?break"},
      {"\xff\xfe", "??"},
      {"tab\tbed", "tab\tbed"},
      {"caf\xc3\xa9 \xf0\x9f\x93\xa1", "caf\xc3\xa9 \xf0\x9f\x93\xa1"},
      {std::string(4096, 'k'), std::string(4096, 'k')},
  };
  for (const auto& row : rows) {
    Timeline timeline;
    timeline.rows = {{row.key, false, {{0, 4, 4}}, {{1, 2, 1}}}};
    timeline.window = TimeWindow{0, 20, 1};
    timeline.total_nodes = 1;
    timeline.total_wakeups = 1;
    EXPECT_EQ(parsed_row_label(plot_timeline(timeline), 0), row.label)
        << row.label;
  }
}

}  // namespace
