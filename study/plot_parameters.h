// The parameters that plot's options name, and those that vary in a grid:
// which of them split a picture's lines and which it pools.
#ifndef SCENARIOS_STUDY_PLOT_PARAMETERS_H_
#define SCENARIOS_STUDY_PLOT_PARAMETERS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "study/study_request.h"

// Adds parameter `name` to *params unless it is there; for --by,
// duty_cycle adds wakeupevery and wakeupfor. Returns false and fills *err,
// naming `option`, for a name that is not a parameter or is the seed.
bool add_parameter(const std::string& option, const std::string& name,
                   std::vector<size_t>* params, std::string* err);

// Adds the parameters of `names`, separated by commas, as add_parameter()
// does each. Returns false and fills *err at the first it refuses.
bool add_parameters(const std::string& option, const std::string& names,
                    std::vector<size_t>* params, std::string* err);

// Returns the parameters but the seed that vary in `grid` and are not in
// `except`, in the grid's order.
std::vector<size_t> varying_parameters(const SweepGrid& grid,
                                       const std::vector<size_t>& except);

// Returns false and fills *err, naming it, when a parameter other than the
// seed and `params` varies in `grid`: a line would mix its values.
bool nothing_else_varies(const SweepGrid& grid,
                         const std::vector<size_t>& params, std::string* err);

// Returns whether --by names duty_cycle.
bool by_duty_cycle(const StudyRequest& command);

#endif  // SCENARIOS_STUDY_PLOT_PARAMETERS_H_
