#include "view/timeline_window.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

NodeWakeups node(const std::string& key, bool sender,
                 std::vector<double> starts, double length) {
  NodeWakeups n;
  n.key = key;
  n.is_sender = sender;
  n.lengths.assign(starts.size(), length);
  n.starts = std::move(starts);
  return n;
}

// The timeline of `nodes` under `options`; a refusal fails the test.
Timeline timeline_of(const std::vector<NodeWakeups>& nodes,
                     const PlotOptions& options) {
  TimelineBuilder builder(options);
  for (const NodeWakeups& n : nodes) builder.add(n);
  Timeline timeline;
  std::string err;
  EXPECT_TRUE(builder.finish(&timeline, &err)) << err;
  return timeline;
}

TEST(TimelineBuilder, DefaultWindowHoldsAtMostMaxBars) {
  // Two nodes with starts every 10: the 5th smallest start ends the window.
  const std::vector<NodeWakeups> shown = {
      node("on0", true, {0, 10, 20, 30, 40}, 4),
      node("on1", false, {2, 12, 22, 32, 42}, 4)};
  const struct {
    const char* name;
    PlotOptions options;
    double from, until;
    uint64_t bars;
  } rows[] = {
      {"everything fits", {}, 0, 46, 10},
      {"four bars", {32, false, 0, false, 0, 4, 0, {}}, 0, 20, 4},
      {"from 15", {32, true, 15, false, 0, 3, 0, {}}, 15, 30, 3},
      {"from and until", {32, true, 11, true, 31, 20000, 0, {}}, 11, 31, 5},
      {"until alone", {32, false, 0, true, 12, 20000, 0, {}}, 0, 12, 3},
  };
  for (const auto& row : rows) {
    const Timeline t = timeline_of(shown, row.options);
    EXPECT_EQ(t.window.from, row.from) << row.name;
    EXPECT_EQ(t.window.until, row.until) << row.name;
    EXPECT_EQ(t.window.bars, row.bars) << row.name;
    size_t drawn = 0;
    for (const TimelineRow& r : t.rows) drawn += r.bars.size();
    EXPECT_EQ(drawn, row.bars) << row.name;
  }
}

TEST(TimelineBuilder, KeepsRowsOfTheFirstNodesAndCountsAll) {
  PlotOptions options;
  options.nodes = 1;
  const Timeline t = timeline_of(
      {node("a", true, {0, 5}, 1), node("b", false, {1, 2, 3}, 1)}, options);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].key, "a");
  EXPECT_EQ(t.total_nodes, 2u);
  EXPECT_EQ(t.total_wakeups, 5u);
  // Clipped to the window: [0,1) and [5,6).
  ASSERT_EQ(t.rows[0].bars.size(), 2u);
  EXPECT_EQ(t.rows[0].bars[1].begin, 5);
  EXPECT_EQ(t.rows[0].bars[1].end, 6);
}

TEST(TimelineBuilder, AWideWindowJoinsBarsCloserThanHalfAPixel) {
  // A million wake-ups of length 1 every 10 in [0, 10^7): a pixel is 10^4,
  // so they join into one bar, and a lone one far away stays apart.
  NodeWakeups n = node("on0", true, {}, 0);
  for (int k = 0; k < 1000000; ++k) {
    n.starts.push_back(10.0 * k);
    n.lengths.push_back(1);
  }
  n.starts.push_back(2e7);
  n.lengths.push_back(1);
  PlotOptions options;
  options.has_until = true;
  options.until = 3e7;
  const Timeline t = timeline_of({n}, options);
  EXPECT_EQ(t.window.bars, 1000001u);
  ASSERT_EQ(t.rows[0].bars.size(), 2u);
  EXPECT_EQ(t.rows[0].bars[0].begin, 0);
  EXPECT_EQ(t.rows[0].bars[0].end, 9999991);
  EXPECT_EQ(t.rows[0].bars[0].wakeups, 1000000u);
  EXPECT_EQ(t.rows[0].bars[0].covered, 1000000);  // a tenth of it is awake
  EXPECT_EQ(t.rows[0].bars[1].begin, 2e7);
  EXPECT_EQ(t.rows[0].bars[1].wakeups, 1u);
}

