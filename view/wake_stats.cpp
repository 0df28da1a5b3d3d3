#include "view/wake_stats.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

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

namespace {

// The number of sorted intervals that overlap one of the stretches (sorted,
// disjoint): an intersection of positive length.
uint64_t count_overlapping(const std::vector<Interval>& sorted,
                           const std::vector<Interval>& stretches) {
  uint64_t count = 0;
  size_t j = 0;
  for (const Interval& wakeup : sorted) {
    // The stretches that end after this start are the only ones that can
    // overlap; starts only grow, so j only moves on.
    while (j < stretches.size() && stretches[j].end <= wakeup.begin) ++j;
    if (j == stretches.size()) break;
    for (size_t k = j; k < stretches.size() && stretches[k].begin < wakeup.end;
         ++k) {
      if (std::max(stretches[k].begin, wakeup.begin) <
          std::min(stretches[k].end, wakeup.end)) {
        ++count;
        break;
      }
    }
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

double time_within(const std::vector<Interval>& merged, double from,
                   double until) {
  double total = 0;
  for (const Interval& interval : merged) {
    if (interval.begin >= until) break;
    const double begin = std::max(interval.begin, from);
    const double end = std::min(interval.end, until);
    if (end > begin) total += end - begin;
  }
  return total;
}

NodeStats node_stats(const NodeWakeups& node,
                     const std::vector<Interval>& sender, StatsScratch* scratch,
                     const FigureOptions& options) {
  StatsScratch own;
  if (scratch == nullptr) scratch = &own;
  NodeStats stats;
  stats.wakeups = node.starts.size();
  const std::vector<Interval>& merged = merge_wakeups(node, scratch);
  const std::vector<Interval>& sorted = scratch->sorted;
  // Awake time in all, and from 0 on: up to the last end, which is all of
  // [0, last end] that the node is awake.
  double from_zero = 0;
  for (const Interval& interval : merged) {
    stats.awake += interval.end - interval.begin;
    from_zero += std::max(0.0, interval.end - std::max(interval.begin, 0.0));
  }
  if (!merged.empty()) stats.last_end = merged.back().end;
  if (stats.last_end > 0) stats.duty_cycle = from_zero / stats.last_end;
  stats.awake_in_span =
      options.has_span ? time_within(merged, 0, options.span) : from_zero;
  // Meetings in order; they are kept only when some shared stretches are too
  // short to be one, to count the wake-ups that overlap them.
  const bool every_stretch = !(options.min_overlap > 0);
  std::vector<Interval>& meetings = scratch->meetings;
  meetings.clear();
  double last_end = 0;
  for_each_shared_stretch(merged, sender, [&](double begin, double end) {
    stats.shared += end - begin;
    if (!(end - begin >= options.min_overlap)) return;
    if (!every_stretch) meetings.push_back(Interval{begin, end});
    const double wait = stats.met ? begin - last_end : std::max(0.0, begin);
    if (!stats.met) stats.first_meeting = begin;
    stats.longest_wait = std::max(stats.longest_wait, wait);
    stats.met = true;
    last_end = end;
  });
  stats.last_meeting_end = last_end;
  // A wake-up overlaps a shared stretch exactly when it overlaps the
  // sender's time: it lies within the node's own.
  stats.meetings = count_overlapping(sorted, every_stretch ? sender : meetings);
  if (stats.met && stats.first_meeting >= 0) {
    stats.awake_to_first_meeting = time_within(merged, 0, stats.first_meeting);
  }
  return stats;
}

double longest_wait_open(const NodeStats& stats, double span_end) {
  // The stretch within the span: from 0 at the earliest.
  const double from = stats.met ? std::max(0.0, stats.last_meeting_end) : 0;
  const double open = span_end - from;
  return std::max(stats.longest_wait, std::max(0.0, open));
}
