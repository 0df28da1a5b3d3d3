#include "run/seed_derivation.h"

#include <string>

namespace {

uint64_t fnv1a(uint64_t hash, std::string_view bytes) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

uint64_t splitmix64_finalizer(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

int32_t derive_seed(std::string_view point, int32_t grid_seed,
                    uint32_t attempt) {
  uint64_t hash = fnv1a(0xcbf29ce484222325ULL, point);
  hash = fnv1a(hash, "seed=" + std::to_string(grid_seed));
  if (attempt > 0) hash = fnv1a(hash, "#" + std::to_string(attempt));
  const uint64_t mixed = splitmix64_finalizer(hash);
  return static_cast<int32_t>(2 + mixed % (uint64_t{INT32_MAX} - 1));
}
