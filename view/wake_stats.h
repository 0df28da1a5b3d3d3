// Figures of one node's wake-ups: how long it is awake, and how much of that
// it shares with the sender.
#ifndef SCENARIOS_VIEW_WAKE_STATS_H_
#define SCENARIOS_VIEW_WAKE_STATS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scenario_reader.h"

// A wake-up from `begin` up to, not including, `end`.
struct Interval {
  double begin;
  double end;
};

// Room for a node's wake-ups sorted and merged, kept from one node to the
// next so that each reuses the memory of the last: blocks of a few MB made
// afresh for every node are new pages for the kernel to clear every time.
struct StatsScratch {
  std::vector<Interval> sorted;
  std::vector<Interval> merged;
};

// Returns the node's wake-ups as intervals, sorted by start, with the ones
// that overlap or touch merged into one.
std::vector<Interval> merge_wakeups(const NodeWakeups& node);
// The same in scratch->merged, which it returns.
const std::vector<Interval>& merge_wakeups(const NodeWakeups& node,
                                           StatsScratch* scratch);

// Calls visit(begin, end) for each shared stretch of two merged lists: the
// pieces of positive length of their intersection, in order. Merged lists
// neither overlap nor touch within themselves, so each piece is maximal.
template <typename Visit>
void for_each_shared_stretch(const std::vector<Interval>& a,
                             const std::vector<Interval>& b, Visit visit) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const double begin = std::max(a[i].begin, b[j].begin);
    const double end = std::min(a[i].end, b[j].end);
    if (end > begin) visit(begin, end);
    if (a[i].end < b[j].end) {
      ++i;
    } else {
      ++j;
    }
  }
}

// The figures of one node.
struct NodeStats {
  uint64_t wakeups = 0;
  double awake = 0;       // total length of the merged wake-ups
  double duty_cycle = 0;  // awake over [0, end of the last wake-up]; 0 if empty
  double shared = 0;      // awake time shared with the sender
  uint64_t meetings = 0;  // wake-ups that overlap a sender wake-up at all
  // Discovery: whether the node shares a stretch with the sender at all, the
  // start of the first, and the longest wait: from time 0 (or the first
  // stretch's start, if that is before 0) to the first stretch, and from the
  // end of each to the start of the next. Both 0 when !met.
  bool met = false;
  double first_meeting = 0;
  double longest_wait = 0;
};

// Returns the node's figures against the sender's merged wake-ups (empty
// when there is no sender). An overlap is an intersection of positive length;
// the sender's own figures count its wake-ups as its shared stretches.
// Works in *scratch when given one.
NodeStats node_stats(const NodeWakeups& node,
                     const std::vector<Interval>& sender,
                     StatsScratch* scratch = nullptr);

#endif  // SCENARIOS_VIEW_WAKE_STATS_H_
