#include "study/study_survival.h"

#include <gtest/gtest.h>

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
