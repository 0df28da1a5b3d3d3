/*
 * Turns a picture's SVG text into SVG, PDF or PNG bytes held in a string. render_picture first has
 * renders_format refuse what this build cannot make, hands SVG back as it came, and passes the
 * rest to render_with_cairo. That parses the text with librsvg, checks the size, draws on a cairo
 * surface and gathers cairo's output through append_bytes. Metadata goes into a PDF through the
 * surface before it is finished, but into a PNG afterwards, as chunks that png_with_text splices
 * into the finished bytes.
 */
#include "study/picture_render.h"

#include <zlib.h>

#include <cmath>

#ifdef SCENARIOS_HAVE_RSVG
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#ifdef SCENARIOS_HAVE_RSVG
namespace {

// Appends what cairo writes to the std::string `closure`.
cairo_status_t append_bytes(void* closure, const unsigned char* data,
                            unsigned int length) {
  // Cairo hands over its output in pieces, so each is added to those before it.
  static_cast<std::string*>(closure)->append(
      reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws `handle` on `surface`, `scale` device units to a picture's pixel,
// on white. Returns false and fills *err when librsvg or cairo fails.
bool draw(RsvgHandle* handle, cairo_surface_t* surface, double width,
          double height, double scale, std::string* err) {
  cairo_t* cr = cairo_create(surface);
  // Scaling comes first, so the viewport below is in the picture's own pixels at any dpi. The
  // white must be painted before the document, or it would cover the drawing.
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const RsvgRectangle viewport = {0, 0, width, height};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (!drawn) {
    *err = std::string("cannot draw the picture: ") +
           (error != nullptr ? error->message : "librsvg failed");
    // The message has been copied into *err by now, so the error can go.
    if (error != nullptr) g_error_free(error);
  } else if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    *err = std::string("cannot draw the picture: ") +
           cairo_status_to_string(cairo_status(cr));
  }
  cairo_destroy(cr);
  // Cairo's failure shows only as text in *err, so *err has to be empty on entry.
  return drawn && err->empty();
}

// A PDF's bytes reach *out while the surface is drawn and finished, a PNG's only when it is
// written out after drawing. The surface writes into *out, so it must be finished before the bytes
// are used. On failure *out is left empty.
bool render_with_cairo(const std::string& svg, bool pdf, unsigned dpi,
                       const PictureMetadata& metadata, std::string* out,
                       std::string* err) {
  out->clear();
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(
      reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    *err = std::string("cannot read the picture: ") +
           (error != nullptr ? error->message : "librsvg failed");
    if (error != nullptr) g_error_free(error);
    return false;
  }
  double width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    // A picture without a size in pixels is treated as size zero, which the range check refuses.
    width = height = 0;
  }
  // 300 dpi gives a scale of about 4.17. A PDF keeps a scale of 1, so dpi has no effect on it.
  const double scale = pdf ? 1 : dpi / 72.0;
  // Measured as doubles, so that a size past an int's range is refused too;
  // the message names the dimension that is out of range.
  const auto in_range = [scale](double length) {
    // Tested after rounding up: at 300 dpi a length of 7864 becomes 32766.7, so 32767, and passes,
    // while 8000 becomes 33334 and fails. A NaN fails the first comparison.
    return length > 0 && std::ceil(length * scale) <= 32767;
  };
  if (!in_range(width) || !in_range(height)) {
    g_object_unref(handle);
    *err = std::string(
               "cannot draw the picture: its size is not 1 to 32767 "
               "pixels ") +
           (in_range(width) ? "high" : "across");
    return false;
  }
  // Within an int's range by the check above; rounding up keeps a fraction of a pixel at the edge.
  const int pixels_w = static_cast<int>(std::ceil(width * scale));
  const int pixels_h = static_cast<int>(std::ceil(height * scale));
  out->clear();
  cairo_surface_t* surface =
      pdf ? cairo_pdf_surface_create_for_stream(append_bytes, out, width,
                                                height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels_w, pixels_h);
  if (pdf) {
    // The same bytes for the same picture: no time of making in it.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                   "2000-01-01T00:00:00Z");
    // Creator is written even without metadata, under a fixed name, while an empty Subject or
    // Keywords is left out.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                   metadata.software.empty()
                                       ? "scenario-sweep"
                                       : metadata.software.c_str());
    if (!metadata.command.empty()) {
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT,
                                     metadata.command.c_str());
    }
    if (!metadata.provenance.empty()) {
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_KEYWORDS,
                                     metadata.provenance.c_str());
    }
  }
  bool made = draw(handle, surface, width, height, scale, err);
  if (made && !pdf) {
    made = cairo_surface_write_to_png_stream(surface, append_bytes, out) ==
           CAIRO_STATUS_SUCCESS;
  }
  // Finishing makes cairo write the rest of a PDF, so an error may show only now and the status is
  // read after this call.
  cairo_surface_finish(surface);
  if (made && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *err = std::string("cannot make the picture: ") +
           cairo_status_to_string(cairo_surface_status(surface));
    made = false;
  } else if (!made && err->empty()) {
    *err = "cannot make the picture";
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  // A failed PDF may have left part of its bytes here.
  if (!made) out->clear();
  if (made && !pdf) {
    // Inserted after the header in turn: the last is the first.
    for (const auto& [keyword, text] :
         {std::pair{"Provenance", &metadata.provenance},
          std::pair{"Command", &metadata.command},
          std::pair{"Software", &metadata.software}}) {
      if (!text->empty()) *out = png_with_text(std::move(*out), keyword, *text);
    }
  }
  return made;
}

}  // namespace
#endif

