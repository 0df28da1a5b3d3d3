// The tests' example command line, and variants of it with some of its
// fifteen positions set to other texts.
#ifndef SCENARIOS_TESTS_EXAMPLE_ARGUMENTS_H_
#define SCENARIOS_TESTS_EXAMPLE_ARGUMENTS_H_

#include <string>
#include <utility>
#include <vector>

#include "generator/scenario_parameters.h"

// A parameter and the text that replaces the example's there.
using ArgumentChanges = std::vector<std::pair<param::Index, std::string>>;

// Returns the fifteen arguments after the program name:
// 7 25 10 4 2 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5, with
// `changes` applied.
std::vector<std::string> example_arguments(const ArgumentChanges& changes = {});

// Returns pointers to the texts of `args`, "scenarios" first, for an argv.
// The pointers live as long as `args`.
std::vector<const char*> argument_vector(const std::vector<std::string>& args);

// Returns the parsed example arguments with `changes` applied; a refusal
// fails the calling test.
ScenarioParameters example_parameters(const ArgumentChanges& changes = {});

#endif  // SCENARIOS_TESTS_EXAMPLE_ARGUMENTS_H_
