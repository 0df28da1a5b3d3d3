/*
 * Builds the example command line as texts, as an argv and as parsed parameters, each form made
 * from the one before.
 */
#include "tests/example_arguments.h"

#include <gtest/gtest.h>

std::vector<std::string> example_arguments(const ArgumentChanges& changes) {
  std::vector<std::string> args = {
      "7",   "25",      "10",     "4",  "2",       "true", "false", "0",
      "2.5", "0.00002", "1.5e-7", "32", "250kbps", "16",   "0.5"};
  // at() throws on an index past the fifteen; of two changes to one parameter, the later wins.
  for (const auto& [parameter, text] : changes) args.at(parameter) = text;
  return args;
}

std::vector<const char*> argument_vector(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"scenarios"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return argv;
}

ScenarioParameters example_parameters(const ArgumentChanges& changes) {
  const std::vector<std::string> args = example_arguments(changes);
  // `argv` points into `args`, so `args` has to be a named local that outlives the parse.
  const std::vector<const char*> argv = argument_vector(args);
  ScenarioParameters params;
  std::string err;
  EXPECT_TRUE(parse_scenario_parameters(static_cast<int>(argv.size()),
                                        argv.data(), &params, &err))
      << err;
  return params;
}
