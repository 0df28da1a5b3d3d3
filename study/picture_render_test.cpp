/*
 * Checks rendered pictures by their bytes and pixels: refusals and their messages, the structure
 * of PDF and PNG, the size limits, text kept inside the canvas, line styles that stay apart in
 * grey, and metadata that can be read back. Tests that need PDF or PNG either ask renders_format
 * and skip with its message, or are compiled only with SCENARIOS_HAVE_RSVG, so a build without
 * librsvg still runs the rest. hostile_picture supplies a demanding SVG, big_endian reads a PNG's
 * number fields, and grey_sample renders a line style and decodes it again.
 */
#include "study/picture_render.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "study/study_plot.h"

#ifdef SCENARIOS_HAVE_RSVG
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#include "study/plot_style.h"

namespace {

// A picture of `lines` lines with long, hostile labels.
std::string hostile_picture(size_t lines, double width, double font_size) {
  std::vector<PlotSeries> series;
  for (size_t i = 0; i < lines; ++i) {
    PlotSeries s;
    // The label mixes characters that XML must escape with two-byte UTF-8 letters. Every third one
    // ends in 90 wide letters and the others in 5, so long and short labels meet in one legend.
    s.label = "wakeupfor=" + std::to_string(i) + " <&> \"é€\" " +
              std::string(i % 3 == 0 ? 90 : 5, 'W');
    // The two x values lie 21 powers of ten apart, and with 40 lines y runs from 39 down to
    // -39000, which strains the axes and their labels.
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
  // The error text is dropped here; EveryTextStaysWithinTheCanvas tests for an empty picture
  // instead.
  return plot_svg(series, settings, &err);
}

// Needs four bytes from `at` on. The bytes 00 00 01 F8 give 1 * 256 + 248 = 504.
uint32_t big_endian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Without the cast a byte of 0x80 or more would be negative where char is signed, and its sign
    // bits would overwrite the bytes already read.
    v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return v;
}

}  // namespace

TEST(PictureRender, SvgIsItselfAndOtherFormatsAreRefused) {
  std::string out, err;
  // A picture without a size passes as svg, since that path copies the text and never parses it.
  EXPECT_TRUE(render_picture("<svg/>", "svg", 300, {}, &out, &err));
  EXPECT_EQ(out, "<svg/>");
  EXPECT_FALSE(render_picture("<svg/>", "gif", 300, {}, &out, &err));
  EXPECT_EQ(err, "a picture is svg, pdf or png, not gif");
  // Runs only in a build without librsvg, where the refusal must come from render_picture as well
  // as from renders_format.
  if (!renders_format("pdf", &err)) {
    EXPECT_FALSE(render_picture("<svg/>", "pdf", 300, {}, &out, &err));
    EXPECT_NE(err.find("built without librsvg"), std::string::npos);
  }
}

TEST(PictureRender, PdfAndPngAreWholeAndAlike) {
  std::string pdf, again, png, err;
  if (!renders_format("pdf", &err)) GTEST_SKIP() << err;
  const std::string svg = hostile_picture(3, 252, 8);
  // Drawn twice from the same input, so that a time or any other varying value in the file would
  // show as a difference.
  ASSERT_TRUE(render_picture(svg, "pdf", 300, {}, &pdf, &err)) << err;
  ASSERT_TRUE(render_picture(svg, "pdf", 300, {}, &again, &err)) << err;
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  // The marker has 5 characters; searching the last 8 bytes leaves room for a line end after it.
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
  EXPECT_EQ(pdf, again);                                // no time of making
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);  // fonts embedded
  ASSERT_TRUE(render_picture(svg, "png", 144, {}, &png, &err)) << err;
  // Signature, chunk length, type, width and height take 8 + 4 + 4 + 4 + 4 = 24 bytes, so the
  // reads at 12 and 16 below stay inside.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(big_endian(png, 16), 504u);  // 252 pixels at 144 / 72
  // `png` still holds the picture drawn above, so finding it empty afterwards shows that a failure
  // clears old output.
  EXPECT_FALSE(render_picture("<svg", "png", 300, {}, &png, &err));
  // Just the 24 characters of our own prefix are compared; librsvg's wording follows them.
  EXPECT_EQ(err.compare(0, 24, "cannot read the picture:"), 0) << err;
  EXPECT_TRUE(png.empty());
}

