// The lines of plot's --x and --y picture: a group figure's mean with its
// 95% interval against a parameter or duty_cycle, or against another
// figure (a point per setting), a line for each value of --by.
#ifndef SCENARIOS_STUDY_LINE_SERIES_H_
#define SCENARIOS_STUDY_LINE_SERIES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "run/task_result.h"
#include "study/study_groups.h"
#include "study/study_plot.h"
#include "study/study_request.h"

// Returns the names of the figures --x and --y take, joined by ", ".
std::string figure_names();

// Returns the title of --y against --x: "First meeting, mean against duty
// cycle, by nodes".
std::string title_of(const StudyRequest& command);

// Returns what the title of figure `y` against figure `x` says of their
// intervals: "means and 95% intervals over seeds" for two summary figures,
// one interval_phrase() where both have it, else "y: Y's; x: X's".
std::string scatter_phrase(size_t x, size_t y);

// Fills *params with --x's parameter (wakeupevery and wakeupfor for
// duty_cycle), then --by's from *lines_from on. Returns false and fills
// *err when --x is not a number, --by adds nothing to it, or another
// parameter but the seed varies.
bool line_parameters(const StudyRequest& command, const SweepGrid& grid,
                     std::vector<size_t>* params, size_t* lines_from,
                     std::string* err);

// Returns a line for each value of `groups`' parameters from `lines_from`
// on, in the order they first come, of figure `figure`'s mean and interval
// at each group's --x value (params[0]'s, or 100 times the duty cycle), in
// increasing x, first_meeting_rmst's with its horizon (the group's least
// span); a group without the figure adds no point.
std::vector<PlotSeries> figure_lines(const StudyRequest& command,
                                     const SweepGrid& grid,
                                     const std::vector<StudyGroup>& groups,
                                     const std::vector<size_t>& params,
                                     size_t lines_from, size_t figure);

// Returns the points of figure `y` against figure `x`, a group each (those
// without either figure add none), a line for each value of the parameters
// from `lines_from` on, in increasing x; each point labelled by the other
// parameters' values (with `duty_cycle`, wakeupevery and wakeupfor as one).
std::vector<PlotSeries> scatter_lines(const SweepGrid& grid,
                                      const std::vector<StudyGroup>& groups,
                                      const std::vector<size_t>& params,
                                      size_t lines_from, size_t x, size_t y,
                                      bool duty_cycle);

// Says the horizon τ of the restricted means in `series` (points whose
// horizon is above 0) wherever they are drawn: one τ for every point in
// each of `axis_labels` ("first meeting, restricted mean to τ = 5000 (time
// units)"), one for each line in its legend label ("20, τ = 5000"), or else
// beside each point ("τ = 5000"), so that means of different τ never share
// an axis unmarked.
void mark_horizons(std::vector<PlotSeries>* series,
                   const std::vector<std::string*>& axis_labels);

// Fills *series and *settings with --y's picture of `results` against --x,
// a line for each value of --by. Returns false and fills *err for a name
// that is not a figure, or as line_parameters() does.
bool figure_plot(const StudyRequest& command, const SweepGrid& grid,
                 const std::vector<TaskResult>& results,
                 std::vector<PlotSeries>* series, PlotSettings* settings,
                 std::string* err);

#endif  // SCENARIOS_STUDY_LINE_SERIES_H_
