// The scenario document: the JSON tree of one scenario, built whole, and its
// text written to a file descriptor in one output operation.
#ifndef SCENARIOS_GENERATOR_SCENARIO_DOCUMENT_H_
#define SCENARIOS_GENERATOR_SCENARIO_DOCUMENT_H_

#include <atomic>
#include <string>

#include "generator/document_memory.h"
#include "generator/json_text.h"
#include "generator/progress_line.h"
#include "generator/random_source.h"
#include "generator/scenario_parameters.h"

// Returns the scenario document, one node object per node in index order,
// each with the schedule of one make_wake_schedule call. Throws
// std::bad_alloc when memory runs out. REQUIRES: check_scenario accepted
// params, and srand was called before. Shows the nodes built on `progress`
// when one is given.
ScenarioDocument build_scenario_document(const ScenarioParameters& params,
                                         ProgressLine* progress = nullptr);

// The same with the schedules drawn from `random`, which needs no srand.
// Once *stop (when given) is true it builds no further node nor schedule
// (looked at between nodes and every 65,536 periods): the document is then
// partial, and the caller, who looks at *stop, drops it.
ScenarioDocument build_scenario_document(const ScenarioParameters& params,
                                         RandomSource* random,
                                         const std::atomic<bool>* stop,
                                         ProgressLine* progress);

// Renders the document with render_consuming_scenario, which gives each
// node's memory back once its text is made (the document is consumed), and
// writes the whole text to file descriptor `fd`, in one write_all, or in
// pieces of 16 MiB that `progress` shows when it is given and enabled.
// Returns false and fills *err when it cannot render or write. Throws
// std::bad_alloc.
bool write_scenario(ScenarioDocument&& document, int fd, std::string* err,
                    ProgressLine* progress = nullptr);

// Writes a rendered text to `fd` as write_scenario does. Returns false and
// fills *err when it cannot.
bool write_scenario_text(const ScenarioText& text, int fd, std::string* err,
                         ProgressLine* progress = nullptr);

#endif  // SCENARIOS_GENERATOR_SCENARIO_DOCUMENT_H_