std::string png_with_text(std::string png, const std::string& keyword,
                          const std::string& text) {
  // The signature (8 bytes), then IHDR: its length (13), type, data, CRC.
  constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
  // The size is tested first, since compare() throws when its start lies past the end. The type
  // stands at 12, after the signature and the length.
  if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0) {
    return png;
  }
  // Keyword, NUL, no compression (0, 0), no language or translated
  // keyword (two NULs), the text.
  const std::string data = keyword + std::string("\0\0\0\0\0", 5) + text;
  // The CRC covers type and data, the length field the data alone. Keyword "Command" with text
  // "ab" has 7 + 5 + 2 = 14 bytes of data, 18 in the body and 26 in the whole chunk.
  const std::string body = "iTXt" + data;
  const auto big_endian = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The inner call, with a null buffer, returns zlib's starting value.
  const uint32_t crc = static_cast<uint32_t>(
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()),
            static_cast<uInt>(body.size())));
  png.insert(kAfterHeader, big_endian(static_cast<uint32_t>(data.size())) +
                               body + big_endian(crc));
  return png;
}

bool renders_format(const std::string& format, std::string* err) {
  // Tested ahead of the build's abilities, so an unknown format gets the same message in each
  // build.
  if (format != "svg" && format != "pdf" && format != "png") {
    *err = "a picture is svg, pdf or png, not " + format;
    return false;
  }
#ifndef SCENARIOS_HAVE_RSVG
  if (format != "svg") {
    *err =
        "this scenario-sweep was built without librsvg and cairo: it writes "
        "svg alone";
    return false;
  }
#endif
  return true;
}

bool render_picture(const std::string& svg, const std::string& format,
                    unsigned dpi, const PictureMetadata& metadata,
                    std::string* out, std::string* err) {
  if (!renders_format(format, err)) return false;
  if (format == "svg") {
    *out = svg;
    return true;
  }
#ifdef SCENARIOS_HAVE_RSVG
  return render_with_cairo(svg, format == "pdf", dpi, metadata, out, err);
#else
  (void)dpi;
  (void)metadata;
  // In this build renders_format lets only svg through, and svg has returned above; *err is
  // already filled for the others.
  return false;
#endif
}
