#include "wake_stats.h"

#include <algorithm>
#include <utility>

namespace {

// Fills *intervals with the node's wake-ups, sorted by start.
void sort_wakeups(const NodeWakeups& node, std::vector<Interval>* intervals) {
  intervals->clear();
  intervals->reserve(node.starts.size());
  bool sorted = true;
  for (size_t k = 0; k < node.starts.size(); ++k) {
    const Interval wakeup{node.starts[k], node.starts[k] + node.lengths[k]};
    if (!intervals->empty() && wakeup.begin < intervals->back().begin) {
      sorted = false;
    }
    intervals->push_back(wakeup);
  }
  if (!sorted) {  // starts that wrapped around 2^32, or a hand-made document
    std::sort(
        intervals->begin(), intervals->end(),
        [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
  }
}

// Fills *merged with the union of the sorted intervals.
void merge_sorted(const std::vector<Interval>& intervals,
                  std::vector<Interval>* merged) {
  merged->clear();
  merged->reserve(intervals.size());  // schedules rarely overlap themselves
  for (const Interval& wakeup : intervals) {
    if (!merged->empty() && wakeup.begin <= merged->back().end) {
      merged->back().end = std::max(merged->back().end, wakeup.end);
    } else {
      merged->push_back(wakeup);
    }
  }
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

const std::vector<Interval>& merge_wakeups(const NodeWakeups& node,
                                           StatsScratch* scratch) {
  sort_wakeups(node, &scratch->sorted);
  merge_sorted(scratch->sorted, &scratch->merged);
  return scratch->merged;
}

std::vector<Interval> merge_wakeups(const NodeWakeups& node) {
  StatsScratch scratch;
  merge_wakeups(node, &scratch);
  return std::move(scratch.merged);
}

NodeStats node_stats(const NodeWakeups& node,
                     const std::vector<Interval>& sender,
                     StatsScratch* scratch) {
  StatsScratch own;
  if (scratch == nullptr) scratch = &own;
  NodeStats stats;
  stats.wakeups = node.starts.size();
  const std::vector<Interval>& merged = merge_wakeups(node, scratch);
  const std::vector<Interval>& sorted = scratch->sorted;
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
