// An SVG timeline of a scenario: one row per node, each wake-up a bar, a
// time axis with round ticks, and a caption that says what is shown.
#ifndef SCENARIOS_VIEW_TIMELINE_SVG_H_
#define SCENARIOS_VIEW_TIMELINE_SVG_H_

#include <string>
#include <vector>

#include "view/timeline_window.h"

// Returns round tick positions, about `count` of them (at most 2 * count +
// 2), within [from, until] in increasing order; the window's ends where it
// is narrower than a round step or the spacing of the reals there. Empty
// unless from < until, both finite.
std::vector<double> round_ticks(double from, double until, int count);

// Returns the ticks' labels: 12 significant digits, or as many more (up to
// 17) as it takes for no two neighbours to read alike.
std::vector<std::string> time_labels(const std::vector<double>& ticks);

// Returns the fraction of the window at which time t lies (0 at its start,
// 1 at its end), without overflow for any finite window.
double window_position(double t, const TimeWindow& window);

// Returns the SVG document; every coordinate in it is a finite number.
std::string plot_timeline(const Timeline& timeline);

#endif  // SCENARIOS_VIEW_TIMELINE_SVG_H_
