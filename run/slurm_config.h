// What this Slurm allows of an array job: MaxArraySize from "scontrol show
// config", and the check of a number of array tasks against it.
#ifndef SCENARIOS_RUN_SLURM_CONFIG_H_
#define SCENARIOS_RUN_SLURM_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>

// Slurm's MaxArraySize when its configuration does not set one: array
// indices 0 to 1000.
constexpr uint64_t kDefaultMaxArraySize = 1001;

// Reads MaxArraySize from the text "scontrol show config" prints (lines
// "MaxArraySize            = 1001") into *size. Returns false and fills
// *err when no such line is there or its value is no whole number.
bool read_max_array_size(std::string_view text, uint64_t* size,
                         std::string* err);

// Asks "scontrol show config", given `seconds` (run_slurm_tool), for this
// Slurm's MaxArraySize. When it cannot be asked, *size is
// kDefaultMaxArraySize and *note the line that says so and why; else *note
// is "". Never fails.
void ask_max_array_size(double seconds, uint64_t* size, std::string* note);

// Whether an array of `slices` tasks, indices 0 to slices - 1, fits under
// `max_array_size`. Fills *err otherwise, naming `asked`, what --slices
// said (0: nothing): "--slices 1002: this Slurm's MaxArraySize is 1001";
// "this Slurm's MaxArraySize is 0: it takes no array job".
bool slices_fit(uint64_t asked, uint64_t slices, uint64_t max_array_size,
                std::string* err);

#endif  // SCENARIOS_RUN_SLURM_CONFIG_H_
