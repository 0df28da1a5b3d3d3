// A task's figures from its document's text: the summary over [0, span]
// and its receivers' first meetings, longest waits and rows, as a study's
// TaskResult holds them, made by the code of scenario-view stats.
#ifndef SCENARIOS_RUN_TASK_FIGURES_H_
#define SCENARIOS_RUN_TASK_FIGURES_H_

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "run/task_result.h"
#include "view/file_summary.h"
#include "view/wake_stats.h"

// Reads the document from `in` (compressed or not) and fills the figures of
// *result (all but task, status and message) with `min_overlap` for
// meetings and `span` as the span's end. Returns false and fills *err, with
// *result untouched, when the document is not a whole scenario or memory
// runs out; once *stop (when given) is true, with *err "stopped".
bool read_task_figures(std::FILE* in, double min_overlap, double span,
                       TaskResult* result, std::string* err,
                       const std::atomic<bool>* stop = nullptr);

// Fills the figures of *result (all but task, status and message) from a
// document's stats rows, made by collect_stats with `options` (a span
// given). Throws std::bad_alloc.
void rows_task_figures(const std::vector<StatsRow>& rows,
                       const FigureOptions& options, TaskResult* result);

// read_task_figures of the document `text` held in memory.
bool text_task_figures(const std::string& text, double min_overlap, double span,
                       TaskResult* result, std::string* err);

#endif  // SCENARIOS_RUN_TASK_FIGURES_H_
