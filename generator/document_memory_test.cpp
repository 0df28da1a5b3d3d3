#include "generator/document_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "tests/sanitizer.h"
#include "tests/test_kit.h"

namespace {

TEST(SlabAllocator, HandsOutAlignedDisjointBlocks) {
  SlabAllocator slabs;
  std::vector<char*> blocks;
  // Sizes that cross the first slab's end and one larger than any slab.
  for (size_t size : {1, 15, 16, 17, 100000, 200000, 70 << 20, 3}) {
    char* block = static_cast<char*>(slabs.Malloc(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
    std::memset(block, 0xA5, size);  // the whole block is writable
    blocks.push_back(block);
  }
  for (size_t i = 1; i < blocks.size(); ++i) EXPECT_NE(blocks[i], blocks[0]);
  EXPECT_EQ(slabs.Malloc(0), nullptr);
}

TEST(SlabAllocator, EverySlabHasPagesOfItsOwn) {
  // The first block of a slab starts it, on a page boundary: no allocator's
  // header shares a page with a slab, so releasing a range that runs from
  // one slab into the next cannot touch one.
  SlabAllocator slabs;
  for (size_t size : {100, 300000, 70 << 20}) {  // the first, then new slabs
    const auto block = reinterpret_cast<uintptr_t>(slabs.Malloc(size));
    EXPECT_EQ(block % 4096, 0u) << size;
  }
}

TEST(SlabAllocator, ReallocKeepsTheContents) {
  SlabAllocator slabs;
  char* block = static_cast<char*>(slabs.Malloc(8));
  std::memcpy(block, "abcdefgh", 8);
  EXPECT_EQ(slabs.Realloc(block, 8, 4), block);  // shrinking stays in place
  char* grown = static_cast<char*>(slabs.Realloc(block, 8, 64));
  EXPECT_EQ(std::memcmp(grown, "abcdefgh", 8), 0);
}

TEST(Allocators, ThrowInsteadOfReturningNull) {
  SlabAllocator slabs;
  EXPECT_THROW(slabs.Malloc(SIZE_MAX - 3), std::bad_alloc);  // would wrap
  // AddressSanitizer ends the run at a request it cannot serve.
  if (kAddressSanitizer) GTEST_SKIP() << "no failing malloc under ASan";
  EXPECT_THROW(slabs.Malloc(SIZE_MAX / 2), std::bad_alloc);
  ThrowingAllocator plain;
  EXPECT_THROW(plain.Malloc(SIZE_MAX / 2), std::bad_alloc);
  void* block = plain.Malloc(16);
  EXPECT_THROW(plain.Realloc(block, 16, SIZE_MAX / 2), std::bad_alloc);
  ThrowingAllocator::Free(block);
}

TEST(MemoryReleaser, GivesBackWholePagesOfJoinedRanges) {
  // Two ranges of 8 MiB with a chunk header's 24 bytes between them, in
  // one slab: released as one, the pages between them included.
  SlabAllocator slabs;
  constexpr size_t kRange = size_t{8} << 20;
  char* block = static_cast<char*>(slabs.Malloc(2 * kRange + 24));
  std::memset(block, 0x5A, 2 * kRange + 24);
  const uint64_t before = process_status_bytes("VmRSS");
  {
    MemoryReleaser releaser;
    releaser.release(block, block + kRange);
    releaser.release(block + kRange + 24, block + 2 * kRange + 24);
  }
  const uint64_t after = process_status_bytes("VmRSS");
  EXPECT_GT(before - after, 2 * kRange - (size_t{1} << 20))
      << before << " " << after;
  // Still mapped: released pages read as zeros; the partial first page of
  // the block kept its bytes.
  EXPECT_EQ(block[kRange], 0);
  if (reinterpret_cast<uintptr_t>(block) % 4096 != 0) {
    EXPECT_EQ(block[0], 0x5A);
  }
}

}  // namespace
