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

// Fills *out with `svg` as `format`: "svg" the text itself; "pdf" a page of
// the picture's size at 72 pixels to the inch, its fonts embedded (as
// subsets), the same bytes for the same picture; "png" at `dpi` pixels to
// the inch, on white. Returns false and fills *err for another format, a
// build without librsvg ("this scenario-sweep was built without librsvg
// and cairo: it writes svg alone"), or a picture they cannot draw.
// REQUIRES: dpi > 0, out != &svg.
bool render_picture(const std::string& svg, const std::string& format,
                    unsigned dpi, std::string* out, std::string* err);

#endif  // SCENARIOS_STUDY_PICTURE_RENDER_H_
