#include "study/discovery_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "view/wake_stats.h"

namespace {

// The model worked out afresh from its definitions for tiny settings: every
// pair of offsets (a, b) of a period enumerated, the meeting starting at the
// later one when |a - b| < w.
struct Enumerated {
  double chance = 0;
  std::vector<double> start;  // start[u]: the chance a meeting starts at u
};

Enumerated enumerate(int every, int length) {
  const int offsets = every - length + 1;
  Enumerated e;
  e.start.assign(static_cast<size_t>(every), 0);
  for (int a = 0; a < offsets; ++a) {
    for (int b = 0; b < offsets; ++b) {
      if (std::abs(a - b) >= length) continue;
      const double one = 1.0 / (double(offsets) * offsets);
      e.chance += one;
      e.start[static_cast<size_t>(std::max(a, b))] += one;
    }
  }
  return e;
}

// The share discovered by each whole time t from 0 to `periods` periods,
// period after period from the enumeration.
std::vector<double> enumerated_cdf(int every, int length, int periods) {
  const Enumerated e = enumerate(every, length);
  std::vector<double> cdf;
  double waiting = 1, found = 0;
  for (int k = 0; k < periods; ++k) {
    for (int u = 0; u < every; ++u) {
      found += waiting * e.start[static_cast<size_t>(u)];
      cdf.push_back(found);
    }
    waiting *= 1 - e.chance;
  }
  return cdf;
}

DiscoveryModel model_of(double simtime, double every, double length) {
  DiscoveryModel model;
  std::string why;
  EXPECT_TRUE(discovery_model(simtime, every, length, 0, &model, &why)) << why;
  return model;
}

// SplitMix64, the tests' own generator of offsets.
struct SplitMix {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
};

// A node's wake-ups as the generator draws them from rand(): in each of
// `periods` periods of `every`, one of `length` at k * every + rand() % M.
NodeWakeups drawn_wakeups(int periods, int every, int length) {
  NodeWakeups node;
  const int offsets = every - length + 1;
  for (int k = 0; k < periods; ++k) {
    node.starts.push_back(double(k) * every + std::rand() % offsets);
    node.lengths.push_back(length);
  }
  return node;
}

// A receiver's first meeting with the sender, as scenario-view finds it.
bool first_meeting(const NodeWakeups& sender, const NodeWakeups& receiver,
                   double* time) {
  const NodeStats stats = node_stats(receiver, merge_wakeups(sender));
  *time = stats.first_meeting;
  return stats.met;
}

// The hazard over the periods [from, to] of `counts` and its z against p,
// from the binomial standard error at p.
double band_z(const PeriodCounts& counts, uint64_t from, uint64_t to,
              double p) {
  double events = 0, risk = 0;
  for (uint64_t k = from; k <= to; ++k) {
    events += k < counts.events.size() ? counts.events[k] : 0;
    risk += at_risk(counts, k);
  }
  return (events / risk - p) / std::sqrt(p * (1 - p) / risk);
}

}  // namespace

TEST(DiscoveryModel, ChanceOfAMeetingAgainstEveryPairOfOffsets) {
  // T = 4, w = 2 by hand: offsets 0, 1, 2; of the 9 pairs only (0, 2) and
  // (2, 0) are 2 apart and do not overlap: 7/9, as ((2w-1)M - w(w-1))/M^2 =
  // (9 - 2)/9 has it.
  EXPECT_EQ(meeting_chance(4, 2), 7.0 / 9);
  for (int every = 1; every <= 9; ++every) {
    for (int length = 0; length <= every; ++length) {
      // Where M < w every pair overlaps (T = 5, w = 4: M = 2, chance 1,
      // where the closed form alone gives 1/2).
      EXPECT_NEAR(meeting_chance(every, length),
                  enumerate(every, length).chance, 1e-15)
          << "T=" << every << " w=" << length;
    }
  }
  EXPECT_EQ(meeting_chance(5, 4), 1);
  EXPECT_EQ(meeting_chance(1000, 0), 0);
  // The largest period: M^2 near 2^64, no overflow.
  EXPECT_NEAR(meeting_chance(4294967295u, 1), 1 / 4294967295.0, 1e-24);
  EXPECT_NEAR(meeting_chance(1000, 20), 37879.0 / 962361, 1e-16);
}

TEST(DiscoveryModel, AppliesOnlyWhereItsAssumptionsHold) {
  const struct {
    double simtime, every, length, min_overlap;
    const char* why;  // nullptr: it applies
  } kRows[] = {
      {62000, 1000, 20, 0, nullptr},
      {10, 10, 10, 0, nullptr},
      {10, 10, 0, 0, nullptr},
      {62000, 1000, 20, 1, "--min-overlap is above 0"},
      {62000, 1000, 1001, 0, "a wake-up is longer than its period"},
      {62000, 0, 0, 0, "a wake-up is longer than its period"},
      {0, 10, 2, 0, "simtime holds no period"},
      {25, 10, 2, 0, "simtime is not a whole number of periods"},
      {20.5, 10, 2, 0, "simtime is not a whole number of periods"},
      {8589934592.0, 4294967296.0 / 2, 2, 0, "the period cursor wraps"},
  };
  for (const auto& row : kRows) {
    DiscoveryModel model;
    std::string why;
    const bool applies = discovery_model(row.simtime, row.every, row.length,
                                         row.min_overlap, &model, &why);
    EXPECT_EQ(applies, row.why == nullptr) << row.simtime << " " << row.every;
    if (row.why) {
      EXPECT_EQ(why.rfind(row.why, 0), 0u) << why;
    } else {
      EXPECT_EQ(model.periods * model.every, row.simtime);
      EXPECT_EQ(model.offsets, model.every - model.length + 1);
    }
  }
}

