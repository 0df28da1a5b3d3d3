#include "study/step_path.h"

#include <cmath>
#include <cstdio>

std::vector<PixelPoint> simplify_steps(const std::vector<PixelPoint>& steps,
                                       double tolerance) {
  std::vector<PixelPoint> kept;
  if (steps.empty()) return kept;
  kept.push_back(steps[0]);
  size_t i = 1;
  while (i < steps.size()) {
    // A group from step i: the steps near its start across, or near the
    // level before it up; drawn as one rise at its start.
    const double start = steps[i].x, before = steps[i - 1].y;
    size_t j = i + 1;
    while (j < steps.size() && (steps[j].x - start <= tolerance ||
                                std::fabs(steps[j].y - before) <= tolerance)) {
      ++j;
    }
    kept.push_back({start, steps[j - 1].y});
    i = j;
  }
  // The last level reaches as far as the full curve's.
  if (steps.back().x > kept.back().x) kept.push_back(steps.back());
  return kept;
}

std::string step_path_data(const std::vector<PixelPoint>& steps) {
  std::string d;
  char text[64];
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i == 0) {
      std::snprintf(text, sizeof text, "M%.2f %.2f", steps[i].x, steps[i].y);
    } else if (steps[i].y == steps[i - 1].y) {
      std::snprintf(text, sizeof text, "H%.2f", steps[i].x);
    } else {
      std::snprintf(text, sizeof text, "H%.2fV%.2f", steps[i].x, steps[i].y);
    }
    d += text;
  }
  return d;
}
