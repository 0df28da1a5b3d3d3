#include "common/malloc_arenas.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

size_t arenas_for(const MemoryLimit& limit) {
  if (std::strcmp(limit.source, "address-space limit") != 0) return 0;
  // glibc's largest heap of an arena, HEAP_MAX_SIZE, mapped twice over
  // while it is aligned; arenas take at most half the space.
  const uint64_t heap = 2 * (uint64_t{4} << 20) * sizeof(long);
  return static_cast<size_t>(std::max<uint64_t>(1, limit.bytes / (4 * heap)));
}

void fit_malloc_arenas(const MemoryLimit& limit) {
  if (std::getenv("MALLOC_ARENA_MAX") != nullptr) return;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables != nullptr && std::strstr(tunables, "arena_max") != nullptr) {
    return;
  }
  const size_t arenas = arenas_for(limit);
  if (arenas == 0) return;
  mallopt(M_ARENA_MAX, static_cast<int>(std::min<size_t>(arenas, INT_MAX)));
}
