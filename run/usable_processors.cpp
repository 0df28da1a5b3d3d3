/*
 * Counts the processors in the affinity mask, so a process bound to two gets 2.
 */
#include "run/usable_processors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

size_t usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
  }
  // sysconf may return -1, which becomes 1.
  return static_cast<size_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}
