// A sweep's grid: each parameter's values, read from NAME=VALUES words or a
// grid file, and the tasks it expands to, checked whole before any runs.
#ifndef SCENARIOS_RUN_SWEEP_GRID_H_
#define SCENARIOS_RUN_SWEEP_GRID_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_limit.h"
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

// Reads one setting, "name = values" (a parameter), "seeds = independent" or
// "same", "compress = zstd", "gzip" or "none", "documents = keep" or
// "none", into *grid. Returns false and
// fills *err when the name is unknown, already given, or a value is refused.
bool read_setting(std::string_view setting, SweepGrid* grid, std::string* err);

// Reads a grid file's text: one setting a line; blank lines, lines that
// begin with '#' and a UTF-8 byte-order mark at the start are skipped. Messages
// name `source` and the line
// ("grid.txt:4: wakeupfor: ...").
bool read_grid_text(std::string_view text, const std::string& source,
                    SweepGrid* grid, std::string* err);

// Gives `over` precedence: each of its given settings replaces *grid's.
void override_grid(const SweepGrid& over, SweepGrid* grid);

// Returns the grid as a grid file that read_grid_text reads back as it is:
// every parameter in the generator's order, then seeds and compress, and
// "documents = none" when they are not kept.
std::string grid_text(const SweepGrid& grid);

// Returns the commented grid file that `scenario-sweep init` writes: the
// README example's values, a line on each parameter.
std::string example_grid_text();

// Returns the file name suffix of the compression: ".json.zst", ".json.gz",
// ".json".
const char* document_suffix(Compression compression);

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

// Expands *grid into *tasks and checks every one before anything runs:
// every parameter given, wakeupfor at most wakeupevery, seeds 0 and 1 not
// both used alike, a document the generator accepts, within `limit`. Returns
// false and fills *err with one line naming the values at fault: the first
// task's in the grid's order. A large grid is planned on several threads,
// to the same tasks. Throws std::bad_alloc.
bool plan_sweep(const SweepGrid& grid, const MemoryLimit& limit,
                std::vector<SweepTask>* tasks, std::string* err);

// Returns the generator's fifteen arguments for `task`.
std::vector<std::string> generator_arguments(const SweepGrid& grid,
                                             const SweepTask& task);

// Returns the parameter's text for `task`: its value as the generator gets
// it, and the unsigned value for the unsigned ones.
std::string task_value(const SweepGrid& grid, const SweepTask& task,
                       size_t parameter);

// Returns the task's values that vary over the grid, for messages
// ("seed=3 wakeupfor=5 n_nodes=20, generator seed 1802257339").
std::string describe_task(const SweepGrid& grid, const SweepTask& task);

#endif  // SCENARIOS_RUN_SWEEP_GRID_H_
