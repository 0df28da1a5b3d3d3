// What plot's options set of a picture beyond its study's lines: the
// legend's names, the reference curves beside them, and the look.
#ifndef SCENARIOS_STUDY_PLOT_LOOK_H_
#define SCENARIOS_STUDY_PLOT_LOOK_H_

#include <string>
#include <vector>

#include "study/study_plot.h"
#include "study/study_request.h"

// Renames the lines of *series that --legend names ("KEY:NAME,...", KEY a
// line's key); reference curves keep theirs. Returns false and fills *err
// for an item without both, or a KEY that is no line's.
bool apply_legend(const std::string& legend, std::vector<PlotSeries>* series,
                  std::string* err);

// Adds the curves of --reference's file at `path` to *series, named after
// the file without ".csv" where a row names none. Returns false and fills
// *err when it cannot be read or is not such a file.
bool add_reference(const std::string& path, std::vector<PlotSeries>* series,
                   std::string* err);

// Sets in *settings what --title, --x-label, --y-label (where given),
// --size, --font-size and, for png, --dpi ask for.
void apply_look(const PlotLook& look, PlotSettings* settings);

#endif  // SCENARIOS_STUDY_PLOT_LOOK_H_
