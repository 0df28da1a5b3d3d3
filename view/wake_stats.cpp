#include "wake_stats.h"

#include <algorithm>

namespace {

// The node's wake-ups as intervals, sorted by start.
std::vector<Interval> sorted_wakeups(const NodeWakeups& node) {
  std::vector<Interval> intervals;
  intervals.reserve(node.starts.size());
  bool sorted = true;
  for (size_t k = 0; k < node.starts.size(); ++k) {
    const Interval wakeup{node.starts[k], node.starts[k] + node.lengths[k]};
    if (!intervals.empty() && wakeup.begin < intervals.back().begin) {
      sorted = false;
    }
    intervals.push_back(wakeup);
  }
  if (!sorted) {  // starts that wrapped around 2^32, or a hand-made document
    std::sort(
        intervals.begin(), intervals.end(),
        [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
  }
  return intervals;
}

std::vector<Interval> merge_sorted(const std::vector<Interval>& intervals) {
  std::vector<Interval> merged;
  for (const Interval& wakeup : intervals) {
    if (!merged.empty() && wakeup.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, wakeup.end);
    } else {
      merged.push_back(wakeup);
    }
  }
  return merged;
}

// The number of sorted intervals that overlap one of the merged ones.
uint64_t count_overlapping(const std::vector<Interval>& sorted,
                           const std::vector<Interval>& merged) {
  uint64_t count = 0;
  size_t j = 0;
  for (const Interval& wakeup : sorted) {
    // The first merged interval that ends after this start is the only one
    // that can overlap; starts only grow, so j only moves on.
    while (j < merged.size() && merged[j].end <= wakeup.begin) ++j;
    if (j == merged.size()) break;
    if (merged[j].begin < wakeup.end && wakeup.begin < wakeup.end) ++count;
  }
  return count;
}

}  // namespace

std::vector<Interval> merge_wakeups(const NodeWakeups& node) {
  return merge_sorted(sorted_wakeups(node));
}

std::vector<Interval> shared_stretches(const std::vector<Interval>& a,
                                       const std::vector<Interval>& b) {
  std::vector<Interval> stretches;
  for_each_shared_stretch(a, b, [&](double begin, double end) {
    stretches.push_back(Interval{begin, end});
  });
  return stretches;
}

NodeStats node_stats(const NodeWakeups& node,
                     const std::vector<Interval>& sender) {
  NodeStats stats;
  stats.wakeups = node.starts.size();
  const std::vector<Interval> sorted = sorted_wakeups(node);
  const std::vector<Interval> merged = merge_sorted(sorted);
  for (const Interval& interval : merged) {
    stats.awake += interval.end - interval.begin;
  }
  if (!merged.empty() && merged.back().end > 0) {
    stats.duty_cycle = stats.awake / merged.back().end;
  }
  double last_end = 0;
  for_each_shared_stretch(merged, sender, [&](double begin, double end) {
    stats.shared += end - begin;
    const double wait = stats.met ? begin - last_end : std::max(0.0, begin);
    if (!stats.met) stats.first_meeting = begin;
    stats.longest_wait = std::max(stats.longest_wait, wait);
    stats.met = true;
    last_end = end;
  });
  stats.meetings = count_overlapping(sorted, sender);
  return stats;
}
