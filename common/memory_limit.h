// The memory a run may use: the machine's physical memory or the process's
// address-space limit, whichever is smaller, and what the process holds of
// it already.
#ifndef SCENARIOS_COMMON_MEMORY_LIMIT_H_
#define SCENARIOS_COMMON_MEMORY_LIMIT_H_

#include <cstdint>

// The memory a run may use, and where that bound comes from.
struct MemoryLimit {
  uint64_t bytes;
  const char* source;   // "physical memory" or "address-space limit"
  uint64_t in_use = 0;  // of it, what the process takes before the document
};

// Returns the smaller of the machine's physical memory and the process's
// address-space limit (RLIMIT_AS), with what of it the process uses now:
// its resident memory, or its address space.
MemoryLimit memory_limit();

// Fills *bytes with a figure in kB of this process's /proc/self/status
// ("VmSize", "VmPeak", "VmRSS"), in bytes. Returns false when the file or
// the field cannot be read.
bool read_process_status(const char* field, uint64_t* bytes);

#endif  // SCENARIOS_COMMON_MEMORY_LIMIT_H_
