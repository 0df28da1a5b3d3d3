// The study's table: a row per task of a sweep, with every parameter, the
// nominal duty cycle and its document's summary figures; or a row per group
// over seeds. As an aligned table, CSV, JSON (an array of objects),
// Markdown or LaTeX.
#ifndef SCENARIOS_STUDY_STUDY_TABLE_H_
#define SCENARIOS_STUDY_STUDY_TABLE_H_

#include <string>
#include <vector>

#include "study/study_groups.h"
#include "study/study_request.h"
#include "study/study_results.h"
#include "view/stats_report.h"

// One cell: text, a real, a whole number, or absent (empty in CSV, null in
// JSON, "-" in the table); or a parameter's value as the generator got it:
// a number given by its text (`text`, as it is, in CSV and the table; a
// JSON number of the same digits) or a flag ("true" or "false", a JSON
// boolean).
struct StudyCell {
  enum Kind {
    kText,
    kReal,
    kWhole,
    kAbsent,
    kGivenNumber,
    kFlag
  } kind = kAbsent;
  std::string text;
  double number = 0;
};

struct StudyTable {
  std::vector<std::string> names;
  std::vector<std::vector<StudyCell>> rows;
};

// Returns the cell of parameter `p` of `task` as the generator got it, as
// the manifest shows it (the seed: the one handed to the generator).
StudyCell parameter_cell(const SweepGrid& grid, const SweepTask& task,
                         size_t p);

// Returns the table of a row per task: file, status, grid_seed, the fifteen
// parameters as the generator got them (the seed its own), duty_cycle, the
// summary's figures, longest_wait_open's distribution, the Kaplan-Meier
// median and p95 of the energy to discovery over its receivers, and
// message.
StudyTable task_table(const SweepGrid& grid,
                      const std::vector<TaskResult>& results);
// The same of the results [first, last) alone.
StudyTable task_table(const SweepGrid& grid, const TaskResult* first,
                      const TaskResult* last);

// The discovery columns beyond the fixed ones: discovered_by_T for each
// time, time_to_Ppct for each share (P its percent), and their intervals.
struct DiscoveryColumns {
  std::vector<double> by_times;
  std::vector<double> shares;  // each in (0, 1]
  IntervalKind intervals = IntervalKind::kNone;
};

// Returns the name of the column of the time by which `share` is
// discovered: "time_to_50pct" for 0.5, its percent to 12 significant
// digits.
std::string time_to_name(double share);

// Returns the resample request whose intervals group_table() shows for
// `columns`: the shares 0.5, 0.95 and columns.shares, the times
// columns.by_times, the energy shares 0.5 and 0.95.
ResampleRequest table_resample_request(const DiscoveryColumns& columns);

// Returns the table of a row per group: the group's parameters, duty_cycle
// (when all its tasks share one), documents, without_figures, each summary
// figure's _n (the documents that have it), _mean, _sd and _ci95 (the
// half-width of the 95% interval), the pooled first_meeting and
// longest_wait median and p95, and the discovery columns (kDiscovery in
// study_table.cpp): counts, the share with Wilson's interval, Kaplan-Meier
// median and p95, the restricted mean, the Kaplan-Meier median and p95 of
// the energy to discovery; then discovered_by_T of each
// time and time_to_Ppct of each share. Unless columns.intervals is kNone,
// then: with kBoot, discovered_share_boot_low95 and _high95; and for each
// F of first_meeting_km_median, _km_p95, _rmst, the discovered_by_T, the
// time_to_Ppct, energy_to_discovery_km_median and _km_p95,
// F_greenwood_low95 and F_greenwood_high95, with kBoot followed by
// F_boot_low95 and F_boot_high95. An end beyond the curve is absent.
// REQUIRES: with kBoot, groups made with table_resample_request(columns).
StudyTable group_table(const SweepGrid& grid,
                       const std::vector<StudyGroup>& groups,
                       const std::vector<size_t>& params,
                       const DiscoveryColumns& columns = {});

// Returns the table's text in `format`, ending with a line feed, its reals
// to `digits` significant digits (0: 6 in the aligned, Markdown and LaTeX
// tables, the shortest text that reads back in CSV and JSON), each column
// of reals in one notation (scientific_columns()). Markdown is a pipe
// table; LaTeX a tabular headed by column_heading()s, with booktabs' rules,
// numbers without e-notation ($8.142\times10^{4}$, $-2.5$, $\infty$), in a
// box scaled down to \textwidth where wider (graphicx's \resizebox). Both
// escape text cells as report_format.h does and show an absent cell as
// "-". JSON has no infinity or not-a-number: such a real is null there, and
// a line on each is added to *notes ("/0/mean_energy_sd: inf (beyond the
// range of a double) is written as null"); CSV and the aligned table print
// inf, -inf, nan.
std::string render_study_table(const StudyTable& table, ReportFormat format,
                               std::vector<std::string>* notes, int digits = 0);

// A table's text in three parts, so that the rows of several tables of the
// same columns can follow one head: the names (and what comes before the
// rows), the rows, and what ends the table.
struct TableText {
  std::string head;
  std::string rows;
  std::string foot;
};

// Returns whether each column of `table` writes its reals in scientific
// notation ("8.142e+04"), in `format` to `digits` as render_study_table()
// has them: where the first significant digit of one is beyond 10^-5 to
// 10^16; otherwise all plainly ("81420", "0.00123"). A column's rows
// rendered in parts take the columns' flags of all the parts, or-ed.
std::vector<bool> scientific_columns(const StudyTable& table,
                                     ReportFormat format, int digits = 0);

// Returns render_study_table()'s text in its parts, of which rows holds the
// rows alone, its columns' notation `scientific` (null: the table's own).
// REQUIRES: format is CSV, Markdown or LaTeX.
TableText render_table_parts(const StudyTable& table, ReportFormat format,
                             int digits = 0,
                             const std::vector<bool>* scientific = nullptr);

// Keeps the columns of `names` (separated by commas) in that order. Returns
// false and fills *err, naming the table's columns, for a name it lacks.
bool select_columns(const std::string& names, StudyTable* table,
                    std::string* err);

#endif  // SCENARIOS_STUDY_STUDY_TABLE_H_
