// Figures of one node's wake-ups: how long it is awake, and how much of that
// it shares with the sender.
#ifndef SCENARIOS_VIEW_WAKE_STATS_H_
#define SCENARIOS_VIEW_WAKE_STATS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/scenario_reader.h"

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
  std::vector<Interval> meetings;  // the stretches that count as meetings
};

// Returns the node's wake-ups as intervals, sorted by start, with the ones
// that overlap or touch merged into one.
std::vector<Interval> merge_wakeups(const NodeWakeups& node);

// Fills *merged with the union of intervals sorted by start, those that
// overlap or touch joined into one.
void merge_sorted(const std::vector<Interval>& sorted,
                  std::vector<Interval>* merged);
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

// How the figures are made: what counts as meeting the sender, and the span
// that the energy is taken over.
struct FigureOptions {
  // A shared stretch is a meeting only when it is at least this long (and
  // always of positive length).
  double min_overlap = 0;
  // The span is [0, span]; without one, [0, the document's latest end],
  // which the report knows only at the end: awake_in_span is then the awake
  // time from 0 on.
  bool has_span = false;
  double span = 0;
};

// The figures of one node.
struct NodeStats {
  uint64_t wakeups = 0;
  double awake = 0;       // total length of the merged wake-ups
  double duty_cycle = 0;  // awake within [0, last end] over the last end
                          // (the latest end); 0 when that is at or before 0
  double shared = 0;      // awake time shared with the sender
  // The wake-ups that overlap a meeting, counted as the arrays hold them,
  // not merged: two overlapping wake-ups that overlap one meeting are two.
  uint64_t meetings = 0;
  // Discovery: whether the node has a meeting (a shared stretch at least
  // min_overlap long), the start of the first, and the longest wait: from
  // time 0 (or the first meeting's start, if that is before 0) to the first
  // meeting, and from the end of each to the start of the next. Both 0 when
  // !met.
  bool met = false;
  double first_meeting = 0;
  double longest_wait = 0;
  // For the energy: the awake time within the span (see FigureOptions), and
  // within [0, first_meeting) when met at 0 or later (0 otherwise).
  double awake_in_span = 0;
  double awake_to_first_meeting = 0;
  double last_end = 0;          // the latest end of its wake-ups; 0 without any
  double last_meeting_end = 0;  // the end of the last meeting; 0 when !met
};

// Returns the node's figures against the sender's merged wake-ups (empty
// when there is no sender). An overlap is an intersection of positive
// length. Works in *scratch when given one.
NodeStats node_stats(const NodeWakeups& node,
                     const std::vector<Interval>& sender,
                     StatsScratch* scratch = nullptr,
                     const FigureOptions& options = FigureOptions());

// Returns the longest wait with the open stretch counted: the longest of
// stats.longest_wait and the time from the last meeting's end (or 0, if
// that is later or the node never met) to `span_end`, that stretch 0 when
// it ends at or before its start.
double longest_wait_open(const NodeStats& stats, double span_end);

// Returns the length of the merged intervals' time within [from, until).
double time_within(const std::vector<Interval>& merged, double from,
                   double until);

#endif  // SCENARIOS_VIEW_WAKE_STATS_H_
