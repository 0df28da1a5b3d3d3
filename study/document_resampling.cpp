/*
 * Bootstraps a group by whole documents: it draws them with replacement, pools what they hold,
 * measures the pooled Kaplan-Meier curve and takes percentile ends over the resamples.
 * Observations are sorted once into distinct times with counts per document, so a resample is just
 * how often each document was drawn, and its curve comes from weighted sums instead of a fresh
 * sort. One generator state runs through the whole loop, and two scratch vectors pass from pool to
 * pool as zeros.
 */
#include "study/document_resampling.h"

#include <algorithm>
#include <cmath>

uint64_t splitmix64(uint64_t* state) {
  uint64_t z = (*state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  // Reading as unsigned char keeps bytes from 0x80 up from being sign-extended, which would change
  // the hash.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

size_t draw_below(uint64_t next, size_t n) {
  // The 128-bit product keeps the bits that a 64-bit one would drop: 2^63 times 10 is 5 times
  // 2^64, so the draw is 5.
  return static_cast<size_t>((static_cast<unsigned __int128>(next) * n) >> 64);
}

namespace {

// A document's receivers by the group's distinct times: at each, how many
// are met there and how many leave the risk set (met or censored).
struct TimeCount {
  size_t time = 0;  // index into the group's distinct times
  double events = 0;
  double leaving = 0;
};

// The documents laid out for resampling: the group's distinct times (or
// energies) and each document's counts at them.
struct Layout {
  std::vector<double> times;
  std::vector<std::vector<TimeCount>> counts;
};

// The layout of each document's observations `of` (its receivers on the
// time scale or on the energy scale).
Layout lay_out(const std::vector<ResampledDocument>& documents,
               std::vector<SurvivalObservation> ResampledDocument::*of) {
  Layout layout;
  for (const ResampledDocument& d : documents) {
    for (const SurvivalObservation& o : d.*of) {
      layout.times.push_back(o.time);
    }
  }
  std::sort(layout.times.begin(), layout.times.end());
  layout.times.erase(std::unique(layout.times.begin(), layout.times.end()),
                     layout.times.end());
  for (const ResampledDocument& d : documents) {
    std::vector<TimeCount> counts;
    for (const SurvivalObservation& o : d.*of) {
      const size_t at = static_cast<size_t>(
          std::lower_bound(layout.times.begin(), layout.times.end(), o.time) -
          layout.times.begin());
      // A censored observation adds to leaving alone. Equal times stay as separate entries, which
      // pooled_steps() adds up.
      counts.push_back({at, o.event ? o.weight : 0, o.weight});
    }
    std::sort(
        counts.begin(), counts.end(),
        [](const TimeCount& a, const TimeCount& b) { return a.time < b.time; });
    layout.counts.push_back(std::move(counts));
  }
  return layout;
}

// The Kaplan-Meier steps of the pool that takes document d `times[d]`
// times, into *steps, as kaplan_meier() makes them; *events and *leaving
// are room of the layout's times, left as zeros.
void pooled_steps(const Layout& layout, const std::vector<size_t>& times,
                  std::vector<double>* events, std::vector<double>* leaving,
                  std::vector<SurvivalStep>* steps) {
  double at_risk = 0;
  for (size_t d = 0; d < times.size(); ++d) {
    if (times[d] == 0) continue;
    const double w = static_cast<double>(times[d]);
    for (const TimeCount& c : layout.counts[d]) {
      (*events)[c.time] += w * c.events;
      (*leaving)[c.time] += w * c.leaving;
      at_risk += w * c.leaving;
    }
  }
  steps->clear();
  double survival = 1;
  for (size_t t = 0; t < layout.times.size(); ++t) {
    const double met = (*events)[t];
    if (met > 0) {
      // With 4 at risk and 1 met the curve falls to 0.75; with 3 left and 1 more met, to 0.5. When
      // all at risk are met it is set to exactly 0, which also stops rounding in at_risk from
      // taking it below.
      survival *= met >= at_risk ? 0 : 1 - met / at_risk;
      steps->push_back({layout.times[t], survival, at_risk, met});
    }
    // Lowered after the step, so receivers censored at this very time still count as at risk in
    // it. Clearing both sums here gives the next call its zeros.
    at_risk -= (*leaving)[t];
    (*events)[t] = (*leaving)[t] = 0;
  }
}

// The 1-based ranks of a percentile interval's ends among `count` values.
size_t low_rank(size_t count) {
  // An integer ceiling of 0.025 times count, free of rounding: 41 values give 2024 / 1000 = 2, and
  // high_rank() gives 40.
  return std::max<size_t>(1, (25 * count + 999) / 1000);
}
size_t high_rank(size_t count) {
  return std::max<size_t>(1, (975 * count + 999) / 1000);
}

ShareInterval percentile_ends(std::vector<double>* values) {
  // Sorts the caller's vector in place. It must hold at least one value, or the ranks point past
  // its end.
  std::sort(values->begin(), values->end());
  return {(*values)[low_rank(values->size()) - 1],
          (*values)[high_rank(values->size()) - 1]};
}

TimeInterval time_ends(std::vector<double>* values) {
  const ShareInterval ends = percentile_ends(values);
  TimeInterval t;
  // Infinity marks a curve that fell short of the share and sorts last, so the high end goes
  // missing before the low one.
  t.has_low = std::isfinite(ends.low);
  t.has_high = std::isfinite(ends.high);
  if (t.has_low) t.low = ends.low;
  if (t.has_high) t.high = ends.high;
  return t;
}

}  // namespace

ResampledIntervals resample_documents(
    const std::vector<ResampledDocument>& documents,
    const ResampleRequest& request) {
  const Layout layout = lay_out(documents, &ResampledDocument::receivers);
  const Layout energy_layout =
      request.energy_shares.empty()
          ? Layout()
          : lay_out(documents, &ResampledDocument::energies);
  const size_t n = documents.size(), b = request.resamples;
  std::vector<std::vector<double>> quantiles(request.shares.size()),
      by_time(request.times.size()),
      energy_quantiles(request.energy_shares.size());
  std::vector<double> means, shares;
  std::vector<double> events(
      std::max(layout.times.size(), energy_layout.times.size())),
      leaving(events.size());
  std::vector<size_t> times(n);
  std::vector<SurvivalStep> steps;
  uint64_t state = request.seed;
  for (size_t r = 0; r < b; ++r) {
    std::fill(times.begin(), times.end(), 0);
    for (size_t i = 0; i < n; ++i) ++times[draw_below(splitmix64(&state), n)];
    pooled_steps(layout, times, &events, &leaving, &steps);
    for (size_t q = 0; q < request.shares.size(); ++q) {
      double time = HUGE_VAL;
      survival_quantile(steps, request.shares[q], &time);
      quantiles[q].push_back(time);
    }
    means.push_back(restricted_mean(steps, request.limit));
    for (size_t t = 0; t < request.times.size(); ++t) {
      by_time[t].push_back(1 - survival_at(steps, request.times[t]));
    }
    double receivers = 0, discovered = 0;
    for (size_t d = 0; d < n; ++d) {
      receivers += static_cast<double>(times[d] * documents[d].receiver_count);
      discovered += static_cast<double>(times[d] * documents[d].discovered);
    }
    // A resample without receivers has no share, so this list may be shorter than b and takes its
    // ranks from its own length.
    if (receivers > 0) shares.push_back(discovered / receivers);
    if (request.energy_shares.empty()) continue;
    // Reuses the counts drawn above, so the energies take no numbers from the generator and each
    // document brings its times and energies together.
    pooled_steps(energy_layout, times, &events, &leaving, &steps);
    for (size_t q = 0; q < request.energy_shares.size(); ++q) {
      double energy = HUGE_VAL;
      survival_quantile(steps, request.energy_shares[q], &energy);
      energy_quantiles[q].push_back(energy);
    }
  }
  ResampledIntervals out;
  for (std::vector<double>& q : quantiles)
    out.quantiles.push_back(time_ends(&q));
  out.restricted_mean = percentile_ends(&means);
  for (std::vector<double>& t : by_time)
    out.by_time.push_back(percentile_ends(&t));
  out.has_share = !shares.empty();
  if (out.has_share) out.share = percentile_ends(&shares);
  for (std::vector<double>& q : energy_quantiles)
    out.energy_quantiles.push_back(time_ends(&q));
  return out;
}
