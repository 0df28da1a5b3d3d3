// A built-in task's figures made from the schedules and node settings its
// generator draws, without rendering its document's text and reading it
// back: the same figures, bit for bit, as read_task_figures of that text.
#ifndef SCENARIOS_RUN_SCHEDULE_FIGURES_H_
#define SCENARIOS_RUN_SCHEDULE_FIGURES_H_

#include <atomic>
#include <string>

#include "generator/scenario_parameters.h"
#include "run/task_result.h"

// Returns the real a reader of the document takes for `value`, written as
// the document's text writes a real: the reader's conversion of
// real_text(value). Returns false where the reader would refuse that text
// (beyond the range of a double). REQUIRES: value is finite.
bool real_as_read(double value, double* read);

// Fills the figures of *result (all but task, status and message) as
// read_task_figures fills them from the text of the document of admitted
// `params`, with `min_overlap` and `span`: its schedules drawn node by node
// from the C library's sequence of its seed, on a state of its own. Returns
// false with *err, *result untouched, where reading that text would not
// give figures: a power figure the reader refuses, or a figure beyond the
// range of a double; and with *err "stopped" once *stop (when given) is
// true. Throws std::bad_alloc.
bool schedule_task_figures(const ScenarioParameters& params, double min_overlap,
                           double span, const std::atomic<bool>* stop,
                           TaskResult* result, std::string* err);

#endif  // SCENARIOS_RUN_SCHEDULE_FIGURES_H_
