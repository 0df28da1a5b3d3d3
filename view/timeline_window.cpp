/*
 * Gathers a timeline's rows, bars and shared stretches in one pass over the nodes, then settles
 * the time window. Nodes go through add() one by one, and finish() comes once after them, since it
 * moves the rows out. With --until the window's end is known beforehand, so add() clips and joins
 * bars and meetings straight into rows_. Without it, add() keeps the wake-ups of smallest key in
 * the heap smallest_, and finish() derives the window from them before making bars and meetings.
 * Both paths measure shared time against sender_.
 */
#include "view/timeline_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/text_escape.h"

namespace {

// Whether the wake-up [begin, end) has a bar in [from, until); one of length
// 0 has one when it lies within.
bool shows(double begin, double end, double from, double until) {
  // For a window from 5, [2,5) has no bar, but [5,5) has one through the second test.
  return begin < until && (end > from || begin >= from);
}

// Half a pixel of the window [from, until), computed without overflow.
double half_pixel(double from, double until) {
  // Each end is halved before subtracting, as the full width of a window such as [-1e308, 1e308)
  // is beyond a double. For [0, 3e7) this gives 15000.
  return (until / 2 - from / 2) / kPlotPixels;
}

// The bar of one interval, clipped to [from, until).
Bar clipped(Interval interval, double from, double until) {
  const double begin = std::max(interval.begin, from);
  const double end = std::min(interval.end, until);
  return Bar{begin, end, end - begin, 1};
}

// A row's bars holds this many before they are joined again.
constexpr size_t kJoinAt = 4 * static_cast<size_t>(kPlotPixels);

// Seventeen significant digits tell any two different doubles apart, so a message never shows two
// unequal bounds as the same number.
std::string real_text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

void TimelineBuilder::set_sender(std::vector<Interval> sender) {
  sender_ = std::move(sender);
  has_sender_ = true;
}

// The sender and the totals are taken before the row is chosen, so a node without a row still
// counts, and a sender without one still marks the others' meetings.
void TimelineBuilder::add(const NodeWakeups& node) {
  ++total_nodes_;
  total_wakeups_ += node.starts.size();
  if (node.is_sender && !has_sender_) {
    set_sender(merge_wakeups(node));
    // Without --until the marks are made at the end, when the sender is
    // known; with it, rows before the sender have none unless read again.
    for (const TimelineRow& shown : rows_) {
      rows_before_sender_ += shown.is_sender || !options_.has_until ? 0 : 1;
    }
  }
  for (size_t k = 0; k < node.starts.size(); ++k) {
    document_end_ = std::max(document_end_, node.starts[k] + node.lengths[k]);
  }
  // Given keys alone decide the rows, and options_.nodes then sets no limit.
  if (!options_.keys.empty()
          ? std::find(options_.keys.begin(), options_.keys.end(), node.key) ==
                options_.keys.end()
          : rows_.size() >= options_.nodes) {
    return;
  }
  const size_t row = rows_.size();
  rows_.push_back(TimelineRow{node.key, node.is_sender, {}, {}});
  // One more than max_bars, because the largest key kept becomes the window's end and its own
  // wake-up is left out.
  const size_t cap = options_.max_bars + 1;
  const auto smaller_key = [](const Candidate& a, const Candidate& b) {
    return a.key < b.key;
  };
  for (size_t k = 0; k < node.starts.size(); ++k) {
    const Interval wakeup{node.starts[k], node.starts[k] + node.lengths[k]};
    earliest_ = std::min(earliest_, wakeup.begin);
    latest_ = std::max(latest_, wakeup.end);
    if (options_.has_until) {
      // By default the window starts at or before every start.
      const bool in_window =
          options_.has_from
              ? shows(wakeup.begin, wakeup.end, options_.from, options_.until)
              : wakeup.begin < options_.until;
      if (!in_window) continue;
      ++bars_;
      append_bar(&rows_[row].bars, wakeup);
      continue;
    }
    if (options_.has_from &&
        !shows(wakeup.begin, wakeup.end, options_.from, INFINITY)) {
      continue;
    }
    // A wake-up already under way at --from gets the key `from`, where its clipped bar begins.
    const Candidate candidate{options_.has_from
                                  ? std::max(wakeup.begin, options_.from)
                                  : wakeup.begin,
                              wakeup, row, k};
    if (smallest_.size() < cap) {
      smallest_.push_back(candidate);
      // The heap's front is the largest key kept, so a newcomer needs comparing with that one
      // only, and replaces it when smaller.
      std::push_heap(smallest_.begin(), smallest_.end(), smaller_key);
    } else if (candidate.key < smallest_.front().key) {
      std::pop_heap(smallest_.begin(), smallest_.end(), smaller_key);
      smallest_.back() = candidate;
      std::push_heap(smallest_.begin(), smallest_.end(), smaller_key);
    }
  }
  if (options_.has_until && has_sender_ && !node.is_sender) {
    stretches_.clear();
    for_each_shared_stretch(merge_wakeups(node, &scratch_), sender_,
                            [this](double begin, double end) {
                              stretches_.push_back(Interval{begin, end});
                            });
    add_meetings(row, stretches_);
    // Searched over the whole document, not the window: with --from 11 a first meeting at 2 is
    // still reported as 2.
    for (const Interval& stretch : stretches_) {
      if (stretch.end - stretch.begin < options_.min_overlap) continue;
      rows_[row].has_first_meeting = true;
      rows_[row].first_meeting = stretch.begin;
      break;
    }
  }
}

void TimelineBuilder::add_meetings(size_t row,
                                   const std::vector<Interval>& stretches) {
  std::vector<Bar>& meetings = rows_[row].meetings;
  for (const Interval& stretch : stretches) {
    // The whole stretch is measured, so one that the window cuts short still counts as long
    // enough.
    if (stretch.end - stretch.begin < options_.min_overlap) continue;
    if (std::min(stretch.end, options_.until) >
        std::max(stretch.begin, from())) {
      append_bar(&meetings, stretch);
    }
  }
}

void TimelineBuilder::mark_meetings(const TimeWindow& window) {
  if (!has_sender_) return;
  // The sender's wake-ups that reach into the window.
  std::vector<Interval> sender;
  // The binary search relies on sender_ being merged, with its ends in ascending order.
  auto first = std::partition_point(
      sender_.begin(), sender_.end(),
      [&](const Interval& s) { return s.end <= window.from; });
  for (auto s = first; s != sender_.end() && s->begin < window.until; ++s) {
    sender.push_back(*s);  // whole: a stretch is measured before clipping
  }
  // Each row's wake-ups within the window are candidates (every one that
  // starts before its end is), in order of row.
  std::vector<Interval> awake;
  std::vector<Interval> merged;
  for (size_t c = 0; c < smallest_.size();) {
    const size_t row = smallest_[c].row;
    awake.clear();
    for (; c < smallest_.size() && smallest_[c].row == row; ++c) {
      const Interval& w = smallest_[c].wakeup;
      // Drops the extra candidate that only served to set the window's end.
      if (!shows(w.begin, w.end, window.from, window.until)) continue;
      awake.push_back(w);
    }
    if (rows_[row].is_sender) continue;
    // Candidates come in the node's own order, which need not be by start.
    std::sort(
        awake.begin(), awake.end(),
        [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
    merge_sorted(awake, &merged);
    std::vector<Bar>& meetings = rows_[row].meetings;
    TimelineRow& shown = rows_[row];
    for_each_shared_stretch(merged, sender, [&](double begin, double end) {
      if (end - begin < options_.min_overlap) return;
      // From the start, the window holds every wake-up before its end.
      if (!options_.has_from && !shown.has_first_meeting) {
        shown.has_first_meeting = true;
        shown.first_meeting = begin;
      }
      begin = std::max(begin, window.from);
      end = std::min(end, window.until);
      if (end > begin) {
        append_joined(&meetings, Bar{begin, end, end - begin, 1}, window);
      }
    });
    join_bars(&meetings, window);
  }
}

void TimelineBuilder::append_joined(std::vector<Bar>* bars, const Bar& bar,
                                    const TimeWindow& window) const {
  const double gap = half_pixel(window.from, window.until);
  // Without the first comparison a bar far to the left would pass the gap test with a negative
  // gap, and join() would lose its begin.
  if (!bars->empty() && bar.begin >= bars->back().begin &&
      bar.begin - bars->back().end < gap) {
    join(&bars->back(), bar);
    return;
  }
  bars->push_back(bar);
  // Joining leaves at most about two bars per pixel, some 2,000, so the list shrinks well below
  // kJoinAt and the sort stays rare.
  if (bars->size() >= kJoinAt) join_bars(bars, window);
}

void TimelineBuilder::append_bar(std::vector<Bar>* bars, Interval interval) {
  TimeWindow window;
  window.from = from();
  window.until = options_.until;
  append_joined(bars, clipped(interval, window.from, window.until), window);
}

void TimelineBuilder::join(Bar* bar, const Bar& next) {
  bar->end = std::max(bar->end, next.end);
  // Overlapping wake-ups would count twice, hence the cap: [0,4) joined with [2,6) gives [0,6)
  // covered 6, not 8.
  bar->covered = std::min(bar->covered + next.covered, bar->end - bar->begin);
  bar->wakeups += next.wakeups;
}

void TimelineBuilder::join_bars(std::vector<Bar>* joined_bars,
                                const TimeWindow& window) {
  std::vector<Bar>& bars = *joined_bars;
  std::sort(bars.begin(), bars.end(),
            [](const Bar& a, const Bar& b) { return a.begin < b.begin; });
  const double gap = half_pixel(window.from, window.until);
  size_t joined = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    // In the window [0,20) half a pixel is 0.01, so [0,4) and [4.005,5) become [0,5) covered
    // 4.995, while a bar from 5.02 stays apart. Writing in place works because `joined` never
    // passes i.
    if (joined > 0 && bars[i].begin - bars[joined - 1].end < gap) {
      join(&bars[joined - 1], bars[i]);
    } else {
      bars[joined++] = bars[i];
    }
  }
  bars.resize(joined);
}

bool TimelineBuilder::finish(Timeline* timeline, std::string* err) {
  for (const std::string& key : options_.keys) {
    const bool found =
        std::any_of(rows_.begin(), rows_.end(),
                    [&](const TimelineRow& row) { return row.key == key; });
    if (!found) {
      *err = "--nodes: the document has no node " + quote_text(key);
      return false;
    }
  }
  TimeWindow& window = timeline->window;
  window.from = from();
  // A window that begins at or after every wake-up's end shows nothing.
  if (options_.has_from && document_end_ > -HUGE_VAL &&
      window.from >= document_end_) {
    *err = "the time window lies past the document's end: --from " +
           real_text(window.from) + " is not before its last wake-up's end " +
           real_text(document_end_);
    return false;
  }
  if (options_.has_until) {
    window.until = options_.until;
    if (!(window.until > window.from)) {
      *err = "the time window is empty: --until " + real_text(options_.until) +
             " is not after its start " + real_text(window.from) +
             " (the earliest start, or 0)";
      return false;
    }
    // earliest_ may have fallen since the first rows were joined, which widens half a pixel, so
    // they are joined again for the final window.
    for (TimelineRow& row : rows_) {
      join_bars(&row.bars, window);
      join_bars(&row.meetings, window);
    }
    // Counts wake-ups before joining, so it may exceed the number of bars drawn.
    window.bars = bars_;
  } else {
    // With max_bars 4 and starts 0, 2, 10, 12, 20, 22, the five smallest are kept and the window
    // ends at 20, holding four bars.
    window.until =
        smallest_.size() > options_.max_bars ? smallest_.front().key : latest_;
    if (!(window.until > window.from)) {  // nothing to show after `from`
      // The millionth part matters for large values: 1e308 + 1 equals 1e308, but adding 1e302
      // moves it. At the largest double the sum overflows, the clamp gives `from` again, and the
      // window is refused below.
      window.until = window.from + std::max(1.0, std::fabs(window.from) * 1e-6);
      if (!std::isfinite(window.until)) {
        window.until = std::numeric_limits<double>::max();
      }
      if (!(window.until > window.from)) {
        *err = "--from " + real_text(window.from) +
               " leaves no room for a time window";
        return false;
      }
    }
    // Bars row by row, in the document's order.
    std::sort(smallest_.begin(), smallest_.end(),
              [](const Candidate& a, const Candidate& b) {
                // Grouping by row is what mark_meetings() needs; it also breaks the heap, so add()
                // cannot follow.
                return a.row != b.row ? a.row < b.row : a.index < b.index;
              });
    for (const Candidate& c : smallest_) {
      if (!shows(c.wakeup.begin, c.wakeup.end, window.from, window.until)) {
        continue;
      }
      ++window.bars;
      rows_[c.row].bars.push_back(clipped(c.wakeup, window.from, window.until));
    }
    // The marks of shared time, now that the window and the sender are
    // known, joined below half a pixel as with --until.
    mark_meetings(window);
  }
  timeline->rows = std::move(rows_);
  timeline->rows_before_sender = rows_before_sender_;
  timeline->total_nodes = total_nodes_;
  timeline->total_wakeups = total_wakeups_;
  return true;
}
