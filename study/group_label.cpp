/*
 * Builds the text that names a group by its parameter values, and the heading such names can stand
 * under. A group holds, at each position of `params`, an index into that parameter's values in the
 * grid. Both functions walk `params` in order and drop non-varying parameters by the same test, so
 * headings and bare values line up.
 */
#include "study/group_label.h"

#include <algorithm>

#include "common/shortest_real.h"
#include "generator/scenario_parameters.h"
#include "study/plot_labels.h"

std::string group_label(const SweepGrid& grid,
                        const std::vector<size_t>& params,
                        const StudyGroup& group, bool duty_cycle,
                        Naming naming) {
  std::string label;
  const auto every =
      std::find(params.begin(), params.end(), param::kWakeupEvery);
  const auto wake = std::find(params.begin(), params.end(), param::kWakeupFor);
  const bool key = naming == Naming::kKey;
  // A value of the group's, or the grid's one value (beside a point).
  const auto value = [&](std::vector<size_t>::const_iterator at, size_t p) {
    // The position in `params` is also the position in group.values; a parameter that is not named
    // falls back to the grid's first value.
    return at != params.end()
               ? grid.values[p][group.values[at - params.begin()]].number
               : grid.values[p][0].number;
  };
  const bool both = every != params.end() && wake != params.end();
  // The ratio is clear without the partner's name only when the grid has one value for it.
  const bool one_fixed =
      naming == Naming::kPoint &&
      ((every != params.end() && grid.values[param::kWakeupFor].size() == 1) ||
       (wake != params.end() && grid.values[param::kWakeupEvery].size() == 1));
  if (duty_cycle && (both || one_fixed)) {
    const double on = value(wake, param::kWakeupFor);
    const double period = value(every, param::kWakeupEvery);
    // A wake-up of 2 in a period of 20 gives 0.1 as a key and 10% elsewhere.
    label = key ? "duty_cycle=" + shortest_real(on / period)
                : (naming == Naming::kLegend ? "duty cycle " : "") +
                      shortest_real(100 * on / period) + "%";
  } else {
    // Cleared so that the loop below names the pair like other parameters instead of skipping it.
    duty_cycle = false;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    // A lone parameter is named even when it does not vary, or the label would be empty.
    if (grid.values[params[i]].size() < 2 && params.size() > 1) continue;
    if (duty_cycle &&
        (params[i] == param::kWakeupEvery || params[i] == param::kWakeupFor)) {
      continue;
    }
    const char* name = kParameters[params[i]].name;
    label += label.empty() ? "" : key ? " " : ", ";
    const ParameterValue& v = grid.values[params[i]][group.values[i]];
    if (key) {
      label += std::string(name) + "=" + v.text;
    } else if (naming == Naming::kValue) {
      label += v.text;
    } else if (naming == Naming::kLegend) {
      label +=
          short_label(name) + " = " + value_with_unit(name, v.text, v.number);
    } else {
      label += short_label(name) + " = " + v.text;
    }
  }
  return label;
}

std::string legend_heading(const SweepGrid& grid,
                           const std::vector<size_t>& params, bool duty_cycle) {
  const bool both = std::find(params.begin(), params.end(),
                              param::kWakeupEvery) != params.end() &&
                    std::find(params.begin(), params.end(),
                              param::kWakeupFor) != params.end();
  if (duty_cycle && both) return "";  // "duty cycle 10%" says it all
  std::string heading;
  for (size_t p : params) {
    if (grid.values[p].size() < 2 && params.size() > 1) continue;
    heading += (heading.empty() ? "" : ", ") + axis_label(kParameters[p].name);
  }
  return heading;
}
