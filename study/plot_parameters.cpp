/*
 * Turns the parameter names in plot's options into indexes, and compares them with what a grid
 * varies. An index counts into both grid.values and kParameters, so the lists that
 * add_parameters() fills can be handed straight to nothing_else_varies() as the parameters allowed
 * to vary.
 */
#include "study/plot_parameters.h"

#include <algorithm>

#include "common/text_escape.h"
#include "generator/scenario_parameters.h"

bool add_parameter(const std::string& option, const std::string& name,
                   std::vector<size_t>* params, std::string* err) {
  // Both halves go through the ordinary path, so one that is already listed is not added again.
  // Under other options the name goes on to the lookup below.
  if (option == "--by" && name == "duty_cycle") {
    return add_parameter(option, "wakeupevery", params, err) &&
           add_parameter(option, "wakeupfor", params, err);
  }
  // Kept signed until the test below, since a negative result marks an unknown name.
  const int p = parameter_index(name);
  if (p < 0 || p == static_cast<int>(param::kSeed)) {
    *err =
        option + ": not a parameter other than the seed: " + quote_text(name);
    return false;
  }
  // A repeated name keeps its first position and is no error.
  if (std::find(params->begin(), params->end(), static_cast<size_t>(p)) ==
      params->end()) {
    params->push_back(static_cast<size_t>(p));
  }
  return true;
}

// Adds the parameters of `names`, separated by commas.
bool add_parameters(const std::string& option, const std::string& names,
                    std::vector<size_t>* params, std::string* err) {
  size_t at = 0;
  while (true) {
    const size_t comma = names.find(',', at);
    // Without a further comma the count is npos, which takes the rest of the string. An empty list
    // or a trailing comma therefore gives an empty name.
    const std::string name =
        names.substr(at, comma == std::string::npos ? comma : comma - at);
    // Names accepted before the refused one stay in *params.
    if (!add_parameter(option, name, params, err)) return false;
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

std::vector<size_t> varying_parameters(const SweepGrid& grid,
                                       const std::vector<size_t>& except) {
  std::vector<size_t> varying;
  // Starting behind kSeed is what leaves the seed out; a parameter varies when the grid holds more
  // than one value for it.
  for (size_t p = param::kSeed + 1; p < kParameterCount; ++p) {
    if (grid.values[p].size() > 1 &&
        std::find(except.begin(), except.end(), p) == except.end()) {
      varying.push_back(p);
    }
  }
  return varying;
}

bool nothing_else_varies(const SweepGrid& grid,
                         const std::vector<size_t>& params, std::string* err) {
  // Only the first of the others, in index order, is named in the message.
  const std::vector<size_t> others = varying_parameters(grid, params);
  if (others.empty()) return true;
  *err = std::string(kParameters[others[0]].name) +
         " varies too and would mix its values in one line: plot it "
         "with --by, or sweep it apart";
  return false;
}

bool by_duty_cycle(const StudyRequest& command) {
  // The added commas let one search match a whole name at either end or in the middle, and keep
  // "duty_cycles" from matching.
  return ("," + command.by + ",").find(",duty_cycle,") != std::string::npos;
}
