// What `summary` and `plot` make of a sweep's folder: the study's table, or
// one of its pictures, and the tasks that have no figures.
#ifndef SCENARIOS_STUDY_STUDY_VIEWS_H_
#define SCENARIOS_STUDY_STUDY_VIEWS_H_

#include <string>
#include <vector>

#include "study/study_provenance.h"
#include "study/study_request.h"
#include "study/study_results.h"

// One sweep folder of a study, read: its name as given, its grid, its tasks
// and their results (which point into `tasks`).
struct StudyFolder {
  std::string name;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::vector<TaskResult> results;
};

// Fills *text with the table that `command` asks for of `folders` (a row
// per task, or with --group-by a row per group, each folder's in turn):
// with more than one folder a first column "study" (the folder's name);
// in all formats but JSON the columns of add_provenance_columns() last, in
// JSON the rows as {"metadata": ..., "rows": [...]}; then only --columns.
// Fills *notes with a line on each number that JSON cannot hold and has as
// null. Returns false and fills *err when the grouping is not of the grid's
// parameters or a column is unknown.
bool make_summary(const StudyRequest& command,
                  const std::vector<StudyFolder>& folders,
                  const StudyProvenance& provenance, std::string* text,
                  std::vector<std::string>* notes, std::string* err);

// Fills *text with the receivers' table of `folders` (receiver_table(),
// with the parameters that vary in any of them) as make_summary() does.
// REQUIRES: the results were read with per_receiver.
bool make_receivers(const StudyRequest& command,
                    const std::vector<StudyFolder>& folders,
                    const StudyProvenance& provenance, std::string* text,
                    std::vector<std::string>* notes, std::string* err);

// Fills *svg with the picture that `command` asks for: --y's group figure
// (a mean with its 95% interval) against --x (a parameter or duty_cycle,
// or another figure: a point per setting), a line for each value of --by;
// or --cdf's distribution pooled per value of --by (over the seeds and
// whatever else varies; by default a line for each point), Kaplan-Meier
// for first_meeting, each receiver or (--weigh documents) each document
// alike. Each folder's lines in turn, with several their labels after the
// folder's name; the caption ends with provenance_caption() and the SVG
// holds its metadata. Returns false and fills *err when a name is not a
// parameter or figure, or a parameter other than --x, --by and the seed
// varies in a line plot.
bool make_plot(const StudyRequest& command,
               const std::vector<StudyFolder>& folders,
               const StudyProvenance& provenance, std::string* svg,
               std::string* err);

// Returns what `help plot` adds after the usage: a paragraph on the figures
// that --x, --y and --cdf take, wrapped at 80 columns.
std::string plot_figures_help();

// Returns a line for each task without figures: its values, its status and
// why ("seed=3 n_nodes=20, generator seed 1: failed: ...").
std::vector<std::string> tasks_without_figures(
    const SweepGrid& grid, const std::vector<TaskResult>& results);

#endif  // SCENARIOS_STUDY_STUDY_VIEWS_H_
