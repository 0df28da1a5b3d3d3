/*
 * Estimates how long receivers wait for a first meeting when some are never seen to meet.
 * kaplan_meier turns weighted observations into steps in rising time, and the survival, quantile
 * and mean functions walk those steps from the front, stopping early because of that order. The
 * Greenwood functions repeat the same walks while summing a variance term per step, then widen the
 * figure into a 95% interval. wilson_interval stands apart and works from plain counts.
 */
#include "study/study_survival.h"

#include <algorithm>
#include <cmath>

std::vector<SurvivalStep> kaplan_meier(
    std::vector<SurvivalObservation> observations) {
  std::sort(observations.begin(), observations.end(),
            [](const SurvivalObservation& a, const SurvivalObservation& b) {
              return a.time < b.time;
            });
  std::vector<SurvivalStep> steps;
  double survival = 1, at_risk = 0;
  for (const SurvivalObservation& o : observations) at_risk += o.weight;
  for (size_t i = 0; i < observations.size();) {
    size_t j = i;
    double events = 0, leaving = 0;
    for (; j < observations.size() &&
           observations[j].time == observations[i].time;
         ++j) {
      if (observations[j].event) events += observations[j].weight;
      leaving += observations[j].weight;
    }
    // A time with only censored receivers makes no step but still lowers at_risk below. With 6 at
    // risk, 2 met and 1 censored at the same time, survival is multiplied by 4/6 and 3 stay at
    // risk.
    if (events > 0) {
      // All at risk leave: exactly 0, whatever the rounding of the sums.
      survival *= events >= at_risk ? 0 : 1 - events / at_risk;
      steps.push_back({observations[i].time, survival, at_risk, events});
    }
    at_risk -= leaving;
    i = j;
  }
  return steps;
}

double survival_at(const std::vector<SurvivalStep>& steps, double time) {
  double survival = 1;
  for (const SurvivalStep& step : steps) {
    if (step.time > time) break;
    survival = step.survival;
  }
  return survival;
}

bool survival_quantile(const std::vector<SurvivalStep>& steps, double share,
                       double* time) {
  for (const SurvivalStep& step : steps) {
    // The slack absorbs rounding: 1 - 0.9 comes out just under 0.1, and a survival of 0.1 must
    // still count as reaching it.
    if (step.survival <= 1 - share + 1e-12) {
      *time = step.time;
      return true;
    }
  }
  return false;
}

double restricted_mean(const std::vector<SurvivalStep>& steps, double limit) {
  double area = 0, from = 0, survival = 1;
  for (const SurvivalStep& step : steps) {
    if (step.time >= limit) break;
    // A step before time 0 adds no area but still lowers the survival that counts from 0.
    const double to = std::max(step.time, 0.0);
    area += survival * (to - from);
    from = to;
    survival = step.survival;
  }
  // The last stretch is flat, from the last step before `limit` up to it; without steps the result
  // is `limit`.
  return area + survival * (limit - from);
}

namespace {

constexpr double kZ975 = 1.959963984540054;

// Greenwood's term of a step: d / (n (n - d)); infinite where all at risk
// are met (S is 0 from there on).
double greenwood_term(const SurvivalStep& step) {
  if (step.events >= step.at_risk) return HUGE_VAL;
  return step.events / (step.at_risk * (step.at_risk - step.events));
}

// Greenwood's interval of S from S and the sum of the terms up to it.
ShareInterval survival_band(double survival, double sum) {
  // Once S is 0 the sum is infinite, and 0 times infinity would be NaN, so this case returns
  // first.
  if (survival == 0) return {0, 0};
  const double half = kZ975 * survival * std::sqrt(sum);
  return {std::max(0.0, survival - half), std::min(1.0, survival + half)};
}

}  // namespace

ShareInterval greenwood_survival(const std::vector<SurvivalStep>& steps,
                                 double time) {
  double survival = 1, sum = 0;
  for (const SurvivalStep& step : steps) {
    if (step.time > time) break;
    survival = step.survival;
    sum += greenwood_term(step);
  }
  return survival_band(survival, sum);
}

TimeInterval greenwood_quantile(const std::vector<SurvivalStep>& steps,
                                double share) {
  TimeInterval t;
  double sum = 0;
  for (const SurvivalStep& step : steps) {
    sum += greenwood_term(step);
    const ShareInterval band = survival_band(step.survival, sum);
    // The low end is never above the high end, so it reaches the level first or at the same step;
    // has_high thus implies has_low.
    if (!t.has_low && band.low <= 1 - share + 1e-12) {
      t.has_low = true;
      t.low = step.time;
    }
    if (band.high <= 1 - share + 1e-12) {
      t.has_high = true;
      t.high = step.time;
      break;
    }
  }
  return t;
}

ShareInterval greenwood_restricted_mean(const std::vector<SurvivalStep>& steps,
                                        double limit) {
  const double mean = restricted_mean(steps, limit);
  // The area before each step's time, as restricted_mean() sums it; A_i is
  // the mean less that.
  double area = 0, from = 0, survival = 1, variance = 0;
  for (const SurvivalStep& step : steps) {
    if (step.time >= limit) break;
    const double to = std::max(step.time, 0.0);
    area += survival * (to - from);
    from = to;
    survival = step.survival;
    const double after = mean - area;  // A_i: 0 once S is 0
    // Skips the step where all at risk are met: its term is infinite and its A_i is 0, and their
    // product would be NaN.
    if (step.events < step.at_risk && after > 0) {
      variance += after * after * greenwood_term(step);
    }
  }
  const double half = kZ975 * std::sqrt(variance);
  return {std::max(0.0, mean - half), std::min(limit, mean + half)};
}

ShareInterval wilson_interval(size_t k, size_t n) {
  const double z = 1.959963984540054;
  const double nn = static_cast<double>(n);
  const double p = static_cast<double>(k) / nn;
  const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
  const double half = z / (1 + z * z / nn) *
                      std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn));
  // For k = 0 centre and half are equal in exact arithmetic, and for k = n they add up to 1; the
  // ends are set outright so that rounding cannot shift them.
  return {k == 0 ? 0 : std::max(0.0, centre - half),
          k == n ? 1 : std::min(1.0, centre + half)};
}
