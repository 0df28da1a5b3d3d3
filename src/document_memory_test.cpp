#include "document_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "sanitizer.h"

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

}  // namespace
