#include "view/wake_stats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

NodeWakeups node(std::vector<double> starts, std::vector<double> lengths) {
  NodeWakeups n;
  n.starts = std::move(starts);
  n.lengths = std::move(lengths);
  return n;
}

TEST(WakeStats, FiguresWorkedOutByHand) {
  // Sender [0,4) [10,14) [20,24).
  const NodeWakeups sender = node({0, 10, 20}, {4, 4, 4});
  const std::vector<Interval> merged_sender = merge_wakeups(sender);
  const struct {
    const char* name;
    NodeWakeups node;
    NodeStats expected;
  } rows[] = {
      // Itself: everything shared; its stretches are its wake-ups, and the
      // longest wait is from 4 to 10 (or 14 to 20).
      {"sender", sender, {3, 12, 0.5, 12, 3, true, 0, 6}},
      // [30,32) [2,8) [5,11): the last two merge into [2,11); shared [2,4)
      // and [10,11), two stretches; [2,8) and [5,11) meet the sender,
      // [30,32) does not. Waits: 0 to 2, then 4 to 10.
      {"meets twice",
       node({30, 2, 5}, {2, 6, 6}),
       {3, 11, 11.0 / 32, 3, 2, true, 2, 6}},
      // [22,30): one stretch [22,24), after a wait from 0.
      {"meets once", node({22}, {8}), {1, 8, 8.0 / 30, 2, 1, true, 22, 22}},
      // [5,9) [15,19): never with the sender.
      {"never meets", node({5, 15}, {4, 4}), {2, 8, 8.0 / 19, 0, 0}},
      // Touching the sender's wake-ups is no overlap; a zero length neither.
      {"touching", node({4, 14, 12}, {6, 6, 0}), {3, 12, 12.0 / 20, 0, 0}},
      {"empty", node({}, {}), {0, 0, 0, 0, 0}},
  };
  // Each row alone, then all in turn in one scratch that still holds the
  // rows before.
  StatsScratch reused;
  for (StatsScratch* scratch : {static_cast<StatsScratch*>(nullptr), &reused}) {
    for (const auto& row : rows) {
      const NodeStats s = node_stats(row.node, merged_sender, scratch);
      const std::string name =
          std::string(row.name) + (scratch ? ", reused" : "");
      EXPECT_EQ(s.wakeups, row.expected.wakeups) << name;
      EXPECT_DOUBLE_EQ(s.awake, row.expected.awake) << name;
      EXPECT_DOUBLE_EQ(s.duty_cycle, row.expected.duty_cycle) << name;
      EXPECT_DOUBLE_EQ(s.shared, row.expected.shared) << name;
      EXPECT_EQ(s.meetings, row.expected.meetings) << name;
      EXPECT_EQ(s.met, row.expected.met) << name;
      EXPECT_EQ(s.first_meeting, row.expected.first_meeting) << name;
      EXPECT_EQ(s.longest_wait, row.expected.longest_wait) << name;
    }
  }
}

TEST(WakeStats, AStretchBeforeTimeZeroWaitsNothing) {
  // Node [-5,2) [6,8), sender [-3,1) [7,9): stretches [-3,1) and [7,8).
  const NodeStats s =
      node_stats(node({-5, 6}, {7, 2}), merge_wakeups(node({-3, 7}, {4, 2})));
  EXPECT_TRUE(s.met);
  EXPECT_EQ(s.first_meeting, -3);
  EXPECT_EQ(s.longest_wait, 6);  // from 1 to 7; none before the first
}

TEST(WakeStats, MergesOverlappingAndTouchingWakeUps) {
  const std::vector<Interval> merged =
      merge_wakeups(node({20, 0, 3, 10, 14}, {2, 5, 1, 4, 1}));
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].begin, 0);
  EXPECT_EQ(merged[0].end, 5);
  EXPECT_EQ(merged[1].begin, 10);  // [10,14) and [14,15) touch
  EXPECT_EQ(merged[1].end, 15);
  EXPECT_EQ(merged[2].begin, 20);
}

TEST(WakeStats, WithoutASenderNothingIsShared) {
  const NodeStats s = node_stats(node({0, 10}, {4, 4}), {});
  EXPECT_EQ(s.shared, 0);
  EXPECT_EQ(s.meetings, 0u);
}

}  // namespace

TEST(WakeStats, LongestWaitOpenCountsTheStretchAfterTheLastMeeting) {
  // Sender [-3,-2) [0,4) [10,14) [20,24); the open stretch runs from the
  // end of the last shared stretch that counts as a meeting, not of the
  // node's wake-up.
  const std::vector<Interval> sender =
      merge_wakeups(node({-3, 0, 10, 20}, {1, 4, 4, 4}));
  const struct {
    const char* name;
    NodeWakeups node;
    double min_overlap;
    double span;
    double last_meeting_end;
    double longest_wait;
    double open;
  } rows[] = {
      // Meetings [2,4) [10,11): waits 2 and 6, then 11 to 30.
      {"meets twice", node({2, 5}, {6, 6}), 0, 30, 11, 6, 19},
      // Meeting [22,24) after 22: the wait before it is the longer.
      {"meets once", node({22}, {8}), 0, 30, 24, 22, 22},
      // A span that ends before the last meeting adds no stretch.
      {"span before the end", node({22}, {8}), 0, 12, 24, 22, 22},
      // The whole span, from 0.
      {"never meets", node({5, 15}, {4, 4}), 0, 30, 0, 0, 30},
      {"never meets, no span", node({5}, {4}), 0, 0, 0, 0, 0},
      // [10,10.5) is too short to count: the last meeting is [2,4), not the
      // wake-up [2,8) around it.
      {"short stretch", node({2, 10}, {6, 0.5}), 1, 30, 4, 2, 26},
      // The last meeting ends at the span's end: nothing open.
      {"ends at the span", node({20}, {4}), 0, 24, 24, 20, 20},
      // Met only before 0, [-5,-1) with the sender's [-3,-2) below: the
      // open stretch is within the span, from 0.
      {"before 0", node({-5}, {4}), 0, 10, -2, 0, 10},
  };
  for (const auto& row : rows) {
    FigureOptions options;
    options.min_overlap = row.min_overlap;
    const NodeStats s = node_stats(row.node, sender, nullptr, options);
    EXPECT_DOUBLE_EQ(s.last_meeting_end, row.last_meeting_end) << row.name;
    EXPECT_DOUBLE_EQ(s.longest_wait, row.longest_wait) << row.name;
    EXPECT_DOUBLE_EQ(longest_wait_open(s, row.span), row.open) << row.name;
  }
}
