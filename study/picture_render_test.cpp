#include "study/picture_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "study/study_plot.h"

#ifdef SCENARIOS_HAVE_RSVG
#include <librsvg/rsvg.h>
#endif

namespace {

// A picture of `lines` lines with long, hostile labels.
std::string hostile_picture(size_t lines, double width, double font_size) {
  std::vector<PlotSeries> series;
  for (size_t i = 0; i < lines; ++i) {
    PlotSeries s;
    s.label = "wakeupfor=" + std::to_string(i) + " <&> \"é€\" " +
              std::string(i % 3 == 0 ? 90 : 5, 'W');
    s.points = {
        {1e-9, static_cast<double>(i), 0.5, 0, "a point <label>"},
        {1e12, -1e3 * static_cast<double>(i), 0, 0, std::string(60, 'M')}};
    series.push_back(s);
  }
  PlotSettings settings;
  settings.title = std::string(200, 'T') + " & <title>";
  settings.x_label = std::string(150, 'X') + " (time units)";
  settings.y_label = std::string(150, 'Y') + " (power × time units)";
  settings.width = width;
  settings.font_size = font_size;
  std::string err;
  return plot_svg(series, settings, &err);
}

uint32_t big_endian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) {
    v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return v;
}

}  // namespace

TEST(PictureRender, SvgIsItselfAndOtherFormatsAreRefused) {
  std::string out, err;
  EXPECT_TRUE(render_picture("<svg/>", "svg", 300, &out, &err));
  EXPECT_EQ(out, "<svg/>");
  EXPECT_FALSE(render_picture("<svg/>", "gif", 300, &out, &err));
  EXPECT_EQ(err, "a picture is svg, pdf or png, not gif");
  if (!renders_format("pdf", &err)) {
    EXPECT_FALSE(render_picture("<svg/>", "pdf", 300, &out, &err));
    EXPECT_NE(err.find("built without librsvg"), std::string::npos);
  }
}

TEST(PictureRender, PdfAndPngAreWholeAndAlike) {
  std::string pdf, again, png, err;
  if (!renders_format("pdf", &err)) GTEST_SKIP() << err;
  const std::string svg = hostile_picture(3, 252, 8);
  ASSERT_TRUE(render_picture(svg, "pdf", 300, &pdf, &err)) << err;
  ASSERT_TRUE(render_picture(svg, "pdf", 300, &again, &err)) << err;
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
  EXPECT_EQ(pdf, again);                                // no time of making
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);  // fonts embedded
  ASSERT_TRUE(render_picture(svg, "png", 144, &png, &err)) << err;
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(big_endian(png, 16), 504u);  // 252 pixels at 144 / 72
  EXPECT_FALSE(render_picture("<svg", "png", 300, &png, &err));
  EXPECT_EQ(err.compare(0, 24, "cannot read the picture:"), 0) << err;
  EXPECT_TRUE(png.empty());
}

#ifdef SCENARIOS_HAVE_RSVG
TEST(PictureRender, EveryTextStaysWithinTheCanvas) {
  // What librsvg draws, with the fonts' own widths, stays on the canvas for
  // a column and a page, 1 and 40 lines, small and large type.
  const struct {
    size_t lines;
    double width, font_size;
  } kRows[] = {{1, 252, 8},  {40, 252, 8},  {1, 504, 9},
               {40, 504, 9}, {16, 504, 14}, {5, 252, 12}};
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    const std::string svg =
        hostile_picture(kRows[r].lines, kRows[r].width, kRows[r].font_size);
    ASSERT_FALSE(svg.empty()) << "row " << r;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    ASSERT_NE(handle, nullptr) << "row " << r;
    double w = 0, h = 0;
    ASSERT_TRUE(rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h));
    EXPECT_EQ(w, kRows[r].width) << "row " << r;
    const RsvgRectangle viewport = {0, 0, w, h};
    RsvgRectangle ink, logical;
    ASSERT_TRUE(rsvg_handle_get_geometry_for_layer(handle, nullptr, &viewport,
                                                   &ink, &logical, &error))
        << "row " << r;
    EXPECT_GE(ink.x, -0.5) << "row " << r;
    EXPECT_GE(ink.y, -0.5) << "row " << r;
    EXPECT_LE(ink.x + ink.width, w + 0.5) << "row " << r;
    EXPECT_LE(ink.y + ink.height, h + 0.5) << "row " << r;
    g_object_unref(handle);
  }
}
#endif
