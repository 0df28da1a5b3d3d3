#include "study/study_survival.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Met at 2, 3, 3 and 5; not met by 3 (censored there, at risk at 3) and by
// the span's end, 10, twice. By hand: S = 6/7 after 2, 6/7 * 4/6 = 4/7
// after 3, 4/7 * 2/3 = 8/21 after 5.
const std::vector<SurvivalObservation> kTable = {
    {5, true},  {3, true},   {10, false}, {2, true},
    {3, false}, {10, false}, {3, true}};

}  // namespace

TEST(StudySurvival, KaplanMeierByHand) {
  const std::vector<SurvivalStep> steps = kaplan_meier(kTable);
  ASSERT_EQ(steps.size(), 3u);
  const struct {
    double time, survival;
  } kSteps[] = {{2, 6.0 / 7}, {3, 4.0 / 7}, {5, 8.0 / 21}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].time, kSteps[i].time) << "step " << i;
    EXPECT_NEAR(steps[i].survival, kSteps[i].survival, 1e-15) << "step " << i;
  }
  const struct {
    double time, survival;
  } kAt[] = {{-1, 1},      {1.9, 1},      {2, 6.0 / 7},  {2.9, 6.0 / 7},
             {3, 4.0 / 7}, {7, 8.0 / 21}, {10, 8.0 / 21}};
  for (const auto& row : kAt) {
    EXPECT_NEAR(survival_at(steps, row.time), row.survival, 1e-15)
        << "at " << row.time;
  }
  EXPECT_TRUE(kaplan_meier({}).empty());
  EXPECT_TRUE(kaplan_meier({{4, false}, {4, false}}).empty());
}

TEST(StudySurvival, QuantilesAndRestrictedMeanByHand) {
  const std::vector<SurvivalStep> steps = kaplan_meier(kTable);
  // A median (8/21 <= 1/2 first at 5), no 95th percentile (never <= 0.05).
  double time = -1;
  EXPECT_TRUE(survival_quantile(steps, 0.5, &time));
  EXPECT_EQ(time, 5);
  EXPECT_FALSE(survival_quantile(steps, 0.95, &time));
  // Two receivers met at 1 and 2: S = 1/2 exactly at 1 is the median.
  const std::vector<SurvivalStep> two = kaplan_meier({{2, true}, {1, true}});
  EXPECT_TRUE(survival_quantile(two, 0.5, &time));
  EXPECT_EQ(time, 1);
  EXPECT_TRUE(survival_quantile(two, 0.95, &time));
  EXPECT_EQ(time, 2);
  EXPECT_FALSE(survival_quantile(kaplan_meier({{3, false}}), 0.5, &time));
  const struct {
    double limit, area;
  } kRows[] = {
      // 2 * 1 + 1 * 6/7 + 2 * 4/7 + 5 * 8/21 = 124/21.
      {10, 124.0 / 21},
      {4, 2 + 6.0 / 7 + 4.0 / 7},
      {2, 2},
      {0, 0},
  };
  for (const auto& row : kRows) {
    EXPECT_NEAR(restricted_mean(steps, row.limit), row.area, 1e-12)
        << "to " << row.limit;
  }
  // Nobody met: each counts the whole span.
  EXPECT_EQ(restricted_mean(kaplan_meier({{8, false}}), 8), 8);
  // A meeting before 0 counts from 0.
  EXPECT_EQ(restricted_mean(kaplan_meier({{-3, true}, {8, false}}), 8), 4);
}

TEST(StudySurvival, WilsonIntervalByHand) {
  // z = 1.959964: for 0 of 10 the high end is z^2 / (10 + z^2); for 10 of
  // 10 the low end 10 / (10 + z^2); 5 of 10 and 59 of 200 from the formula
  // worked on paper.
  const struct {
    size_t k, n;
    double low, high;
  } kRows[] = {
      {0, 10, 0, 0.2775328},         {10, 10, 0.7224672, 1},
      {5, 10, 0.2365931, 0.7634069}, {59, 200, 0.2361394, 0.3615871},
      {1, 1, 0.2065493, 1},
  };
  for (const auto& row : kRows) {
    const ShareInterval s = wilson_interval(row.k, row.n);
    EXPECT_NEAR(s.low, row.low, 1e-6) << row.k << " of " << row.n;
    EXPECT_NEAR(s.high, row.high, 1e-6) << row.k << " of " << row.n;
  }
}

