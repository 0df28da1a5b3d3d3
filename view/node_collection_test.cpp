/*
 * Runs collect_stats and collect_timeline on small JSON documents and compares the rows, totals
 * and messages with figures worked out by hand. stats_of does the reading for tests that expect
 * success, while tests that expect a refusal or need a stop flag call collect_stats themselves and
 * look at its error text. The position of the sender decides the path taken: nodes ahead of it get
 * their shared time later, from a second reading or from kept wake-ups, and nodes after it are
 * finished at once.
 */
#include "view/node_collection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/test_kit.h"

namespace {

// The rows of a document, and the keys they view.
struct Collected {
  // Stands before the rows so that it is destroyed after them, since the rows' keys view what is
  // kept here.
  NodeKeys keys;
  std::vector<StatsRow> rows;
};

// Collects the stats rows of the document `text`, read from memory or, when
// `from_file`, from a regular file, which is read twice for a late sender.
Collected stats_of(const std::string& text, bool from_file = false) {
  const DocumentStream in(text, from_file);
  Collected collected;
  std::string err;
  EXPECT_TRUE(collect_stats(in.get(), &collected.rows, &collected.keys, &err))
      << err;
  return collected;
}

// With a and b ahead of s, two rows wait. From a regular file the second reading fills those two
// and stops at the third node; otherwise their kept wake-ups are used as soon as s arrives. The
// sender is measured against its own merged wake-ups, so s shares its whole 4 in one meeting.
TEST(CollectStats, NodesBeforeTheSenderWaitForIt) {
  // a [0,4) shares [2,4) with the sender [2,6); b [10,12) shares nothing;
  // c after the sender shares [5,6). (A second sender is refused by the
  // reader.)
  const std::string text = R"({"nodes": {
      "a": {"is_sender": false, "wake_ts": [0], "wake_duration": [4]},
      "b": {"is_sender": false, "wake_ts": [10], "wake_duration": [2]},
      "s": {"is_sender": true, "wake_ts": [2], "wake_duration": [4]},
      "c": {"is_sender": false, "wake_ts": [5], "wake_duration": [3]}}})";
  const struct {
    const char* key;
    bool sender;
    double shared;
    uint64_t meetings;
  } expected[] = {{"a", false, 2, 1},
                  {"b", false, 0, 0},
                  {"s", true, 4, 1},
                  {"c", false, 1, 1}};
  // Both ways of finishing the waiting rows must give the same figures.
  for (bool from_file : {false, true}) {
    const Collected collected = stats_of(text, from_file);
    const std::vector<StatsRow>& rows = collected.rows;
    ASSERT_EQ(rows.size(), 4u) << from_file;
    for (size_t i = 0; i < rows.size(); ++i) {
      // A failure prints the row's index directly followed by 0 or 1 for from_file, so "21" is row
      // 2 read from a file.
      EXPECT_EQ(rows[i].key, expected[i].key) << i << from_file;
      EXPECT_EQ(rows[i].sender, expected[i].sender) << i << from_file;
      EXPECT_EQ(rows[i].stats.shared, expected[i].shared) << i << from_file;
      EXPECT_EQ(rows[i].stats.meetings, expected[i].meetings) << i << from_file;
      EXPECT_EQ(rows[i].stats.wakeups, 1u) << i << from_file;
    }
  }
}

// The wake-ups [0,4) and [5,6) add up to 5 awake. No sender means an empty list to compare with,
// hence nothing shared and no second reading.
TEST(CollectStats, WithoutASenderEveryNodeHasItsOwnFigures) {
  const Collected collected = stats_of(R"({"nodes": {
      "a": {"is_sender": false, "wake_ts": [0, 5], "wake_duration": [4, 1]}}})");
  const std::vector<StatsRow>& rows = collected.rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].stats.wakeups, 2u);
  EXPECT_EQ(rows[0].stats.awake, 5);
  EXPECT_EQ(rows[0].stats.shared, 0);
}

// The flag is looked at before a row is added, so a flag set from the start leaves the rows empty.
// Unset, the same document gives its one row and no message.
TEST(CollectStats, AStopEndsTheReadingBeforeTheNextNode) {
  const std::string text =
      "{\"nodes\": {\"a\": {\"is_sender\": true, \"wake_ts\": [1], "
      "\"wake_duration\": [1]}}}";
  for (const bool stop : {false, true}) {
    const std::atomic<bool> flag{stop};
    const DocumentStream in(text);
    Collected collected;
    std::string err;
    EXPECT_EQ(collect_stats(in.get(), &collected.rows, &collected.keys, &err,
                            FigureOptions(), &flag),
              !stop)
        << stop;
    EXPECT_EQ(err, stop ? "stopped" : "") << stop;
    EXPECT_EQ(collected.rows.size(), stop ? 0u : 1u) << stop;
  }
}

// The first document sums 1e308 twice within one node, and 2e308 exceeds the largest double, about
// 1.8e308. In the second each node is finite, but 1e308 + 1.5e308 overflows when b is added, so b
// is the node named.
TEST(CollectStats, RefusesFiguresBeyondTheRangeOfADouble) {
  // [-1e308, 1e308) is awake for longer than a double holds; two nodes of
  // 1e308 each hold it, but not their total.
  const struct {
    const char* text;
    const char* err;
  } rows[] = {
      {R"({"nodes": {"a": {"is_sender": true, "wake_ts": [-1e308, 0],
                           "wake_duration": [1e308, 1e308]}}})",
       "/nodes/a: its awake time is beyond the range of a double"},
      {R"({"nodes": {"a": {"is_sender": true, "wake_ts": [0],
                           "wake_duration": [1e308]},
                     "b": {"is_sender": false, "wake_ts": [0],
                           "wake_duration": [1.5e308]}}})",
       "/nodes/b: the total awake time is beyond the range of a double"},
  };
  for (const auto& row : rows) {
    const DocumentStream in(row.text);
    std::vector<StatsRow> stats;
    NodeKeys keys;
    std::string err;
    EXPECT_FALSE(collect_stats(in.get(), &stats, &keys, &err)) << row.err;
    EXPECT_EQ(err, row.err);
  }
}

// Only a and b are shown, yet the totals still count c: 3 nodes and 2 + 1 + 3 = 6 wake-ups. The
// window ends at 6, where a's last wake-up [5,6) ends.
TEST(CollectTimeline, ReadsTheTimelineThatTheOptionsAskFor) {
  const std::string text = R"({"nodes": {
      "a": {"is_sender": true, "wake_ts": [0, 5], "wake_duration": [1, 1]},
      "b": {"is_sender": false, "wake_ts": [1], "wake_duration": [1]},
      "c": {"is_sender": false, "wake_ts": [2, 3, 4], "wake_duration": [1, 1, 1]}}})";
  const DocumentStream in(text);
  PlotOptions options;
  options.nodes = 2;
  Timeline timeline;
  std::string err;
  ASSERT_TRUE(collect_timeline(in.get(), options, &timeline, &err)) << err;
  ASSERT_EQ(timeline.rows.size(), 2u);
  EXPECT_EQ(timeline.rows[1].key, "b");
  EXPECT_EQ(timeline.total_nodes, 3u);
  EXPECT_EQ(timeline.total_wakeups, 6u);
  EXPECT_EQ(timeline.window.until, 6);
}

}  // namespace
