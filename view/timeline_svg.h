// An SVG timeline of a scenario: one row per node, each wake-up a bar, a
// time axis with round ticks, and a caption that says what is shown.
#ifndef SCENARIOS_VIEW_TIMELINE_SVG_H_
#define SCENARIOS_VIEW_TIMELINE_SVG_H_

#include <string>
#include <vector>

#include "view/timeline_window.h"

// Returns round tick positions, about `count` of them, within [from, until].
// Empty unless from < until, both finite.
std::vector<double> round_ticks(double from, double until, int count);

// Returns the fraction of the window at which time t lies (0 at its start,
// 1 at its end), without overflow for any finite window.
double window_position(double t, const TimeWindow& window);

// Returns the SVG document; every coordinate in it is a finite number.
std::string plot_timeline(const Timeline& timeline);

#endif  // SCENARIOS_VIEW_TIMELINE_SVG_H_
