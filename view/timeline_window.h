// What a timeline draws, gathered node by node in bounded memory: the rows of
// the first nodes, the time window, and only the bars that the window holds.
#ifndef SCENARIOS_VIEW_TIMELINE_WINDOW_H_
#define SCENARIOS_VIEW_TIMELINE_WINDOW_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "view/scenario_reader.h"
#include "view/wake_stats.h"

struct PlotOptions {
  size_t nodes = 32;       // rows at most
  bool has_from = false;   // otherwise from 0, or the earliest start if
  double from = 0;         //   that is negative
  bool has_until = false;  // otherwise as far as max_bars bars reach
  double until = 0;
  size_t max_bars = 20000;
  // Marks only the shared stretches at least this long (the meetings).
  double min_overlap = 0;
  // When given, the rows are these nodes, in the document's order; a key
  // the document lacks is refused.
  std::vector<std::string> keys;
};

// The time window [from, until), from < until, both finite, and the number
// of wake-ups of the shown rows that have a bar in it.
struct TimeWindow {
  double from = 0;
  double until = 1;
  uint64_t bars = 0;
};

// A bar: one wake-up within the window, or wake-ups joined into one, with
// how much of the bar they cover.
struct Bar {
  double begin;
  double end;
  double covered;  // the wake-ups' total length within the bar
  uint64_t wakeups = 1;
};

// One row: a node, and its bars within the window in order of start. Bars
// closer than half a pixel of a 1,000-pixel plot are joined, so that a row
// holds a few thousand bars at most however many wake-ups it has.
struct TimelineRow {
  std::string key;
  bool is_sender = false;
  std::vector<Bar> bars;
  // The stretches the node shares with the sender within the window, joined
  // below half a pixel, so that a row holds a few thousand at most however
  // many there are; none on the sender's own row.
  std::vector<Bar> meetings;
  // The start of the node's first meeting, where it is known: with
  // --until, or in the default window from the start.
  bool has_first_meeting = false;
  double first_meeting = 0;
};

struct Timeline {
  std::vector<TimelineRow> rows;  // the first PlotOptions::nodes nodes
  TimeWindow window;
  size_t total_nodes = 0;
  uint64_t total_wakeups = 0;
  // Rows that came before the sender and so have no meetings marked (only
  // when the document could not be read a second time).
  size_t rows_before_sender = 0;
};

// The width of the plot in pixels, which sets how close bars may be.
constexpr double kPlotPixels = 1000;

// Gathers a timeline from the nodes handed to add(), keeping at most
// max_bars + 1 wake-ups while the window is not known and, once it is, the
// joined bars of each row.
class TimelineBuilder {
 public:
  explicit TimelineBuilder(const PlotOptions& options) : options_(options) {}

  // Counts the node and, for one of the first options.nodes nodes, keeps its
  // row and the wake-ups that may have a bar. REQUIRES: every wake-up of
  // the node ends at a finite time.
  void add(const NodeWakeups& node);

  // Gives the sender's merged wake-ups before any node is added, as a second
  // reading does when the sender came after shown rows in the first.
  void set_sender(std::vector<Interval> sender);

  // Whether the sender came after rows whose meetings it would have marked.
  bool sender_came_late() const { return rows_before_sender_ > 0; }
  // The sender's merged wake-ups, once it has come.
  const std::vector<Interval>& sender() const { return sender_; }

  // Chooses the window: the one the options give, or by default the one from
  // `from` that holds at most max_bars bars (wake-ups that start at or after
  // it are left out). Returns false and fills *err when the window asked for
  // is empty for this document.
  bool finish(Timeline* timeline, std::string* err);

 private:
  // A wake-up that may have a bar, by the start its bar has.
  struct Candidate {
    double key;
    Interval wakeup;
    size_t row;
    size_t index;  // in the node's wake-ups
  };
  // Appends the interval's bar, clipped to the window given with --until,
  // joined to the last bar when it follows within half a pixel.
  void append_bar(std::vector<Bar>* bars, Interval interval);
  // Appends `bar` to *bars, joined to the last one when it follows within
  // half a pixel of `window`; joins them all when they grow many.
  void append_joined(std::vector<Bar>* bars, const Bar& bar,
                     const TimeWindow& window) const;
  // With --until: the row's stretches shared with the sender in the window.
  void add_meetings(size_t row, const std::vector<Interval>& stretches);
  // Without --until, once the window is chosen: each shown row's stretches
  // shared with the sender, from its wake-ups among the candidates.
  // REQUIRES: smallest_ sorted by row.
  void mark_meetings(const TimeWindow& window);
  // Sorts the bars by start and joins those closer than half a pixel.
  static void join_bars(std::vector<Bar>* bars, const TimeWindow& window);
  static void join(Bar* bar, const Bar& next);
  double from() const { return options_.has_from ? options_.from : earliest_; }

  PlotOptions options_;
  std::vector<TimelineRow> rows_;
  size_t total_nodes_ = 0;
  double document_end_ = -HUGE_VAL;  // the latest end of any wake-up
  uint64_t total_wakeups_ = 0;
  double earliest_ = 0;              // the earliest start of the rows, or 0
  double latest_ = 0;                // the latest end of the rows, or 0
  std::vector<Candidate> smallest_;  // a max-heap on key, without --until
  uint64_t bars_ = 0;                // bars in the window, with --until
  bool has_sender_ = false;
  std::vector<Interval> sender_;
  size_t rows_before_sender_ = 0;  // with --until: shown rows before it
  // Room reused from node to node: its merged wake-ups, and the stretches
  // it shares with the sender.
  StatsScratch scratch_;
  std::vector<Interval> stretches_;
};

#endif  // SCENARIOS_VIEW_TIMELINE_WINDOW_H_
