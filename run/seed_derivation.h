// The seeds of independent sweeps: each grid point's own seeds, derived from
// the point's values and the grid's seed by a fixed hash.
#ifndef SCENARIOS_RUN_SEED_DERIVATION_H_
#define SCENARIOS_RUN_SEED_DERIVATION_H_

#include <cstdint>
#include <string_view>

// Returns the generator's seed for grid seed `grid_seed` at the point whose
// other parameters are `point` ("simtime=100000\n...\nlatency=0.5": a line
// feed between two of them, none after the last), on `attempt` (0 first,
// the next when an earlier task took the seed): the 64-bit FNV-1a hash of
// point, then "seed=" and the grid seed straight after it and, past
// attempt 0, "#" and the attempt, then SplitMix64's finalizer, taken modulo
// 2^31 - 2, plus 2. Always within 2 to 2^31 - 1: never 0 or 1, which seed the C
// library's generator alike.
int32_t derive_seed(std::string_view point, int32_t grid_seed,
                    uint32_t attempt);

#endif  // SCENARIOS_RUN_SEED_DERIVATION_H_