TEST(StudySurvival, EachDocumentWeighingAlike) {
  // A document of one receiver, met at 1 (weight 1), and one of three, met
  // at 2 and not met by 10 twice (weight 1/3 each). By hand, S is the mean
  // over the documents of the share still waiting: 1/2 after 1, (0 + 2/3) /
  // 2 = 1/3 after 2.
  const double third = 1.0 / 3;
  const std::vector<SurvivalStep> steps = kaplan_meier(
      {{10, false, third}, {2, true, third}, {1, true, 1}, {10, false, third}});
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NEAR(steps[0].survival, 0.5, 1e-15);
  EXPECT_NEAR(steps[1].survival, third, 1e-15);
  // All met: the curve ends at 0 exactly, whatever the sums' rounding.
  const std::vector<SurvivalStep> all = kaplan_meier(
      {{1, true, 0.1}, {2, true, 0.2}, {3, true, 0.7}, {3, true, third}});
  EXPECT_EQ(all.back().survival, 0);
}

TEST(StudySurvival, GreenwoodByHand) {
  // kTable's steps: at 2 n = 7, d = 1; at 3 n = 6, d = 2 (the receiver
  // censored at 3 still at risk); at 5 n = 3, d = 1. Greenwood's sums:
  // 1/42, 1/42 + 2/24, 1/42 + 2/24 + 1/6.
  const std::vector<SurvivalStep> steps = kaplan_meier(kTable);
  const double z = 1.959963984540054;
  const double sums[] = {1.0 / 42, 1.0 / 42 + 1.0 / 12,
                         1.0 / 42 + 1.0 / 12 + 1.0 / 6};
  const double survival[] = {6.0 / 7, 4.0 / 7, 8.0 / 21};
  const struct {
    double time;
    int step;  // -1: before the first
  } kAt[] = {{1, -1}, {2, 0}, {2.5, 0}, {3, 1}, {4.9, 1}, {5, 2}, {10, 2}};
  for (const auto& row : kAt) {
    const ShareInterval got = greenwood_survival(steps, row.time);
    const double s = row.step < 0 ? 1 : survival[row.step];
    const double half = row.step < 0 ? 0 : z * s * std::sqrt(sums[row.step]);
    EXPECT_NEAR(got.low, std::max(0.0, s - half), 1e-12) << "at " << row.time;
    EXPECT_NEAR(got.high, std::min(1.0, s + half), 1e-12) << "at " << row.time;
  }
  // The bands: [0.598, 1] after 2, [0.205, 0.938] after 3, [0, 0.772]
  // after 5. Each end: the first step whose band's low (high) end is at
  // most 1 - share.
  const struct {
    double share;
    bool has_low, has_high;
    double low, high;
  } kQuantiles[] = {
      {0.5, true, false, 3, 0},   // no high end falls to 0.5
      {0.05, true, true, 2, 3},   // to 0.95: 0.598 at 2, 0.938 at 3
      {0.06, true, true, 2, 3},   // to 0.94: 0.938 just below it
      {0.25, true, false, 2, 0},  // to 0.75: 0.772 stays above
      {0.95, true, false, 5, 0},  // to 0.05: only the low end at 5, 0
  };
  for (const auto& row : kQuantiles) {
    const TimeInterval t = greenwood_quantile(steps, row.share);
    EXPECT_EQ(t.has_high, row.has_high) << "share " << row.share;
    EXPECT_EQ(t.has_low, row.has_low) << "share " << row.share;
    if (row.has_low) {
      EXPECT_EQ(t.low, row.low) << "share " << row.share;
    }
    if (row.has_high) {
      EXPECT_EQ(t.high, row.high) << "share " << row.share;
    }
  }
  // The restricted mean to 10, 124/21, with A = 82/21 at 2, 64/21 at 3,
  // 40/21 at 5: variance A^2 d / (n (n - d)) summed.
  const double variance = (82.0 / 21) * (82.0 / 21) / 42 +
                          (64.0 / 21) * (64.0 / 21) / 12 +
                          (40.0 / 21) * (40.0 / 21) / 6;
  const ShareInterval mean = greenwood_restricted_mean(steps, 10);
  EXPECT_NEAR(mean.low, 124.0 / 21 - z * std::sqrt(variance), 1e-12);
  EXPECT_NEAR(mean.high, 124.0 / 21 + z * std::sqrt(variance), 1e-12);
  // To 4: only the steps at 2 and 3 count, A = 6/7 + 4/7 and 4/7.
  const double to4 = (10.0 / 7) * (10.0 / 7) / 42 + (4.0 / 7) * (4.0 / 7) / 12;
  const ShareInterval four = greenwood_restricted_mean(steps, 4);
  EXPECT_NEAR(four.high - four.low, 2 * z * std::sqrt(to4), 1e-12);
  // All met at once: S falls to 0, no spread left; nobody met: none.
  const std::vector<SurvivalStep> all = kaplan_meier({{2, true}, {2, true}});
  EXPECT_EQ(greenwood_survival(all, 3).high, 0);
  const ShareInterval none = greenwood_restricted_mean({}, 8);
  EXPECT_EQ(none.low, 8);
  EXPECT_EQ(none.high, 8);
}
