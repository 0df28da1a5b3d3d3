/*
 * Works out in closed form when a receiver first meets the sender, and gathers the measured counts
 * and variances to hold against that. discovery_model() must accept a setting first, and the
 * model_ functions then read the DiscoveryModel it filled. They split a time into whole periods,
 * weighed by still_waiting(), and a position inside the next one, weighed by within_period() or
 * its sum. On the measured side, add_task_periods() accumulates a PeriodCounts that at_risk() and
 * pooled_hazard() read, while the Greenwood functions rebuild the Kaplan-Meier steps on each call.
 */
#include "study/discovery_model.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCursorRange = 4294967296.0;  // 2^32

// Returns sum_{v=0}^{u} min(v, c).
long double capped_sum(long double u, long double c) {
  // Up to c the terms form a triangle, and each later one adds c: u = 4, c = 2 gives 0 + 1 + 2 + 2
  // + 2 = 7, here 3 + 2 * 2.
  if (u <= c) return u * (u + 1) / 2;
  return c * (c + 1) / 2 + (u - c) * c;
}

// The count of offset pairs whose meeting starts at u into the period (the
// later of the two offsets is u): 2 min(u, w - 1) + 1 for u < M.
// Returns H(u), the chance that a meeting in the period starts by u.
long double within_period(const DiscoveryModel& m, long double u) {
  // A length of 0 must leave here, as it would make the cap below -1.
  if (m.length == 0 || u < 0) return 0;
  // From the last offset on no further meeting can start, so H stays at p for the rest of the
  // period.
  if (u >= static_cast<long double>(m.offsets) - 1) return m.chance;
  const long double offsets = m.offsets;
  return (u + 1 + 2 * capped_sum(u, m.length - 1.0L)) / (offsets * offsets);
}

// Returns sum_{u=0}^{n-1} H(u), n whole.
long double within_period_sum(const DiscoveryModel& m, long double n) {
  if (m.length == 0 || n <= 0) return 0;
  const long double offsets = m.offsets;
  const long double head = std::min(n, offsets);
  const long double c = m.length - 1.0L;
  // sum_{u<head} (u + 1) and sum_{u<head} capped_sum(u, c): while u <= c,
  // u(u + 1)/2 (a sum of (j-1)j(j+1)/6); after, c(c + 1)/2 + (u - c)c.
  const long double low = std::min(head, c + 1);
  // For a period of 4 and length 2 (M = 3, c = 1), n = 4: low = 2 gives 1, the rest adds 2, and
  // the sum is (6 + 2 * 3) / 9 plus one level term 7/9, so 19/9 = (1 + 4 + 7 + 7) / 9.
  long double capped = (low - 1) * low * (low + 1) / 6;
  if (head > c + 1) {
    const long double rest = head - c - 1;
    capped += rest * c * (c + 1) / 2 + c * rest * (rest + 1) / 2;
  }
  long double sum = (head * (head + 1) / 2 + 2 * capped) / (offsets * offsets);
  if (n > offsets) sum += (n - offsets) * static_cast<long double>(m.chance);
  return sum;
}

// Returns (1 - p)^k.
long double still_waiting(const DiscoveryModel& m, long double k) {
  if (k <= 0) return 1;
  // A chance of 1 would send log1p() to minus infinity; log1p() itself keeps the digits of a tiny
  // p that 1 - p would round away.
  if (m.chance >= 1) return 0;
  return std::exp(k * std::log1p(-static_cast<long double>(m.chance)));
}

// Returns a step's term d / (r (r - d)), 0 where all at risk leave.
double greenwood_term(const SurvivalStep& s) {
  if (s.events >= s.at_risk) return 0;
  return s.events / (s.at_risk * (s.at_risk - s.events));
}

}  // namespace

