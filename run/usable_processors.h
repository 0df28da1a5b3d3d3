// How many processors this process may use: the -j that scenario-sweep
// takes when none is given.
#ifndef SCENARIOS_RUN_USABLE_PROCESSORS_H_
#define SCENARIOS_RUN_USABLE_PROCESSORS_H_

#include <cstddef>

// Returns the processors of this process's affinity mask, else those
// online; at least 1.
size_t usable_processors();

#endif  // SCENARIOS_RUN_USABLE_PROCESSORS_H_
