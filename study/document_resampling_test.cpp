/*
 * Checks the document bootstrap in four ways: its generator, hash and draw against known values;
 * its intervals against a plain second implementation; identical documents, where resampling
 * cannot change the curve; and documents whose receivers are met together, where the intervals
 * must be wider than Greenwood's. The second implementation copies drawn receivers into a pool and
 * runs kaplan_meier() on it, which makes that function the yardstick for the weighted sums of the
 * tested code.
 */
#include "study/document_resampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Five documents of a shared sender each: receivers met close together
// within a document, some not met by its span's end (censored there); their
// energies to discovery in another order than their times (one receiver
// of the third without power figures), each censored at its own energy.
std::vector<ResampledDocument> five_documents() {
  // The last document has no met receiver, so a resample that draws it often may not reach the
  // median, which brings infinite times into play.
  const struct {
    std::vector<double> met;
    size_t unmet;
    double span;
    std::vector<SurvivalObservation> energies;
  } kRows[] = {
      {{3, 3.5, 4}, 0, 50, {{12, true}, {2, true}, {7, true}}},
      {{20, 22}, 1, 50, {{5, true}, {9, true}, {40, false}}},
      {{8}, 2, 40, {{1, true}, {30, false}}},
      {{30, 31, 35, 36},
       0,
       50,
       {{15, true}, {16, true}, {3, true}, {18, true}}},
      {{}, 3, 45, {{20, false}, {22, false}, {21, false}}},
  };
  std::vector<ResampledDocument> documents;
  for (const auto& row : kRows) {
    ResampledDocument d;
    for (double t : row.met) d.receivers.push_back({t, true});
    for (size_t i = 0; i < row.unmet; ++i) {
      d.receivers.push_back({row.span, false});
    }
    d.energies = row.energies;
    d.receiver_count = row.met.size() + row.unmet;
    d.discovered = row.met.size();
    documents.push_back(std::move(d));
  }
  return documents;
}

// The test's own resampling, from the documented definitions: SplitMix64
// from the seed, each draw the high half of next * n, the drawn documents'
// receivers copied into one pool for kaplan_meier() (and their energies
// into another), ranks ceil(0.025 B) and ceil(0.975 B) of the sorted
// figures; the energies by which 0.5 and 0.9 are discovered.
struct Expected {
  // Plain ends, infinite where a resample's curve falls short, while the tested code reports such
  // an end as absent.
  double median_low, median_high, mean_low, mean_high, by_low, by_high,
      share_low, share_high;
  double energy_low[2], energy_high[2];
};

Expected by_hand(const std::vector<ResampledDocument>& documents, uint64_t seed,
                 size_t b, double limit, double by) {
  const double kEnergyShares[] = {0.5, 0.9};
  uint64_t x = seed;
  // Computes its numbers without splitmix64(), so an error there shows up as a mismatch.
  auto next = [&x] {
    x += 0x9e3779b97f4a7c15ULL;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  std::vector<double> medians, means, bys, shares, energies[2];
  const size_t n = documents.size();
  for (size_t r = 0; r < b; ++r) {
    std::vector<SurvivalObservation> pool, energy_pool;
    double receivers = 0, discovered = 0;
    for (size_t i = 0; i < n; ++i) {
      // Must take one number per document in the same order as the tested loop; one extra draw
      // would shift every later resample.
      const size_t d = static_cast<size_t>(
          (static_cast<unsigned __int128>(next()) * n) >> 64);
      // A document drawn twice is copied in twice, which the tested code expresses as a weight of
      // 2 on its counts.
      pool.insert(pool.end(), documents[d].receivers.begin(),
                  documents[d].receivers.end());
      energy_pool.insert(energy_pool.end(), documents[d].energies.begin(),
                         documents[d].energies.end());
      receivers += documents[d].receiver_count;
      discovered += documents[d].discovered;
    }
    const std::vector<SurvivalStep> steps = kaplan_meier(pool);
    double median = INFINITY;
    survival_quantile(steps, 0.5, &median);
    medians.push_back(median);
    means.push_back(restricted_mean(steps, limit));
    bys.push_back(1 - survival_at(steps, by));
    if (receivers > 0) shares.push_back(discovered / receivers);
    const std::vector<SurvivalStep> energy_steps = kaplan_meier(energy_pool);
    for (int q = 0; q < 2; ++q) {
      double energy = INFINITY;
      survival_quantile(energy_steps, kEnergyShares[q], &energy);
      energies[q].push_back(energy);
    }
  }
  // Takes the vector by value, so sorting leaves the caller's order alone. For 41 values the ranks
  // are ceil(1.025) = 2 and ceil(39.975) = 40, less 1 for the index.
  auto ends = [](std::vector<double> v, double* low, double* high) {
    std::sort(v.begin(), v.end());
    *low = v[static_cast<size_t>(std::ceil(0.025 * v.size())) - 1];
    *high = v[static_cast<size_t>(std::ceil(0.975 * v.size())) - 1];
  };
  Expected e;
  ends(medians, &e.median_low, &e.median_high);
  ends(means, &e.mean_low, &e.mean_high);
  ends(bys, &e.by_low, &e.by_high);
  ends(shares, &e.share_low, &e.share_high);
  for (int q = 0; q < 2; ++q) {
    ends(energies[q], &e.energy_low[q], &e.energy_high[q]);
  }
  return e;
}

}  // namespace