TEST(DiscoveryModel, FiguresAgainstTheEnumeratedDistribution) {
  const int kPeriods = 6;
  for (int every = 1; every <= 7; ++every) {
    for (int length = 0; length <= every; ++length) {
      const std::string row =
          "T=" + std::to_string(every) + " w=" + std::to_string(length);
      const DiscoveryModel model =
          model_of(every * kPeriods * 10, every, length);
      const std::vector<double> cdf =
          enumerated_cdf(every, length, kPeriods * 10);
      for (size_t t = 0; t < cdf.size(); ++t) {
        EXPECT_NEAR(model_discovered_by(model, double(t)), cdf[t], 1e-12)
            << row << " t=" << t;
        EXPECT_NEAR(model_discovered_by(model, t + 0.5), cdf[t], 1e-12)
            << row << " t=" << t + 0.5;
      }
      EXPECT_EQ(model_discovered_by(model, -0.5), 0) << row;
      // A document of those periods has no meeting from their end on.
      EXPECT_NEAR(model_discovered_by(model, double(cdf.size()) + every),
                  cdf.back(), 1e-12)
          << row;
      for (double share : {0.3, 0.5, 0.95}) {
        double time = -1;
        const bool has = model_quantile(model, share, &time);
        size_t least = 0;
        while (least < cdf.size() && 1 - cdf[least] > 1 - share + 1e-12)
          ++least;
        if (length == 0) {
          EXPECT_FALSE(has) << row;
          continue;
        }
        ASSERT_TRUE(has) << row << " share " << share;
        ASSERT_LT(least, cdf.size()) << row;
        EXPECT_EQ(time, double(least)) << row << " share " << share;
      }
      // The area under the survival, a unit step at a time.
      for (double limit : {0.0, 0.25, 3.5, double(every), every * 4 + 0.75}) {
        double area = 0;
        for (size_t t = 0; t < cdf.size() && t < limit; ++t) {
          area += (1 - cdf[t]) * std::min(1.0, limit - double(t));
        }
        EXPECT_NEAR(model_restricted_mean(model, limit), area, 1e-9)
            << row << " limit " << limit;
      }
    }
  }
}

TEST(DiscoveryModel, LargePeriodsKeepTheirPrecision) {
  // T = 1000, w = 20 over 62 periods: whole-period sums against the
  // enumeration, which is exact up to its rounding.
  const DiscoveryModel model = model_of(62000, 1000, 20);
  const std::vector<double> cdf = enumerated_cdf(1000, 20, 62);
  double area = 0;
  for (double f : cdf) area += 1 - f;
  EXPECT_NEAR(model_restricted_mean(model, 62000), area, 1e-7);
  EXPECT_NEAR(model_discovered_by(model, 61999), cdf.back(), 1e-12);
  // Beyond 2^32 in periods of 2^31: no overflow, and the sums stay exact.
  const DiscoveryModel wide = model_of(4294967296.0, 2147483648.0, 1);
  EXPECT_NEAR(wide.chance, 1 / 2147483648.0, 1e-22);
  // w = 1: H(u) = (u + 1)/T^2, so the period's area is T - (T + 1)/2T.
  EXPECT_NEAR(model_restricted_mean(wide, 2147483648.0),
              2147483648.0 - (2147483648.0 + 1) / (2 * 2147483648.0), 1e-6);
}

TEST(DiscoveryModel, HazardCountsByPeriod) {
  // Two tasks of 4 periods of 10: met at 3 (period 0), 25 (period 2) and
  // one not met; then met at 12 (period 1). At risk: 4, 3, 2, 1 receivers;
  // periods at risk 1 + 3 + 4 = 8 and 2: hazard 3 / 10.
  PeriodCounts counts;
  counts.every = 10;
  counts.periods = 4;
  add_task_periods({3, 25}, 1, &counts);
  add_task_periods({12}, 0, &counts);
  ASSERT_EQ(counts.events.size(), 3u);
  EXPECT_EQ(counts.events[0], 1);
  EXPECT_EQ(counts.events[1], 1);
  EXPECT_EQ(counts.events[2], 1);
  const double kRisk[] = {4, 3, 2, 1, 0};
  for (uint64_t k = 0; k < 5; ++k) {
    EXPECT_EQ(at_risk(counts, k), kRisk[k]) << "period " << k;
  }
  EXPECT_EQ(counts.r, 10);
  const HazardEstimate h = pooled_hazard(counts);
  EXPECT_DOUBLE_EQ(h.hazard, 3.0 / 10);
  // Clusters (d, r) = (2, 8) and (1, 2): residuals 2 - 2.4 and 1 - 0.6,
  // sum of squares 0.32, times 2/1, over 10: sqrt(0.64)/10.
  EXPECT_NEAR(h.se, 0.08, 1e-15);
}