TEST(PictureRender, RefusesASizeOutOfRangeByItsDimension) {
  std::string err;
  if (!renders_format("png", &err)) GTEST_SKIP() << err;
  const char kAcross[] =
      "cannot draw the picture: its size is not 1 to 32767 pixels across";
  const char kHigh[] =
      "cannot draw the picture: its size is not 1 to 32767 pixels high";
  const struct {
    // Sizes are kept as text so that a form such as 1e12 reaches the SVG's attribute unchanged.
    const char* width;
    const char* height;
    const char* format;
    unsigned dpi;
    const char* err;  // empty: drawn
  } kRows[] = {
      {"100", "40000", "png", 72, kHigh},      // 0: too tall
      {"100", "40000", "pdf", 72, kHigh},      // 1
      {"40000", "100", "png", 72, kAcross},    // 2: too wide
      {"40000", "100", "pdf", 72, kAcross},    // 3
      {"40000", "40000", "png", 72, kAcross},  // 4: both, the width first
      {"100", "8000", "png", 300, kHigh},      // 5: 33334 pixels at 300 dpi
      {"100", "1e12", "png", 72, kHigh},       // 6: past an int's range
      {"1e12", "100", "pdf", 72, kAcross},     // 7
      {"100", "0", "png", 72, kHigh},          // 8: nothing high
      {"0", "100", "png", 72, kAcross},        // 9
      {"10", "32767", "png", 72, ""},          // 10: the tallest drawn
      {"10", "7864", "png", 300, ""},          // 11: 32767 pixels at 300 dpi
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    // An empty document with nothing but a size: whatever is refused here is refused for its size.
    // The accepted rows are 10 wide, which keeps the tallest images small.
    const std::string svg = std::string(
                                "<svg xmlns=\"http://www.w3.org/2000/"
                                "svg\" width=\"") +
                            kRows[r].width + "\" height=\"" + kRows[r].height +
                            "\"/>";
    std::string out;
    // A row that is drawn expects an empty message, so the one from the row before has to go
    // first.
    err.clear();
    const bool drawn =
        render_picture(svg, kRows[r].format, kRows[r].dpi, {}, &out, &err);
    // An empty expected message means the picture must be drawn, so the one column gives both the
    // result and the text.
    EXPECT_EQ(drawn, *kRows[r].err == '\0') << "row " << r << ": " << err;
    EXPECT_EQ(err, kRows[r].err) << "row " << r;
    if (!drawn) {
      EXPECT_TRUE(out.empty()) << "row " << r;
    }
  }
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
    // The legend has as many entries as there are lines, so the row of 40 lines at width 252 tests
    // the tightest fit.
    const std::string svg =
        hostile_picture(kRows[r].lines, kRows[r].width, kRows[r].font_size);
    ASSERT_FALSE(svg.empty()) << "row " << r;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    ASSERT_NE(handle, nullptr) << "row " << r;
    double w = 0, h = 0;
    ASSERT_TRUE(rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h));
    // The bounds below mean something only if the picture has the width that was asked for.
    EXPECT_EQ(w, kRows[r].width) << "row " << r;
    // A viewport of the picture's own size leaves it unscaled, so the ink rectangle comes back in
    // the picture's pixels.
    const RsvgRectangle viewport = {0, 0, w, h};
    RsvgRectangle ink, logical;
    // A null id asks for the whole document. Only the ink, the area actually painted, is checked;
    // the logical rectangle is required by the call but not used.
    ASSERT_TRUE(rsvg_handle_get_geometry_for_layer(handle, nullptr, &viewport,
                                                   &ink, &logical, &error))
        << "row " << r;
    // Half a pixel of slack on each side lets rounding at an edge pass.
    EXPECT_GE(ink.x, -0.5) << "row " << r;
    EXPECT_GE(ink.y, -0.5) << "row " << r;
    EXPECT_LE(ink.x + ink.width, w + 0.5) << "row " << r;
    EXPECT_LE(ink.y + ink.height, h + 0.5) << "row " << r;
    g_object_unref(handle);
  }
}
#endif