TEST(DocumentResampling, GeneratorAndHashKnownValues) {
  uint64_t state = 0;  // SplitMix64's published first outputs from 0
  EXPECT_EQ(splitmix64(&state), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(splitmix64(&state), 0x6e789e6aa1b965f4ULL);
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  // The extremes of next must stay within 0 to n - 1: the largest number gives 7 - 7 / 2^64, cut
  // down to 6. The middle, 2^63, gives half of 10.
  EXPECT_EQ(draw_below(0, 7), 0u);
  EXPECT_EQ(draw_below(UINT64_MAX, 7), 6u);
  EXPECT_EQ(draw_below(uint64_t{1} << 63, 10), 5u);
}

TEST(DocumentResampling, AgreesWithAResamplingByHand) {
  const std::vector<ResampledDocument> documents = five_documents();
  // 1000 resamples take ranks 25 and 975, 41 take 2 and 40, where the ceiling matters, and a
  // single one takes rank 1 for both ends.
  const struct {
    uint64_t seed;
    size_t resamples;
  } kRows[] = {{fnv1a64("n_nodes=10"), 1000}, {7, 41}, {0, 1}};
  for (const auto& row : kRows) {
    ResampleRequest request;
    request.shares = {0.5};
    request.limit = 40;
    request.times = {10};
    request.energy_shares = {0.5, 0.9};
    request.seed = row.seed;
    request.resamples = row.resamples;
    const ResampledIntervals got = resample_documents(documents, request);
    const Expected e = by_hand(documents, row.seed, row.resamples, 40, 10);
    const std::string tag = "seed " + std::to_string(row.seed);
    ASSERT_EQ(got.quantiles.size(), 1u) << tag;
    EXPECT_EQ(got.quantiles[0].has_low, std::isfinite(e.median_low)) << tag;
    EXPECT_EQ(got.quantiles[0].has_high, std::isfinite(e.median_high)) << tag;
    if (got.quantiles[0].has_low) {
      EXPECT_EQ(got.quantiles[0].low, e.median_low) << tag;
    }
    if (got.quantiles[0].has_high) {
      EXPECT_EQ(got.quantiles[0].high, e.median_high) << tag;
    }
    // Exact equality holds the weighted sums to the same results as the copied pool, not just to
    // close values.
    EXPECT_EQ(got.restricted_mean.low, e.mean_low) << tag;
    EXPECT_EQ(got.restricted_mean.high, e.mean_high) << tag;
    EXPECT_EQ(got.by_time[0].low, e.by_low) << tag;
    EXPECT_EQ(got.by_time[0].high, e.by_high) << tag;
    EXPECT_TRUE(got.has_share) << tag;
    EXPECT_EQ(got.share.low, e.share_low) << tag;
    EXPECT_EQ(got.share.high, e.share_high) << tag;
    ASSERT_EQ(got.energy_quantiles.size(), 2u) << tag;
    for (size_t q = 0; q < 2; ++q) {
      const TimeInterval& t = got.energy_quantiles[q];
      const std::string at = tag + ", energy share " + std::to_string(q);
      EXPECT_EQ(t.has_low, std::isfinite(e.energy_low[q])) << at;
      EXPECT_EQ(t.has_high, std::isfinite(e.energy_high[q])) << at;
      if (t.has_low) {
        EXPECT_EQ(t.low, e.energy_low[q]) << at;
      }
      if (t.has_high) {
        EXPECT_EQ(t.high, e.energy_high[q]) << at;
      }
    }
  }
  // The energies take no draw of their own: the time figures are as
  // without them.
  ResampleRequest request;
  request.shares = {0.5};
  request.limit = 40;
  request.seed = 7;
  const ResampledIntervals without = resample_documents(documents, request);
  // The seed and the rest stay as they were, so a draw made for the energies would move the
  // generator on and change the documents of later resamples.
  request.energy_shares = {0.5};
  const ResampledIntervals with = resample_documents(documents, request);
  EXPECT_TRUE(without.energy_quantiles.empty());
  EXPECT_EQ(with.quantiles[0].low, without.quantiles[0].low);
  EXPECT_EQ(with.quantiles[0].high, without.quantiles[0].high);
  EXPECT_EQ(with.restricted_mean.low, without.restricted_mean.low);
}

TEST(DocumentResampling, IdenticalDocumentsCollapseToThePoint) {
  // Each copy has receivers met at 20 and 22 and one censored at 50, so any draw of six pools 18
  // receivers, 6 at each time. The curve steps to 2/3 at 20 and 1/3 at 22, and the median is 22.
  std::vector<ResampledDocument> documents(6, five_documents()[1]);
  std::vector<SurvivalObservation> pool, energy_pool;
  for (const ResampledDocument& d : documents) {
    pool.insert(pool.end(), d.receivers.begin(), d.receivers.end());
    energy_pool.insert(energy_pool.end(), d.energies.begin(), d.energies.end());
  }
  const std::vector<SurvivalStep> steps = kaplan_meier(pool);
  ResampleRequest request;
  request.shares = {0.5, 0.95};
  request.energy_shares = {0.5, 0.95};
  request.limit = 50;
  // One time lies between the two steps, where 1/3 are discovered, and one lies beyond the last
  // observation, after both steps.
  request.times = {21, 60};
  request.seed = 12345;
  const ResampledIntervals got = resample_documents(documents, request);
  double median = 0;
  ASSERT_TRUE(survival_quantile(steps, 0.5, &median));
  EXPECT_TRUE(got.quantiles[0].has_low && got.quantiles[0].has_high);
  EXPECT_EQ(got.quantiles[0].low, median);
  EXPECT_EQ(got.quantiles[0].high, median);
  // One in three never met: no 95th percentile, so neither end.
  EXPECT_FALSE(got.quantiles[1].has_low || got.quantiles[1].has_high);
  EXPECT_EQ(got.restricted_mean.low, restricted_mean(steps, 50));
  EXPECT_EQ(got.restricted_mean.high, restricted_mean(steps, 50));
  for (size_t t = 0; t < 2; ++t) {
    const double point = 1 - survival_at(steps, request.times[t]);
    EXPECT_EQ(got.by_time[t].low, point) << "time " << request.times[t];
    EXPECT_EQ(got.by_time[t].high, point) << "time " << request.times[t];
  }
  // Each resample divides 12 by 18, which rounds to the same double as 2.0 / 3, so exact equality
  // holds.
  EXPECT_EQ(got.share.low, 2.0 / 3);
  EXPECT_EQ(got.share.high, 2.0 / 3);
  // The energies likewise: met at 5 and 9, one censored at 40.
  double energy = 0;
  ASSERT_TRUE(survival_quantile(kaplan_meier(energy_pool), 0.5, &energy));
  EXPECT_EQ(energy, 9);
  const TimeInterval& e = got.energy_quantiles[0];
  EXPECT_TRUE(e.has_low && e.has_high);
  EXPECT_EQ(e.low, energy);
  EXPECT_EQ(e.high, energy);
  EXPECT_FALSE(got.energy_quantiles[1].has_low ||
               got.energy_quantiles[1].has_high);
  // Receivers without power figures: no energy, so neither end.
  for (ResampledDocument& d : documents) d.energies.clear();
  // The energy layout now has no times and yields no steps, so each energy stays infinite, yet
  // there is still one entry per requested share. The receivers are untouched and keep their
  // median.
  const ResampledIntervals unpowered = resample_documents(documents, request);
  ASSERT_EQ(unpowered.energy_quantiles.size(), 2u);
  EXPECT_FALSE(unpowered.energy_quantiles[0].has_low ||
               unpowered.energy_quantiles[0].has_high);
  EXPECT_EQ(unpowered.quantiles[0].low, median);
}

TEST(DocumentResampling, WiderThanGreenwoodWhenReceiversShareASender) {
  // Ten documents whose twenty receivers are each met at one time, the
  // document's: the curve is as uncertain as ten receivers', though
  // Greenwood's interval takes two hundred independent ones.
  std::vector<ResampledDocument> documents;
  std::vector<SurvivalObservation> pool;
  for (int d = 1; d <= 10; ++d) {
    ResampledDocument doc;
    // Twenty equal times make each document a block: a resample moves the curve in whole steps of
    // 20 of its 200 receivers.
    doc.receivers.assign(20, {10.0 * d, true});
    doc.receiver_count = doc.discovered = 20;
    pool.insert(pool.end(), doc.receivers.begin(), doc.receivers.end());
    documents.push_back(std::move(doc));
  }
  ResampleRequest request;
  request.shares = {0.5};
  request.limit = 100;
  request.seed = 99;
  const ResampledIntervals boot = resample_documents(documents, request);
  const std::vector<SurvivalStep> steps = kaplan_meier(pool);
  const TimeInterval gw = greenwood_quantile(steps, 0.5);
  ASSERT_TRUE(gw.has_low && gw.has_high && boot.quantiles[0].has_low &&
              boot.quantiles[0].has_high);
  // Greenwood's: 50 to 60; resampling ten documents: about 20 to 80.
  EXPECT_GE(boot.quantiles[0].high - boot.quantiles[0].low,
            2 * (gw.high - gw.low));
  const ShareInterval gw_mean = greenwood_restricted_mean(steps, 100);
  // With all met by 100, a resample's restricted mean is the plain average of its ten drawn
  // documents' times, so it spreads far more than a count of 200 receivers suggests.
  EXPECT_GE(boot.restricted_mean.high - boot.restricted_mean.low,
            2 * (gw_mean.high - gw_mean.low));
}
