#include "study/step_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The level of the step curve through `steps` at x (the last step at or
// before x; the first's before it).
double level_at(const std::vector<PixelPoint>& steps, double x) {
  auto after =
      std::upper_bound(steps.begin(), steps.end(), x,
                       [](double v, const PixelPoint& p) { return v < p.x; });
  return after == steps.begin() ? steps[0].y : (after - 1)->y;
}

// The distance from (x, y) to the step curve through `steps`: to each of
// its horizontal and vertical pieces.
double distance_to(const std::vector<PixelPoint>& steps, double x, double y) {
  double best = HUGE_VAL;
  for (size_t i = 0; i < steps.size(); ++i) {
    const PixelPoint& p = steps[i];
    const double next_x = i + 1 < steps.size() ? steps[i + 1].x : p.x;
    const double dx = x < p.x ? p.x - x : x > next_x ? x - next_x : 0;
    best = std::min(best, std::hypot(dx, y - p.y));  // the level
    if (i > 0) {  // the rise at p.x from the level before
      const double lo = std::min(p.y, steps[i - 1].y);
      const double hi = std::max(p.y, steps[i - 1].y);
      const double dy = y < lo ? lo - y : y > hi ? y - hi : 0;
      best = std::min(best, std::hypot(x - p.x, dy));
    }
  }
  return best;
}

}  // namespace

TEST(StepPath, AHundredThousandStepsStayWithinHalfAPixel) {
  // A Kaplan-Meier-like curve of 100,000 steps over a 500 x 350 plot:
  // dense at first, sparse in its tail, falling in pixels' y.
  std::mt19937_64 random(7);
  std::exponential_distribution<double> wait(1.0);
  std::vector<PixelPoint> full;
  double t = 0;
  for (int i = 0; i < 100000; ++i) {
    t += wait(random);
    full.push_back({t, 0});
  }
  for (size_t i = 0; i < full.size(); ++i) {
    full[i].x = 20 + 500 * std::sqrt(full[i].x / t);
    full[i].y = 370 - 350.0 * static_cast<double>(i + 1) / full.size();
  }
  const std::vector<PixelPoint> kept = simplify_steps(full, 0.5);
  EXPECT_LT(kept.size(), 4u * 350);  // a few per pixel column
  EXPECT_EQ(kept.front().x, full.front().x);
  EXPECT_EQ(kept.back().x, full.back().x);
  EXPECT_EQ(kept.back().y, full.back().y);
  // At sampled x's, the full curve's corners are near the kept one, and
  // the kept curve's near the full one.
  for (size_t i = 0; i < full.size(); i += 97) {
    const PixelPoint& p = full[i];
    EXPECT_LE(distance_to(kept, p.x, p.y), 0.5 + 1e-9) << "step " << i;
    EXPECT_LE(distance_to(kept, p.x, level_at(full, p.x)), 0.5 + 1e-9)
        << "step " << i;
  }
  for (size_t i = 0; i < kept.size(); i += 5) {
    EXPECT_LE(distance_to(full, kept[i].x, kept[i].y), 0.5 + 1e-9)
        << "kept " << i;
  }
}

TEST(StepPath, FewStepsAndTheirPathAreKeptAsTheyAre) {
  const struct {
    std::vector<PixelPoint> steps;
    std::string data;
  } kRows[] = {
      {{}, ""},                                                   // 0
      {{{1, 2}}, "M1.00 2.00"},                                   // 1
      {{{0, 10}, {5, 8}, {9, 8}}, "M0.00 10.00H5.00V8.00H9.00"},  // 2
      {{{0, 10}, {0.2, 9}, {0.4, 1}},
       "M0.00 10.00H0.20V1.00H0.40"},  // 3: one rise
      {{{0, 10}, {3, 9.8}, {6, 9.7}, {9, 5}},
       "M0.00 10.00H3.00V9.70H9.00V5.00"},
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    EXPECT_EQ(step_path_data(simplify_steps(kRows[r].steps, 0.5)),
              kRows[r].data)
        << "row " << r;
  }
}
