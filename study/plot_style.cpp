/*
 * Picks the look of a line or reference curve from its index by stepping through fixed tables with
 * remainders, and draws a marker as a piece of SVG text. The tables' lengths decide when a look
 * comes round again, so adding or dropping an entry moves the collisions. The styles point at
 * string literals, so copies of them stay valid.
 */
#include "study/plot_style.h"

#include <cstdio>

namespace {

// Okabe and Ito's colours without the yellow, which white hides, in an
// order where neighbours differ most in lightness too.
const char* const kColors[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7",
                               "#000000", "#d55e00", "#56b4e9"};
constexpr size_t kColorCount = sizeof kColors / sizeof kColors[0];

// Six markers against seven colours: the counts share no factor, so a (colour, marker) pair
// returns only after 42 lines.
const Marker kMarkers[] = {Marker::kCircle,  Marker::kSquare, Marker::kTriangle,
                           Marker::kDiamond, Marker::kDown,   Marker::kCross};
constexpr size_t kMarkerCount = sizeof kMarkers / sizeof kMarkers[0];

const char* const kDashes[] = {"", "6 3", "2 2", "8 3 2 3", "1 3"};
constexpr size_t kDashCount = sizeof kDashes / sizeof kDashes[0];

// A reference curve's: black, then a mid grey, each with dash patterns of
// dots that no line has.
const char* const kReferenceColors[] = {"#000000", "#707070"};
// No pattern here may also stand in kDashes: black is a line colour too, and the dash is what sets
// the curves apart.
const char* const kReferenceDashes[] = {"1 2",         "4 2", "4 2 1 2",
                                        "4 2 1 2 1 2", "9 3", "9 3 1 3"};
constexpr size_t kReferenceDashCount =
    sizeof kReferenceDashes / sizeof kReferenceDashes[0];

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// The points of a polygon's path, "x,y" each, around (x, y).
std::string polygon(const double (*points)[2], size_t count, double x, double y,
                    double r) {
  std::string d;
  for (size_t i = 0; i < count; ++i) {
    d += (i == 0 ? "M" : " L") + number(x + points[i][0] * r) + " " +
         number(y + points[i][1] * r);
  }
  return d + " Z";
}

}  // namespace

LineStyle line_style(size_t index) {
  return {kColors[index % kColorCount], kMarkers[index % kMarkerCount],
          kDashes[(index / kColorCount) % kDashCount]};
}

// The dash steps first, the colour every six curves: curve 7 is grey with "4 2", and curve 12
// looks like curve 0 again.
LineStyle reference_style(size_t index) {
  return {kReferenceColors[(index / kReferenceDashCount) % 2], Marker::kCross,
          kReferenceDashes[index % kReferenceDashCount]};
}

std::string marker_svg(Marker marker, double x, double y, double size,
                       const char* color) {
  static const double kSquare[][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  static const double kUp[][2] = {{0, -1.2}, {1.1, 0.8}, {-1.1, 0.8}};
  static const double kDown[][2] = {{0, 1.2}, {1.1, -0.8}, {-1.1, -0.8}};
  static const double kDiamond[][2] = {
      {0, -1.3}, {1.1, 0}, {0, 1.3}, {-1.1, 0}};
  const double r = size / 2;
  // Begins with the quote that closes the attribute, r or d, left open by each filled shape below.
  const std::string fill = std::string("\" fill=\"") + color +
                           "\" stroke=\"white\" stroke-width=\"0.6\"/>\n";
  switch (marker) {
    case Marker::kCircle:
      return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" +
             number(r) + fill;
    case Marker::kSquare:
      return "<path d=\"" + polygon(kSquare, 4, x, y, r * 0.85) + fill;
    case Marker::kTriangle:
      return "<path d=\"" + polygon(kUp, 3, x, y, r) + fill;
    case Marker::kDiamond:
      return "<path d=\"" + polygon(kDiamond, 4, x, y, r) + fill;
    case Marker::kDown:
      return "<path d=\"" + polygon(kDown, 3, x, y, r) + fill;
    case Marker::kCross:
      break;
  }
  return "<path d=\"M" + number(x - r) + " " + number(y - r) + " L" +
         number(x + r) + " " + number(y + r) + " M" + number(x - r) + " " +
         number(y + r) + " L" + number(x + r) + " " + number(y - r) +
         "\" stroke=\"" + color + "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
}
