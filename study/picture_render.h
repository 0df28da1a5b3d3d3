// A picture's SVG made into the format asked for: itself, or a PDF or PNG
// drawn by librsvg with cairo (where the build found them).
#ifndef SCENARIOS_STUDY_PICTURE_RENDER_H_
#define SCENARIOS_STUDY_PICTURE_RENDER_H_

#include <string>

// Returns whether this build makes pictures in `format`: svg always, pdf
// and png where it found librsvg and cairo. Returns false and fills *err
// ("this scenario-sweep was built without librsvg and cairo: it writes svg
// alone", "a picture is svg, pdf or png, not gif") otherwise.
bool renders_format(const std::string& format, std::string* err);

// What a PDF or PNG says of where it came from, as an SVG's <metadata>
// does: each left out where empty.
struct PictureMetadata {
  std::string software;    // the version, commit and all
  std::string command;     // the command line that made it
  std::string provenance;  // provenance_json()
};

// Fills *out with `svg` as `format`: "svg" the text itself; "pdf" a page of
// the picture's size at 72 pixels to the inch, its fonts embedded (as
// subsets), `metadata` as its Creator, Subject and Keywords; "png" at `dpi`
// pixels to the inch, on white, `metadata` in iTXt chunks (Software,
// Command, Provenance) after its header. The same bytes for the same
// picture: no time of making in either. Returns false and fills *err for
// another format, a build without librsvg ("this scenario-sweep was built
// without librsvg and cairo: it writes svg alone"), or a picture they
// cannot draw. REQUIRES: dpi > 0, out != &svg.
bool render_picture(const std::string& svg, const std::string& format,
                    unsigned dpi, const PictureMetadata& metadata,
                    std::string* out, std::string* err);

// Returns `png` with an iTXt chunk of `keyword` (1 to 79 Latin-1 letters)
// and UTF-8 `text` just after its IHDR chunk; `png` as it is where it has
// no IHDR first.
std::string png_with_text(std::string png, const std::string& keyword,
                          const std::string& text);

#endif  // SCENARIOS_STUDY_PICTURE_RENDER_H_