#ifdef SCENARIOS_HAVE_RSVG
namespace {

// Returns the grey levels (Rec. 601) of line style `index`'s legend
// sample, a stroke with its marker drawn at 4 pixels to the picture's, read
// back from the PNG.
std::vector<int> grey_sample(size_t index) {
  const LineStyle s = line_style(index);
  // A style without a dash pattern leaves the attribute out, which draws a solid stroke.
  const std::string dash =
      s.dash[0] ? std::string(" stroke-dasharray=\"") + s.dash + "\"" : "";
  // 40 by 12 pixels at 288 dpi, a scale of 4, makes an image of 160 by 48.
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"12\">"
      "<path d=\"M2 6 H38\" stroke=\"" +
      std::string(s.color) + "\" stroke-width=\"1.5\" fill=\"none\"" + dash +
      "/>" + marker_svg(s.marker, 20, 6, 6.3, s.color) + "</svg>";
  std::string png, err;
  EXPECT_TRUE(render_picture(svg, "png", 288, {}, &png, &err)) << err;
  // The reader's state: the PNG's bytes and the offset of the next one to hand out.
  std::pair<const std::string*, size_t> source(&png, 0);
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* from =
            static_cast<std::pair<const std::string*, size_t>*>(closure);
        // Cairo expects exactly `length` bytes, so a request past the end is an error rather than
        // a short read.
        if (from->second + length > from->first->size()) {
          return CAIRO_STATUS_READ_ERROR;
        }
        from->first->copy(reinterpret_cast<char*>(data), length, from->second);
        from->second += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &source);
  std::vector<int> grey;
  const int w = cairo_image_surface_get_width(image);
  const int h = cairo_image_surface_get_height(image);
  // A row may take more bytes than its pixels need, so each row is found by the stride, not by the
  // width.
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      // Cairo stores a pixel as a 32-bit number in the machine's byte order. Copying it whole and
      // shifting gives red, green and blue on any machine, which picking single bytes would not.
      std::memcpy(&p, data + y * stride + x * 4, 4);
      grey.push_back(static_cast<int>(0.299 * ((p >> 16) & 255) +
                                      0.587 * ((p >> 8) & 255) +
                                      0.114 * (p & 255)));
    }
  }
  cairo_surface_destroy(image);
  return grey;
}

}  // namespace

TEST(PictureRender, SixteenLinesStayApartInGrey) {
  // Drawn and turned grey, any two of the first 16 lines' samples differ
  // in many pixels (their marker, dash or lightness), not in a few edges:
  // in more than 1% of them (the lines of like greys and one dash differ
  // by their markers' shape alone, in 1.4 to 1.9%; a style against itself
  // in none).
  std::vector<std::vector<int>> samples;
  for (size_t i = 0; i < 16; ++i) samples.push_back(grey_sample(i));
  for (size_t i = 0; i < 16; ++i) {
    // The samples are compared pixel by pixel below, so they must have the same size.
    ASSERT_EQ(samples[i].size(), 160u * 48) << "line " << i;
    // Each pair is compared once, and no line with itself.
    for (size_t j = 0; j < i; ++j) {
      size_t differ = 0;
      for (size_t k = 0; k < samples[i].size(); ++k) {
        // Counts a pixel only when the greys are more than 40 of 255 levels apart, so slight
        // differences in smoothing do not add up.
        differ += std::abs(samples[i][k] - samples[j][k]) > 40;
      }
      // A sample has 7680 pixels and the division gives 76, so at least 77 must differ.
      EXPECT_GT(differ, samples[i].size() / 100)
          << "lines " << j << " " << i << ": " << differ;
    }
  }
}
#endif

