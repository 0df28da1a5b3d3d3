#include "timeline_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Whether the wake-up [begin, end) has a bar in [from, until); one of length
// 0 has one when it lies within.
bool shows(double begin, double end, double from, double until) {
  return begin < until && (end > from || begin >= from);
}

// Half a pixel of the window [from, until), computed without overflow.
double half_pixel(double from, double until) {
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

void TimelineBuilder::add(const NodeWakeups& node) {
  ++total_nodes_;
  total_wakeups_ += node.starts.size();
  if (node.is_sender && !has_sender_) {
    set_sender(merge_wakeups(node));
    for (const TimelineRow& shown : rows_) {
      rows_before_sender_ += shown.is_sender ? 0 : 1;
    }
  }
  if (rows_.size() >= options_.nodes) return;
  const size_t row = rows_.size();
  rows_.push_back(TimelineRow{node.key, node.is_sender, {}, {}});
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
    const Candidate candidate{options_.has_from
                                  ? std::max(wakeup.begin, options_.from)
                                  : wakeup.begin,
                              wakeup, row, k};
    if (smallest_.size() < cap) {
      smallest_.push_back(candidate);
      std::push_heap(smallest_.begin(), smallest_.end(), smaller_key);
    } else if (candidate.key < smallest_.front().key) {
      std::pop_heap(smallest_.begin(), smallest_.end(), smaller_key);
      smallest_.back() = candidate;
      std::push_heap(smallest_.begin(), smallest_.end(), smaller_key);
    }
  }
  if (has_sender_ && !node.is_sender) {
    stretches_.clear();
    for_each_shared_stretch(merge_wakeups(node, &scratch_), sender_,
                            [this](double begin, double end) {
                              stretches_.push_back(Interval{begin, end});
                            });
    add_meetings(row, stretches_);
  }
}

double TimelineBuilder::end_bound() const {
  return smallest_.size() > options_.max_bars ? smallest_.front().key
                                              : INFINITY;
}

void TimelineBuilder::add_meetings(size_t row,
                                   const std::vector<Interval>& stretches) {
  std::vector<Bar>& meetings = rows_[row].meetings;
  if (options_.has_until) {
    for (const Interval& stretch : stretches) {
      if (std::min(stretch.end, options_.until) >
          std::max(stretch.begin, from())) {
        append_bar(&meetings, stretch);
      }
    }
    return;
  }
  // The window is not known yet: keep what may still lie within it.
  const double bound = end_bound();
  for (const Interval& s : stretches) {
    if (!(s.begin < bound)) break;
    meetings.push_back(Bar{s.begin, s.end, s.end - s.begin, 1});
    ++kept_meetings_;
  }
  if (kept_meetings_ > 4 * (options_.max_bars + 1)) {
    kept_meetings_ = 0;
    for (TimelineRow& r : rows_) {
      auto beyond = std::partition_point(
          r.meetings.begin(), r.meetings.end(),
          [&](const Bar& m) { return m.begin < end_bound(); });
      r.meetings.erase(beyond, r.meetings.end());
      kept_meetings_ += r.meetings.size();
    }
  }
}

void TimelineBuilder::append_bar(std::vector<Bar>* bars, Interval interval) {
  const Bar bar = clipped(interval, from(), options_.until);
  const double gap = half_pixel(from(), options_.until);
  if (!bars->empty() && bar.begin >= bars->back().begin &&
      bar.begin - bars->back().end < gap) {
    join(&bars->back(), bar);
    return;
  }
  bars->push_back(bar);
  if (bars->size() >= kJoinAt) join_bars(bars);
}

void TimelineBuilder::join(Bar* bar, const Bar& next) {
  bar->end = std::max(bar->end, next.end);
  bar->covered = std::min(bar->covered + next.covered, bar->end - bar->begin);
  bar->wakeups += next.wakeups;
}

void TimelineBuilder::join_bars(std::vector<Bar>* joined_bars) const {
  std::vector<Bar>& bars = *joined_bars;
  std::sort(bars.begin(), bars.end(),
            [](const Bar& a, const Bar& b) { return a.begin < b.begin; });
  const double gap = half_pixel(from(), options_.until);
  size_t joined = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    if (joined > 0 && bars[i].begin - bars[joined - 1].end < gap) {
      join(&bars[joined - 1], bars[i]);
    } else {
      bars[joined++] = bars[i];
    }
  }
  bars.resize(joined);
}

bool TimelineBuilder::finish(Timeline* timeline, std::string* err) {
  TimeWindow& window = timeline->window;
  window.from = from();
  if (options_.has_until) {
    window.until = options_.until;
    if (!(window.until > window.from)) {
      *err = "the time window is empty: --until " + real_text(options_.until) +
             " is not after its start " + real_text(window.from) +
             " (the earliest start, or 0)";
      return false;
    }
    for (TimelineRow& row : rows_) {
      join_bars(&row.bars);
      join_bars(&row.meetings);
    }
    window.bars = bars_;
  } else {
    window.until =
        smallest_.size() > options_.max_bars ? smallest_.front().key : latest_;
    if (!(window.until > window.from)) {  // nothing to show after `from`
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
                return a.row != b.row ? a.row < b.row : a.index < b.index;
              });
    for (const Candidate& c : smallest_) {
      if (!shows(c.wakeup.begin, c.wakeup.end, window.from, window.until)) {
        continue;
      }
      ++window.bars;
      rows_[c.row].bars.push_back(clipped(c.wakeup, window.from, window.until));
    }
  }
  if (!options_.has_until) {  // the meetings within the window, clipped
    for (TimelineRow& row : rows_) {
      std::vector<Bar> kept;
      for (const Bar& m : row.meetings) {
        const Bar bar =
            clipped(Interval{m.begin, m.end}, window.from, window.until);
        if (bar.end > bar.begin) kept.push_back(bar);
      }
      row.meetings = std::move(kept);
    }
  }
  timeline->rows = std::move(rows_);
  timeline->rows_before_sender = rows_before_sender_;
  timeline->total_nodes = total_nodes_;
  timeline->total_wakeups = total_wakeups_;
  return true;
}