double meeting_chance(uint64_t every, uint64_t length) {
  if (length == 0) return 0;
  const uint64_t offsets = every - length + 1;
  // Two offsets differ by at most M - 1, so here every pair overlaps and the closed form below
  // does not hold.
  if (offsets <= length) return 1;
  using Wide = unsigned __int128;
  // Whole 128-bit products keep the count exact until the one division. M > w here, so the
  // unsigned difference cannot drop below zero.
  const Wide m = offsets, w = length;
  const Wide meeting = (2 * w - 1) * m - w * (w - 1);
  return static_cast<double>(static_cast<long double>(meeting) /
                             static_cast<long double>(m * m));
}

bool discovery_model(double simtime, double every, double length,
                     double min_overlap, DiscoveryModel* model,
                     std::string* why) {
  if (min_overlap > 0) {
    *why = "--min-overlap is above 0: the model counts any overlap";
    return false;
  }
  // Written as negated ranges so that a NaN fails too.
  if (!(every >= 1 && every < kCursorRange) || every != std::floor(every) ||
      !(length >= 0 && length <= every) || length != std::floor(length)) {
    *why = "a wake-up is longer than its period";
    return false;
  }
  if (!(simtime > 0)) {
    *why = "simtime holds no period";
    return false;
  }
  const double periods = simtime / every;
  // Multiplying back catches a quotient that merely rounded to a whole number.
  if (periods != std::floor(periods) || periods * every != simtime) {
    *why = "simtime is not a whole number of periods";
    return false;
  }
  if (simtime > kCursorRange) {
    *why = "the period cursor wraps at 2^32 before simtime";
    return false;
  }
  // Written only after all checks pass, so a refused setting leaves *model as it was.
  model->every = static_cast<uint64_t>(every);
  model->length = static_cast<uint64_t>(length);
  model->offsets = model->every - model->length + 1;
  model->periods = static_cast<uint64_t>(periods);
  model->chance = meeting_chance(model->every, model->length);
  return true;
}

double model_discovered_by(const DiscoveryModel& model, double time) {
  if (time < 0) return 0;
  // Offsets are whole, so the share changes at whole times only and holds level between them.
  long double t = std::floor(static_cast<long double>(time));
  const long double end = static_cast<long double>(model.every) * model.periods;
  if (model.periods > 0 && t >= end) t = end - 1;  // no period from there on
  const long double every = model.every;
  const long double k = std::floor(t / every);
  const long double u = t - k * every;
  return static_cast<double>(1 - still_waiting(model, k) *
                                     (1 - within_period(model, u)));
}