TEST(TimelineBuilder, MarksTheStretchesSharedWithTheSender) {
  // Sender [0,4) [10,14) [20,24); on1 [2,8) [12,22): shared [2,4), [12,14)
  // and [20,22). The default window ends at the 4th start, 12 (max_bars 3):
  // [12,14) starts at its end and is left out.
  const std::vector<NodeWakeups> nodes = {node("on0", true, {0, 10, 20}, 4),
                                          node("on1", false, {2, 12}, 0)};
  std::vector<NodeWakeups> shown = nodes;
  shown[1].lengths = {6, 10};
  PlotOptions options;
  options.max_bars = 3;
  const Timeline t = timeline_of(shown, options);
  EXPECT_EQ(t.window.until, 12);
  EXPECT_TRUE(t.rows[0].meetings.empty());  // none on the sender's row
  ASSERT_EQ(t.rows[1].meetings.size(), 1u);
  EXPECT_EQ(t.rows[1].meetings[0].begin, 2);
  EXPECT_EQ(t.rows[1].meetings[0].end, 4);
  // With --until 21 all three, the last cut at 21.
  options.has_until = true;
  options.until = 21;
  const Timeline u = timeline_of(shown, options);
  ASSERT_EQ(u.rows[1].meetings.size(), 3u);
  EXPECT_EQ(u.rows[1].meetings[2].begin, 20);
  EXPECT_EQ(u.rows[1].meetings[2].end, 21);
  // A sender after the row: marked at the end all the same; with --until
  // nothing marks it on a first reading, and it says so.
  const Timeline late = timeline_of({shown[1], shown[0]}, PlotOptions());
  ASSERT_EQ(late.rows[0].meetings.size(), 3u);
  EXPECT_EQ(late.rows[0].meetings[1].begin, 12);
  EXPECT_EQ(late.rows_before_sender, 0u);
  const Timeline late_until = timeline_of({shown[1], shown[0]}, options);
  EXPECT_TRUE(late_until.rows[0].meetings.empty());
  EXPECT_EQ(late_until.rows_before_sender, 1u);
}

// However many stretches a row shares with the sender, its marks are joined
// below half a pixel: a few per pixel at most, in every window.
TEST(TimelineBuilder, MarksAreBoundedByPixels) {
  std::vector<double> starts;
  for (int k = 0; k < 100000; ++k) starts.push_back(k);
  std::vector<NodeWakeups> nodes = {node("s", true, starts, 0.5)};
  for (int i = 0; i < 40; ++i) {
    nodes.push_back(node("n" + std::to_string(i), false, {0}, 100000));
  }
  for (bool until : {false, true}) {
    PlotOptions options;
    options.has_until = until;
    options.until = 100000;
    const Timeline t = timeline_of(nodes, options);
    ASSERT_EQ(t.rows.size(), 32u);
    for (size_t r = 1; r < t.rows.size(); ++r) {
      EXPECT_LE(t.rows[r].meetings.size(), static_cast<size_t>(kPlotPixels))
          << until;
      EXPECT_GE(t.rows[r].meetings.size(), 1u) << until;
      double covered = 0;
      for (const Bar& m : t.rows[r].meetings) covered += m.covered;
      // Half of each unit of time within the window is shared.
      EXPECT_NEAR(covered, (t.window.until - t.window.from) / 2,
                  (t.window.until - t.window.from) * 1e-3)
          << until;
    }
  }
}

