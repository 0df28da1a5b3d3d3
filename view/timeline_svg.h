// An SVG timeline of a scenario: one row per node, each wake-up a bar, a
// time axis with round ticks, and a caption that says what is shown.
#ifndef SCENARIOS_VIEW_TIMELINE_SVG_H_
#define SCENARIOS_VIEW_TIMELINE_SVG_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario_reader.h"

struct PlotOptions {
  size_t nodes = 32;       // rows at most
  bool has_from = false;   // otherwise from 0, or the earliest start if
  double from = 0;         //   that is negative
  bool has_until = false;  // otherwise as far as max_bars bars reach
  double until = 0;
  size_t max_bars = 20000;
};

// What the plot shows of the document.
struct PlotInput {
  std::vector<NodeWakeups> shown;  // the first PlotOptions::nodes nodes
  size_t total_nodes = 0;
  uint64_t total_wakeups = 0;
};

// The time window [from, until) and the number of bars in it.
struct TimeWindow {
  double from = 0;
  double until = 1;
  uint64_t bars = 0;
};

// Returns the window of the options, or by default the one from `from` that
// holds at most max_bars bars of the shown nodes (wake-ups that start at or
// after it are left out). The window is never empty.
TimeWindow choose_window(const std::vector<NodeWakeups>& shown,
                         const PlotOptions& options);

// Returns round tick positions, about `count` of them, within [from, until].
std::vector<double> round_ticks(double from, double until, int count);

// Returns the SVG document.
std::string plot_timeline(const PlotInput& input, const PlotOptions& options);

#endif  // SCENARIOS_VIEW_TIMELINE_SVG_H_
