// The C library's malloc arenas, kept to what an address-space limit holds.
#ifndef SCENARIOS_COMMON_MALLOC_ARENAS_H_
#define SCENARIOS_COMMON_MALLOC_ARENAS_H_

#include <cstddef>

#include "common/memory_limit.h"

// Returns the most malloc arenas that `limit` holds, each reserving 64 MiB
// of address space (twice that while it is made) on a 64-bit machine: one
// for each 256 MiB of an address-space limit, at least one; 0 (no cap)
// when the bound is physical memory.
size_t arenas_for(const MemoryLimit& limit);

// Caps this process's malloc arenas at arenas_for(limit), unless the user
// set them (MALLOC_ARENA_MAX, or arena_max in GLIBC_TUNABLES). A thread that
// finds no room for an arena of its own then shares one, where the C
// library would map each of its allocations apart: thousands of times as
// many system calls. REQUIRES: no thread but this one has started.
void fit_malloc_arenas(const MemoryLimit& limit);

#endif  // SCENARIOS_COMMON_MALLOC_ARENAS_H_
