// One run of the generator in memory: the fifteen arguments converted and
// admitted, the document built with a random source of its own and its text
// rendered whole; or the message and exit status of a refusal. The program
// scenarios writes what it gives; a sweep runs it in its workers.
#ifndef SCENARIOS_GENERATOR_SCENARIO_RUN_H_
#define SCENARIOS_GENERATOR_SCENARIO_RUN_H_

#include <atomic>
#include <string>

#include "common/memory_limit.h"
#include "generator/json_text.h"
#include "generator/progress_line.h"
#include "generator/scenario_admission.h"
#include "generator/scenario_parameters.h"

// Converts argv[1..15] and admits the scenario within `limit`. Returns 0
// and fills *params and *estimate; else the exit status (2 a refused
// argument or scenario, 3 too large) with *message, which the program
// prints after "scenarios: ". REQUIRES: argc == kArgumentCount + 1. Throws
// std::bad_alloc.
int admit_scenario(int argc, const char* const* argv, const MemoryLimit& limit,
                   ScenarioParameters* params, ScenarioEstimate* estimate,
                   std::string* message);

// Builds the document of admitted `params`, its schedules drawn from the C
// library's sequence of its seed on a state of its own, and renders it
// whole into *text, giving the tree's memory back as it goes. Returns 0, or
// 3 with *message when memory runs out or a real has no text. Returns 0 with
// *text empty once *stop (when given) is true between two nodes. Shows its
// steps on `progress` when given.
int make_scenario_text(const ScenarioParameters& params,
                       const std::atomic<bool>* stop, ProgressLine* progress,
                       ScenarioText* text, std::string* message);

// What run_scenario came to.
struct ScenarioRun {
  int status = 0;        // the program's exit status: 0, 1, 2 or 3
  std::string messages;  // what the program writes to its standard error
  bool stopped = false;  // *stop was true before the text was made
  ScenarioText text;     // status 0 and not stopped: the document's text
};

// The whole run of the program with argv[1..argc-1], argv[0] naming it in
// the usage line, without writing anything: a count other than fifteen
// gives the usage line and status 1, out of memory status 3 at any step.
ScenarioRun run_scenario(int argc, const char* const* argv,
                         const MemoryLimit& limit,
                         const std::atomic<bool>* stop);

#endif  // SCENARIOS_GENERATOR_SCENARIO_RUN_H_
