// The look of a picture's lines: a colour-blind-safe colour, a marker and a
// dash pattern for each line, from one table, distinct for 32 lines.
#ifndef SCENARIOS_STUDY_PLOT_STYLE_H_
#define SCENARIOS_STUDY_PLOT_STYLE_H_

#include <cstddef>
#include <string>

enum class Marker { kCircle, kSquare, kTriangle, kDiamond, kDown, kCross };

struct LineStyle {
  const char* color;  // "#0072b2"
  Marker marker;
  const char* dash;  // an SVG stroke-dasharray, "" for a solid line
};

// Returns the style of line `index`: the colours (Okabe and Ito's, of
// distinct greys) in turn, the markers in turn, the dash pattern changing
// each time the colours come round, so that lines 0 to 31 differ in
// (colour, dash) and any 6 in a row in marker as well.
LineStyle line_style(size_t index);

// Returns the style of reference curve `index`: black or grey, dotted or
// dash-dotted, no marker of the lines' (a cross, not drawn at its points);
// curves 0 to 11 differ from one another and from lines 0 to 31 in
// (colour, dash).
LineStyle reference_style(size_t index);

// Returns SVG of marker `marker` centred at (x, y), `size` pixels across, in
// `color` (the cross stroked, the rest filled, with a white rim so that
// overlapping markers stay apart).
std::string marker_svg(Marker marker, double x, double y, double size,
                       const char* color);

#endif  // SCENARIOS_STUDY_PLOT_STYLE_H_
