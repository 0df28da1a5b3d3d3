#include "common/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

bool read_process_status(const char* field, uint64_t* bytes) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  const size_t length = std::strlen(field);
  bool found = false;
  char line[256];
  while (!found && std::fgets(line, sizeof line, status) != nullptr) {
    unsigned long long kib = 0;
    if (std::strncmp(line, field, length) == 0 && line[length] == ':' &&
        std::sscanf(line + length + 1, " %llu kB", &kib) == 1) {
      *bytes = static_cast<uint64_t>(kib) << 10;
      found = true;
    }
  }
  std::fclose(status);
  return found;
}

namespace {

// Where the figure cannot be read, a run is taken to hold 8 MiB.
uint64_t process_size(const char* field) {
  uint64_t bytes = uint64_t{8} << 20;
  read_process_status(field, &bytes);
  return bytes;
}

}  // namespace

MemoryLimit memory_limit() {
  // Against physical memory the process's resident part counts; against an
  // address-space limit, all it has mapped (which may be far more, as under
  // a sanitizer).
  MemoryLimit limit{UINT64_MAX, "physical memory", process_size("VmRSS")};
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    limit.bytes =
        static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  }
  struct rlimit address_space;
  if (getrlimit(RLIMIT_AS, &address_space) == 0 &&
      address_space.rlim_cur != RLIM_INFINITY &&
      address_space.rlim_cur < limit.bytes) {
    limit = MemoryLimit{address_space.rlim_cur, "address-space limit",
                        process_size("VmSize")};
  }
  return limit;
}