TEST(PictureRender, PdfAndPngSayWhereTheyCameFrom) {
  std::string err;
  if (!renders_format("png", &err)) GTEST_SKIP() << err;
  const std::string svg = hostile_picture(2, 252, 9);
  // The command holds a non-ASCII letter and the provenance has quotes and braces, so both go
  // through whatever encoding the two formats need.
  const PictureMetadata metadata = {
      "scenarios 1.2.3 (v1.2.3-4-gabcdef0)",
      "scenario-sweep plot study --cdf first_meeting --title '\xC3\x9C'",
      "{\"version\": \"1.2.3\"}"};
  std::string png, again, pdf;
  ASSERT_TRUE(render_picture(svg, "png", 72, metadata, &png, &err)) << err;
  ASSERT_TRUE(render_picture(svg, "png", 72, metadata, &again, &err)) << err;
  EXPECT_EQ(png, again);  // no time of making
  // The chunks in turn, each's CRC over its type and data (zlib's, the
  // PNG's own), the texts as iTXt: keyword, NUL, 0, 0, NUL, NUL, text.
  std::vector<std::string> types, texts;
  // Walks the chunks from behind the 8-byte signature. Each takes 12 bytes besides its data:
  // length, type and CRC, 4 each.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = big_endian(png, at);
    // Stops on a length that runs past the end before it is used to cut out the chunk.
    ASSERT_LE(at + 12 + length, png.size());
    const std::string body = png.substr(at + 4, 4 + length);
    EXPECT_EQ(big_endian(png, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                    static_cast<uInt>(body.size())))
        << body.substr(0, 4);
    types.push_back(body.substr(0, 4));
    if (types.back() == "iTXt") texts.push_back(body.substr(4));
    at += 12 + length;
  }
  // IHDR, three text chunks, at least one of image data and IEND make six; the check also guards
  // the slice of four below.
  ASSERT_GE(types.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 4),
            (std::vector<std::string>{"IHDR", "iTXt", "iTXt", "iTXt"}));
  EXPECT_EQ(types.back(), "IEND");
  // The explicit length is needed, as a string built from the literal alone would end at its first
  // NUL.
  const std::string between("\0\0\0\0\0", 5);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Software" + between + metadata.software,
                       "Command" + between + metadata.command,
                       "Provenance" + between + metadata.provenance}));
#ifdef SCENARIOS_HAVE_RSVG
  // cairo (libpng) reads it back whole.
  struct Reading {
    const std::string* bytes;
    size_t at;
  } reading = {&png, 0};
  cairo_surface_t* back = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reading*>(closure);
        // A read past the end fails, so a damaged length field would show up in the surface's
        // status.
        if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes->data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reading);
  EXPECT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  // At 72 dpi the scale is 1, so the image is as wide as the picture.
  EXPECT_EQ(cairo_image_surface_get_width(back), 252);
  cairo_surface_destroy(back);
#endif

  // A PDF's Creator, Subject and Keywords, as a literal string or, where
  // cairo takes UTF-16, its hexadecimal form.
  ASSERT_TRUE(render_picture(svg, "pdf", 72, metadata, &pdf, &err)) << err;
  ASSERT_TRUE(render_picture(svg, "pdf", 72, metadata, &again, &err)) << err;
  EXPECT_EQ(pdf, again);
  // Correct for ASCII alone: each byte becomes one UTF-16 unit with a zero high byte, so "s" turns
  // into 0073 behind the byte order mark FEFF.
  const auto utf16 = [](const std::string& ascii) {
    std::string hex = "<FEFF";
    char four[8];
    for (unsigned char c : ascii) {
      std::snprintf(four, sizeof four, "00%02X", c);
      hex += four;
    }
    return hex + ">";
  };
  for (const auto& [key, text] :
       {std::pair{"/Creator ", metadata.software},
        std::pair{"/Keywords ", metadata.provenance}}) {
    // Either form will do, as cairo chooses how it writes the string.
    const bool literal =
        pdf.find(key + ("(" + text + ")")) != std::string::npos;
    EXPECT_TRUE(literal || pdf.find(key + utf16(text)) != std::string::npos)
        << key;
  }
  // Only its presence is checked: the command has a non-ASCII letter, which the ASCII-only helper
  // above cannot encode.
  EXPECT_NE(pdf.find("/Subject "), std::string::npos);
  // The constant date that render_with_cairo sets, in PDF's notation.
  EXPECT_NE(pdf.find("/CreationDate (20000101000000Z)"), std::string::npos);
}
