// What plot makes of a study's folders: the picture that its options ask
// for, each folder's lines in turn, and the help on the figures it takes.
#ifndef SCENARIOS_STUDY_PLOT_REQUEST_H_
#define SCENARIOS_STUDY_PLOT_REQUEST_H_

#include <string>
#include <vector>

#include "study/study_folder.h"
#include "study/study_provenance.h"
#include "study/study_request.h"

// Fills *svg with the picture that `command` asks for: --y's group figure
// (a mean with its 95% interval) against --x (a parameter or duty_cycle,
// or another figure: a point per setting), a line for each value of --by;
// or --cdf's distribution pooled per value of --by (over the seeds and
// whatever else varies; by default a line for each point), Kaplan-Meier
// for first_meeting, each receiver or (--weigh documents) each document
// alike. Each folder's lines in turn, with several their labels after the
// folder's name; --cdf with --log-x from the first positive time
// (start_at_first_positive()), the caption saying so; the caption ends
// with provenance_caption() (none with --no-caption), and the SVG holds
// picture_json() of the command line as its metadata. --reference's curves
// are in the units the axes show (duty_cycle in per cent); a line in *notes
// names each curve whose x lie wholly beside the study's. Returns false and
// fills *err when a name is not a parameter or figure, or a parameter other
// than --x, --by and the seed varies in a line plot.
bool make_plot(const StudyRequest& command,
               const std::vector<StudyFolder>& folders,
               const StudyProvenance& provenance, std::string* svg,
               std::vector<std::string>* notes, std::string* err);

// Returns what `help plot` adds after the usage: a paragraph on the figures
// that --x, --y and --cdf take, wrapped at 80 columns.
std::string plot_figures_help();

#endif  // SCENARIOS_STUDY_PLOT_REQUEST_H_
