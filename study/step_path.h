// A step curve's corners reduced to what a picture's pixels can show.
#ifndef SCENARIOS_STUDY_STEP_PATH_H_
#define SCENARIOS_STUDY_STEP_PATH_H_

#include <string>
#include <vector>

// A point in the picture's pixels.
struct PixelPoint {
  double x = 0;
  double y = 0;
};

// Returns the steps of the curve through `steps` (from each point's x the
// level is its y, up to the next point's x, where the curve rises or falls
// to that one's y; it ends at the last point) with the steps that lie
// within `tolerance` pixels of one another, across or up, joined into one:
// the curve drawn from the result stays within `tolerance` of the one drawn
// from `steps`, and has at most about 2 / tolerance steps for each pixel
// across or up, whichever is fewer. REQUIRES: x never decreases, y rises or
// falls alone (a distribution), tolerance > 0.
std::vector<PixelPoint> simplify_steps(const std::vector<PixelPoint>& steps,
                                       double tolerance);

// Returns an SVG path's data of the step curve through `steps` ("M x y H x
// V y ..."), coordinates to 2 decimals; "" for none.
std::string step_path_data(const std::vector<PixelPoint>& steps);

#endif  // SCENARIOS_STUDY_STEP_PATH_H_