TEST(DiscoveryModel, GreenwoodByHand) {
  // Met at 2 and 4, one censored at 3, one at 10: S = 3/4 after 2, 3/4 *
  // 1/2 after 4. Var S(4) = S^2 (1/(4*3) + 1/(2*1)).
  const std::vector<SurvivalObservation> obs = {
      {2, true}, {3, false}, {4, true}, {10, false}};
  EXPECT_NEAR(greenwood_survival_variance(obs, 4),
              (3.0 / 8) * (3.0 / 8) * (1.0 / 12 + 1.0 / 2), 1e-15);
  EXPECT_EQ(greenwood_survival_variance(obs, 1), 0);
  // RMST to 10: A after 4 = 6 * 3/8, after 2 = 2 * 3/4 + A(4).
  const double a4 = 6 * 3.0 / 8, a2 = 2 * 3.0 / 4 + a4;
  EXPECT_NEAR(greenwood_rmst_variance(obs, 10), a4 * a4 / 2 + a2 * a2 / 12,
              1e-12);
}

TEST(DiscoveryModel, AgreesWithOffsetsOfAnIndependentGenerator) {
  // 2% awake, T = 1000, w = 20, 62 periods; 200,000 receivers, each with a
  // sender of its own, offsets from SplitMix64.
  const DiscoveryModel model = model_of(62000, 1000, 20);
  SplitMix random{12345};
  std::vector<SurvivalObservation> obs;
  PeriodCounts counts;
  counts.every = 1000;
  counts.periods = 62;
  for (int i = 0; i < 200000; ++i) {
    std::vector<double> met;
    size_t undiscovered = 1;
    for (uint64_t k = 0; k < 62; ++k) {
      const uint64_t a = (random.next() >> 33) % model.offsets;
      const uint64_t b = (random.next() >> 33) % model.offsets;
      if ((a > b ? a - b : b - a) < 20) {
        met.push_back(double(k * 1000 + std::max(a, b)));
        undiscovered = 0;
        break;
      }
    }
    obs.push_back(met.empty() ? SurvivalObservation{62000, false}
                              : SurvivalObservation{met[0], true});
    add_task_periods(met, undiscovered, &counts);
  }
  const std::vector<SurvivalStep> km = kaplan_meier(obs);
  for (double t : {500.0, 5000.0, 20999.0, 40000.0, 61999.0}) {
    const double se = std::sqrt(greenwood_survival_variance(obs, t));
    EXPECT_LT(std::abs(1 - survival_at(km, t) - model_discovered_by(model, t)),
              4 * se)
        << "t=" << t;
  }
  const double rmst_se = std::sqrt(greenwood_rmst_variance(obs, 62000));
  EXPECT_LT(std::abs(restricted_mean(km, 62000) -
                     model_restricted_mean(model, 62000)),
            4 * rmst_se);
  const HazardEstimate h = pooled_hazard(counts);
  EXPECT_LT(std::abs(h.hazard - model.chance), 4 * h.se);
  EXPECT_LT(std::abs(band_z(counts, 34, 61, model.chance)), 4);
  // The median by the model sits where the measured survival crosses 1/2.
  double median = 0;
  ASSERT_TRUE(model_quantile(model, 0.5, &median));
  const double se = std::sqrt(greenwood_survival_variance(obs, median));
  EXPECT_LT(std::abs(survival_at(km, median) -
                     (1 - model_discovered_by(model, median))),
            4 * se);
}

TEST(DiscoveryModel, RandsLagsRaiseTheHazardFromPeriod31) {
  // The generator's own schedules, sender then receiver from one srand(seed)
  // each, first meetings as scenario-view finds them: periods 0 to 30 agree
  // with the model; from period 34 on a receiver meets more often, its
  // offsets tied to those 3 and 31 periods before by rand()'s lags.
  const DiscoveryModel model = model_of(62000, 1000, 20);
  PeriodCounts counts;
  counts.every = 1000;
  counts.periods = 62;
  for (unsigned seed = 2; seed < 602000; ++seed) {
    std::srand(seed);
    const NodeWakeups sender = drawn_wakeups(62, 1000, 20);
    const NodeWakeups receiver = drawn_wakeups(62, 1000, 20);
    double time = 0;
    if (first_meeting(sender, receiver, &time)) {
      add_task_periods({time}, 0, &counts);
    } else {
      add_task_periods({}, 1, &counts);
    }
  }
  EXPECT_LT(std::abs(band_z(counts, 0, 30, model.chance)), 3);
  EXPECT_GT(band_z(counts, 34, 61, model.chance), 4);
}
