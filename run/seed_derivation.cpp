/*
 * Chains one running hash through the seed's three inputs.
 */
#include "run/seed_derivation.h"

#include <string>

#include "common/stable_hash.h"

int32_t derive_seed(std::string_view point, int32_t grid_seed,
                    uint32_t attempt) {
  uint64_t hash = fnv1a(point);
  hash = fnv1a("seed=" + std::to_string(grid_seed), hash);
  if (attempt > 0) hash = fnv1a("#" + std::to_string(attempt), hash);
  const uint64_t mixed = splitmix64_mix(hash);
  // The remainder is at most 2^31 - 3, so the sum fits int32_t.
  return static_cast<int32_t>(2 + mixed % (uint64_t{INT32_MAX} - 1));
}
