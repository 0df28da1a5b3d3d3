// A sweep's grid and its tasks: each parameter's values and the grid's
// settings, a task's choice among them, and a task's values as the
// generator and messages take them.
#ifndef SCENARIOS_RUN_GRID_TASKS_H_
#define SCENARIOS_RUN_GRID_TASKS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generator/scenario_parameters.h"
#include "run/compressed_writer.h"
#include "run/grid_values.h"

// Whether each grid point gets seeds of its own or all share the given ones.
enum class SeedMode { kIndependent, kSame };

struct SweepGrid {
  std::array<std::vector<ParameterValue>, kParameterCount> values;
  std::array<bool, kParameterCount> given{};
  SeedMode seeds = SeedMode::kIndependent;
  Compression compression = Compression::kZstd;
  bool seeds_given = false;
  bool compression_given = false;
  bool keep_documents = true;  // "documents = none": the figures alone
  bool documents_given = false;
};

// One task: a grid point with one of its seeds.
struct SweepTask {
  uint32_t index = 0;  // in the grid's order: the first parameter slowest
  std::array<uint32_t, kParameterCount> choice{};  // into each value list
  int32_t seed = 0;                                // handed to the generator
  std::string file;       // its document's name in the output folder
  double peak_bytes = 0;  // the generator's estimate of its memory
  double text_bytes = 0;  // and of its document's text
};

// The most tasks a grid may have.
constexpr size_t kMostTasks = 1000000;

// Returns the parameters of `task` as the generator's record, its seed the
// task's own.
ScenarioParameters task_record(const SweepGrid& grid, const SweepTask& task);

// Returns the generator's fifteen arguments for `task`.
std::vector<std::string> generator_arguments(const SweepGrid& grid,
                                             const SweepTask& task);

// Returns the parameter's text for `task`: its value as the generator gets
// it, and the unsigned value for the unsigned ones.
std::string task_value(const SweepGrid& grid, const SweepTask& task,
                       size_t parameter);

// Returns "name=value" of each parameter that varies over the grid, the
// seed among them only `with_seed`, joined by ' ' ("n_nodes=20 hint=true");
// "" when none varies.
std::string varying_values(const SweepGrid& grid, const SweepTask& task,
                           bool with_seed);

// Returns the task's values that vary over the grid, for messages
// ("seed=3 wakeupfor=5 n_nodes=20, generator seed 1802257339").
std::string describe_task(const SweepGrid& grid, const SweepTask& task);

#endif  // SCENARIOS_RUN_GRID_TASKS_H_
