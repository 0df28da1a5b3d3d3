// Hashes fixed from run to run and version to version: 64-bit FNV-1a and
// SplitMix64's finaliser, for what a folder keeps (names, seeds, manifests).
#ifndef SCENARIOS_COMMON_STABLE_HASH_H_
#define SCENARIOS_COMMON_STABLE_HASH_H_

#include <cstdint>
#include <string_view>

// The hash of no bytes: FNV-1a's 64-bit offset basis.
inline constexpr uint64_t kFnv1aStart = 0xcbf29ce484222325ULL;

// Returns the 64-bit FNV-1a hash of `bytes` after those that gave `hash`
// (kFnv1aStart: none), so that a hash of pieces is that of their joining.
uint64_t fnv1a(std::string_view bytes, uint64_t hash = kFnv1aStart);

// Returns SplitMix64's output function of `z`: a bijection of 64-bit
// values that spreads each bit over all.
uint64_t splitmix64_mix(uint64_t z);

#endif  // SCENARIOS_COMMON_STABLE_HASH_H_
