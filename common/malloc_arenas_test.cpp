#include "common/malloc_arenas.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <thread>
#include <vector>

#include "tests/sanitizer.h"
#include "tests/test_kit.h"

TEST(MallocArenas, OneForEach256MiBOfAnAddressSpaceLimit) {
  const struct {
    uint64_t bytes;
    const char* source;
    size_t arenas;
  } kRows[] = {
      {uint64_t{24} << 30, "physical memory", 0},
      {uint64_t{200} << 20, "address-space limit", 1},
      {uint64_t{511} << 20, "address-space limit", 1},
      {uint64_t{512} << 20, "address-space limit", 2},
      {uint64_t{16} << 30, "address-space limit", 64},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(arenas_for({row.bytes, row.source, 0}), row.arenas)
        << row.bytes << " of " << row.source;
  }
}

// Under a limit with no room for a thread's own arena, the C library maps
// each of the thread's allocations apart (here 397 to 2,000 of 2,000 were
// mapped so, as the tests ran alone or together), unless the arenas are
// capped.
TEST(MallocArenas, AThreadWithoutRoomForAnArenaSharesOne) {
  if (kAddressSanitizer) GTEST_SKIP() << "its own allocator and shadow";
  ChildOptions options;
  options.address_space = process_status_bytes("VmSize") + (100 << 20);
  const Outcome outcome = run_in_child(
      [] {
        fit_malloc_arenas({uint64_t{200} << 20, "address-space limit", 0});
        const size_t before = mallinfo2().hblks;
        std::vector<void*> blocks(2000);
        std::thread thread([&blocks] {
          for (void*& block : blocks) block = std::malloc(64);
        });
        thread.join();
        const size_t mapped = mallinfo2().hblks - before;
        for (void* block : blocks) std::free(block);
        std::fprintf(stderr, "%zu mapped", mapped);
        return mapped < 10 ? 0 : 1;
      },
      options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}
