/*
 * Checks the figures read from /proc/self/status and the choice between the two memory bounds. The
 * first bound is read in the test process itself, the second in a child run under a small
 * address-space limit, which reports through its output.
 */
#include "common/memory_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/sanitizer.h"
#include "tests/test_kit.h"

namespace {

TEST(ReadProcessStatus, ReadsFiguresInBytes) {
  uint64_t resident = 0;
  uint64_t size = 0;
  ASSERT_TRUE(read_process_status("VmRSS", &resident));
  ASSERT_TRUE(read_process_status("VmSize", &size));
  EXPECT_GT(resident, uint64_t{1} << 20);
  EXPECT_GE(size, resident);
  // The figures are given in kB and shifted to bytes, so they are multiples of 1024.
  EXPECT_EQ(resident % 1024, 0u);
  // A field's name must match whole: "Vm" is no figure, nor is a field that
  // does not exist.
  uint64_t untouched = 7;
  EXPECT_FALSE(read_process_status("Vm", &untouched));
  EXPECT_FALSE(read_process_status("VmNothing", &untouched));
  EXPECT_EQ(untouched, 7u);
}

TEST(MemoryLimit, TheSmallerOfPhysicalMemoryAndTheAddressSpaceLimit) {
  const MemoryLimit physical = memory_limit();
  EXPECT_STREQ(physical.source, "physical memory");
  // Holds where the tests run with no address-space limit below the physical memory.
  EXPECT_EQ(physical.bytes, static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                                static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
  EXPECT_GT(physical.in_use, 0u);
  if (kAddressSanitizer) GTEST_SKIP() << "no small address space under ASan";
  // Under a limit of 1 GiB, the limit and the address space already held.
  ChildOptions options;
  options.address_space = rlim_t{1} << 30;
  const Outcome child = run_in_child(
      [] {
        const MemoryLimit limit = memory_limit();
        uint64_t size = 0;
        read_process_status("VmSize", &size);
        // The child compares in_use with its own size, which the parent cannot know. The size may
        // change between the two readings, so anything above half of it will do; the final 1 means
        // that it held.
        std::printf("%s %llu %d", limit.source,
                    static_cast<unsigned long long>(limit.bytes),
                    limit.in_use > size / 2 && limit.in_use <= size);
        std::fflush(stdout);
        return 0;
      },
      options);
  EXPECT_EQ(child.out, "address-space limit 1073741824 1");
}

}  // namespace