bool model_quantile(const DiscoveryModel& model, double share, double* time) {
  if (model.chance <= 0) return false;
  const long double target = 1 - static_cast<long double>(share) + 1e-12L;
  // The period k: the least with (1 - p)^(k + 1) <= target.
  long double k = 0;
  if (model.chance < 1 && target < 1) {
    // The logarithms give a first guess that rounding can put a period off; the two loops then
    // settle it against still_waiting() itself, which the search below relies on.
    k = std::max(
        0.0L, std::ceil(std::log(target) /
                        std::log1p(-static_cast<long double>(model.chance))) -
                  1);
    while (k > 0 && still_waiting(model, k) <= target) --k;
    while (still_waiting(model, k + 1) > target) ++k;
  }
  const long double before = still_waiting(model, k);
  // The least u with before * (1 - H(u)) <= target, H rising to p at M - 1.
  long double low = 0, high = static_cast<long double>(model.offsets) - 1;
  // The top end needs no test: at M - 1 the survival is (1 - p)^(k + 1), already within the
  // target. With period 4, length 2 and share 0.95, k = 1 since (2/9)^2 < 0.05, then u = 2, so the
  // time is 6.
  while (low < high) {
    const long double mid = std::floor((low + high) / 2);
    if (before * (1 - within_period(model, mid)) <= target) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  *time = static_cast<double>(k * model.every + low);
  return true;
}

double model_restricted_mean(const DiscoveryModel& model, double limit) {
  const long double every = model.every;
  const long double whole = std::floor(static_cast<long double>(limit) / every);
  // Each whole period k adds (1 - p)^k A, A = T - sum_u H(u).
  const long double area = every - within_period_sum(model, every);
  long double periods_sum;  // sum_{k<whole} (1 - p)^k
  // With no chance of meeting the geometric sum would be 0 / 0; each period then counts in full.
  if (model.chance <= 0) {
    periods_sum = whole;
  } else {
    periods_sum = (1 - still_waiting(model, whole)) / model.chance;
  }
  const long double rest = static_cast<long double>(limit) - whole * every;
  const long double steps = std::floor(rest);
  // The whole steps of the cut period, then the fraction of a step at its own level. Period 4,
  // length 2, limit 5.5: 17/9 for the first period, plus 2/9 * (8/9 + 5/18).
  const long double part = steps - within_period_sum(model, steps) +
                           (rest - steps) * (1 - within_period(model, steps));
  return static_cast<double>(periods_sum * area +
                             still_waiting(model, whole) * part);
}

void add_task_periods(const std::vector<double>& first_meetings,
                      size_t undiscovered, PeriodCounts* counts) {
  double d = 0, r = 0;
  for (double time : first_meetings) {
    const uint64_t k = static_cast<uint64_t>(
        std::floor(time / static_cast<double>(counts->every)));
    // Grows just to the latest period with a meeting, so readers must take periods past its end as
    // 0.
    if (counts->events.size() <= k) counts->events.resize(k + 1, 0);
    counts->events[k] += 1;
    d += 1;
    // The period of the meeting itself counts as one at risk.
    r += static_cast<double>(k) + 1;
  }
  r += static_cast<double>(undiscovered) * static_cast<double>(counts->periods);
  counts->receivers +=
      static_cast<double>(first_meetings.size() + undiscovered);
  counts->tasks += 1;
  counts->d += d;
  counts->r += r;
  // Squares of this call's totals: a task split over two calls would count as two clusters.
  counts->dd += d * d;
  counts->rr += r * r;
  counts->dr += d * r;
}

double at_risk(const PeriodCounts& counts, uint64_t k) {
  if (k >= counts.periods) return 0;
  double left = counts.receivers;
  for (uint64_t j = 0; j < k && j < counts.events.size(); ++j) {
    left -= counts.events[j];
  }
  return left;
}

HazardEstimate pooled_hazard(const PeriodCounts& counts) {
  HazardEstimate estimate;
  estimate.hazard = counts.d / counts.r;
  if (counts.tasks < 2) return estimate;
  // The ratio estimator's variance over clusters: sum (d_i - h r_i)^2 /
  // (sum r_i)^2, times n / (n - 1).
  const double h = estimate.hazard;
  // The squares expanded, so the running sums suffice; rounding could take a near-zero result
  // below 0 and break the root.
  const double spread =
      std::max(0.0, counts.dd - 2 * h * counts.dr + h * h * counts.rr);
  estimate.se =
      std::sqrt(spread * counts.tasks / (counts.tasks - 1)) / counts.r;
  return estimate;
}

double greenwood_survival_variance(
    const std::vector<SurvivalObservation>& observations, double time) {
  double sum = 0, survival = 1;
  for (const SurvivalStep& s : kaplan_meier(observations)) {
    // A step exactly at `time` counts.
    if (s.time > time) break;
    sum += greenwood_term(s);
    survival = s.survival;
  }
  return survival * survival * sum;
}

double greenwood_rmst_variance(
    const std::vector<SurvivalObservation>& observations, double limit) {
  const std::vector<SurvivalStep> steps = kaplan_meier(observations);
  // The area under S from each step to the limit, from the last step back.
  double variance = 0, area = 0, to = limit;
  for (size_t i = steps.size(); i-- > 0;) {
    if (steps[i].time >= limit) continue;
    const double from = std::max(steps[i].time, 0.0);
    area += steps[i].survival * (to - from);
    to = from;
    // The area must already include the stretch from this step on, since a step's error shifts all
    // the survival after it.
    variance += area * area * greenwood_term(steps[i]);
  }
  return variance;
}