TEST(TimelineBuilder, EmptyWindowsAreRefusedOrWidened) {
  const double largest = std::numeric_limits<double>::max();
  // --until before the default start: refused, saying why.
  PlotOptions until;
  until.has_until = true;
  until.until = -1e308;
  TimelineBuilder refused(until);
  refused.add(node("on0", true, {0}, 1));
  Timeline t;
  std::string err;
  EXPECT_FALSE(refused.finish(&t, &err));
  EXPECT_EQ(err,
            "the time window is empty: --until -1e+308 is not after its start "
            "0 (the earliest start, or 0)");
  // --from with no wake-up at all: the default end leaves room after it,
  // where there is room.
  PlotOptions from;
  from.has_from = true;
  from.from = largest;
  TimelineBuilder none(from);
  EXPECT_FALSE(none.finish(&t, &err));
  EXPECT_EQ(err,
            "--from 1.7976931348623157e+308 leaves no room for a time window");
  from.from = 1e308;
  const Timeline widened = timeline_of({node("on0", true, {}, 1)}, from);
  EXPECT_EQ(widened.window.from, 1e308);
  EXPECT_GT(widened.window.until, 1e308);
  // --from past every wake-up: refused (NodesByKeyAndWindowsPastTheEnd).
  TimelineBuilder past(from);
  past.add(node("on0", true, {0}, 1));
  EXPECT_FALSE(past.finish(&t, &err));
  // Nothing at all: [0, 1).
  const Timeline empty = timeline_of({}, PlotOptions());
  EXPECT_EQ(empty.window.from, 0);
  EXPECT_EQ(empty.window.until, 1);
}

}  // namespace

TEST(TimelineBuilder, NodesByKeyAndWindowsPastTheEnd) {
  const std::vector<NodeWakeups> nodes = {node("on0", true, {0, 10, 20}, 4),
                                          node("on1", false, {2, 12}, 4),
                                          node("on2", false, {5, 15, 25}, 4)};
  const struct {
    const char* name;
    std::vector<std::string> keys;
    bool has_from;
    double from;
    std::string rows;  // the rows' keys, or the message
  } kRows[] = {
      {"two keys in the document's order", {"on2", "on0"}, false, 0, "on0 on2"},
      {"a key the document lacks",
       {"on1", "on7"},
       false,
       0,
       "--nodes: the document has no node 'on7'"},
      {"from before the last end", {}, true, 28, "on0 on1 on2"},
      {"from at the last end",
       {},
       true,
       29,
       "the time window lies past the document's end: --from 29 is not "
       "before its last wake-up's end 29"},
  };
  for (const auto& row : kRows) {
    PlotOptions options;
    options.keys = row.keys;
    options.has_from = row.has_from;
    options.from = row.from;
    TimelineBuilder builder(options);
    for (const NodeWakeups& n : nodes) builder.add(n);
    Timeline timeline;
    std::string err;
    std::string shown;
    if (builder.finish(&timeline, &err)) {
      for (const TimelineRow& r : timeline.rows) {
        shown += (shown.empty() ? "" : " ") + r.key;
      }
    }
    EXPECT_EQ(shown.empty() ? err : shown, row.rows) << row.name;
  }
}

TEST(TimelineBuilder, FirstMeetingsWhereTheyAreKnown) {
  // The sender is awake [0,4) and [10,14); on1 [2,6) and [12,16): its first
  // meeting starts at 2; with --min-overlap 3 nothing is long enough.
  const std::vector<NodeWakeups> nodes = {node("on0", true, {0, 10}, 4),
                                          node("on1", false, {2, 12}, 4)};
  const struct {
    const char* name;
    bool has_from, has_until;
    double from, until, min_overlap;
    bool known;
  } kRows[] = {
      {"default window", false, false, 0, 0, 0, true},
      {"with --until", false, true, 0, 20, 0, true},
      {"with --from and --until", true, true, 11, 20, 0, true},
      {"with --from alone", true, false, 11, 0, 0, false},
      {"too short", false, false, 0, 0, 3, false},
  };
  for (const auto& row : kRows) {
    PlotOptions options;
    options.has_from = row.has_from;
    options.from = row.from;
    options.has_until = row.has_until;
    options.until = row.until;
    options.min_overlap = row.min_overlap;
    const Timeline t = timeline_of(nodes, options);
    ASSERT_EQ(t.rows.size(), 2u) << row.name;
    EXPECT_FALSE(t.rows[0].has_first_meeting) << row.name;  // the sender
    EXPECT_EQ(t.rows[1].has_first_meeting, row.known) << row.name;
    if (row.known) {
      EXPECT_EQ(t.rows[1].first_meeting, 2) << row.name;
    }
  }
}
