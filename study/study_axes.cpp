/*
 * Puts the summary's figures and the group table's into one indexed list: an index below
 * summary_count() reads group.figures, and a higher one, less that count, picks a row of
 * kGroupFigures. Names, interval kinds and values all rest on that shared order, so the index
 * found for a name serves the other calls once -1 is ruled out. A figure that can't be computed
 * comes back absent rather than as 0.
 */
#include "study/study_axes.h"

#include "study/energy_discovery.h"
#include "view/stats_report.h"

namespace {

AxisValue value_of(double value) { return {true, value, 0}; }

AxisValue pooled(const std::vector<double>& sorted, unsigned percent) {
  // nearest_rank() gives 0 for an empty list, which would pass for a real figure. For {2, 6}, 50
  // percent gives rank 1, so 2, and 95 percent gives rank 2, so 6.
  if (sorted.empty()) return {};
  return value_of(nearest_rank(sorted, percent));
}

// `v` with the ends of `ends` where both are present.
AxisValue with_ends(AxisValue v, bool has, const ShareInterval& ends) {
  // Needs both ends, so a value with one end beyond the curve is still shown, but without an
  // interval.
  if (!v.present || !has) return v;
  v.has_ends = true;
  v.low = ends.low;
  v.high = ends.high;
  return v;
}

// The time by which the share of resample request quantile `q` is
// discovered, with its resampled interval.
AxisValue km_quantile(const StudyGroup& g, double share, size_t q) {
  double time = 0;
  // The quantile is absent where the curve never falls far enough: with two of four receivers
  // censored, the 0.95 share is not reached.
  if (!survival_quantile(g.discovery, share, &time)) return {};
  if (!g.resampled) return value_of(time);
  const TimeInterval& t = g.resampled_intervals.quantiles[q];
  return with_ends(value_of(time), t.has_low && t.has_high, {t.low, t.high});
}

// The energy by which the share of resample request energy quantile `q`
// is discovered, with its resampled interval.
AxisValue energy_km(const StudyGroup& g, double share, size_t q) {
  double energy = 0;
  if (!energy_quantile(g.energy_discovery, share, &energy)) return {};
  if (!g.resampled) return value_of(energy);
  const TimeInterval& t = g.resampled_intervals.energy_quantiles[q];
  return with_ends(value_of(energy), t.has_low && t.has_high, {t.low, t.high});
}

// The figures beyond the summary's, as the group table has them.
struct GroupFigure {
  const char* name;
  AxisValue (*of)(const StudyGroup& group);
};

// Row order matters: it sets each figure's index, and the rows without an interval must come
// before kFirstResampled.
const GroupFigure kGroupFigures[] = {
    {"first_meeting_pooled_median",
     [](const StudyGroup& g) { return pooled(g.first_meetings, 50); }},
    {"first_meeting_pooled_p95",
     [](const StudyGroup& g) { return pooled(g.first_meetings, 95); }},
    {"longest_wait_pooled_median",
     [](const StudyGroup& g) { return pooled(g.longest_waits, 50); }},
    {"longest_wait_pooled_p95",
     [](const StudyGroup& g) { return pooled(g.longest_waits, 95); }},
    {"discovered_share",
     [](const StudyGroup& g) {
       if (g.receivers == 0) return AxisValue();
       return with_ends(
           value_of(static_cast<double>(g.discovered) / g.receivers),
           g.resampled && g.resampled_intervals.has_share,
           g.resampled_intervals.share);
     }},
    {"first_meeting_km_median",
     [](const StudyGroup& g) { return km_quantile(g, 0.5, 0); }},
    {"first_meeting_km_p95",
     [](const StudyGroup& g) { return km_quantile(g, 0.95, 1); }},
    {"first_meeting_rmst",
     [](const StudyGroup& g) {
       if (g.receivers == 0) return AxisValue();
       // The mean is limited to least_span, the same limit that finish_groups() gives the
       // resampling, so the value and its ends cover the same stretch of time.
       return with_ends(value_of(restricted_mean(g.discovery, g.least_span)),
                        g.resampled, g.resampled_intervals.restricted_mean);
     }},
    {"energy_to_discovery_km_median",
     [](const StudyGroup& g) { return energy_km(g, 0.5, 0); }},
    {"energy_to_discovery_km_p95",
     [](const StudyGroup& g) { return energy_km(g, 0.95, 1); }},
};

// The first of kGroupFigures with a resampled interval.
constexpr size_t kFirstResampled = 4;

// The figures of an empty summary serve only for their count, which is also the size fill_group()
// gives a group's lists.
size_t summary_count() { return summary_figures(FileSummary()).size(); }

}  // namespace

const std::vector<std::string>& axis_figure_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const SummaryFigure& f : summary_figures(FileSummary())) {
      all.push_back(f.name);
    }
    for (const GroupFigure& f : kGroupFigures) all.push_back(f.name);
    return all;
  }();
  return names;
}

int axis_figure_index(const std::string& name) {
  const std::vector<std::string>& names = axis_figure_names();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

AxisInterval axis_interval(size_t index) {
  if (index < summary_count()) return AxisInterval::kStudent;
  return index - summary_count() < kFirstResampled ? AxisInterval::kNone
                                                   : AxisInterval::kResampled;
}

ResampleRequest axis_resample_request() {
  ResampleRequest request;
  // Positions here are the `q` that km_quantile() and energy_km() are given: 0 for the median, 1
  // for p95. Reordering the shares would pair a value with another quantile's interval.
  request.shares = {0.5, 0.95};
  request.energy_shares = {0.5, 0.95};
  return request;
}

std::string interval_phrase(size_t index) {
  switch (axis_interval(index)) {
    case AxisInterval::kStudent:
      return "mean and 95% interval over seeds";
    case AxisInterval::kNone:
      return "pooled over seeds, no interval";
    default:
      return "95% interval by resampling documents";
  }
}

AxisValue axis_value(const StudyGroup& group, size_t index) {
  if (index >= summary_count()) {
    return kGroupFigures[index - summary_count()].of(group);
  }
  const FigureStats& f = group.figures[index];
  if (f.n == 0) return {};
  // One document shows no spread, so its half-width is 0; documents with 3 and 5 give 4 with about
  // 12.7 either side.
  return {true, f.mean, f.n > 1 ? f.ci95 : 0};
}
