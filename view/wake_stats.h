// Figures of one node's wake-ups: how long it is awake, and how much of that
// it shares with the sender.
#ifndef SCENARIOS_VIEW_WAKE_STATS_H_
#define SCENARIOS_VIEW_WAKE_STATS_H_

#include <cstdint>
#include <vector>

#include "scenario_reader.h"

// A wake-up from `begin` up to, not including, `end`.
struct Interval {
  double begin;
  double end;
};

// Returns the node's wake-ups as intervals, sorted by start, with the ones
// that overlap or touch merged into one.
std::vector<Interval> merge_wakeups(const NodeWakeups& node);

// Returns the total length of the intersection of two merged lists.
double shared_length(const std::vector<Interval>& a,
                     const std::vector<Interval>& b);

// The figures of one node.
struct NodeStats {
  uint64_t wakeups = 0;
  double awake = 0;       // total length of the merged wake-ups
  double duty_cycle = 0;  // awake over [0, end of the last wake-up]; 0 if empty
  double shared = 0;      // awake time shared with the sender
  uint64_t meetings = 0;  // wake-ups that overlap a sender wake-up at all
};

// Returns the node's figures against the sender's merged wake-ups (empty
// when there is no sender). An overlap is an intersection of positive length.
NodeStats node_stats(const NodeWakeups& node,
                     const std::vector<Interval>& sender);

#endif  // SCENARIOS_VIEW_WAKE_STATS_H_
