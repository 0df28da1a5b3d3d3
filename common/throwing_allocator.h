// An allocator for the JSON library that throws std::bad_alloc instead of
// handing it a null pointer to write through.
#ifndef SCENARIOS_COMMON_THROWING_ALLOCATOR_H_
#define SCENARIOS_COMMON_THROWING_ALLOCATOR_H_

#include <cstddef>

// The C library's allocator, but Malloc and Realloc throw std::bad_alloc
// where it would return a null pointer. Sizes of 0 give a null pointer.
struct ThrowingAllocator {
  static const bool kNeedFree = true;
  void* Malloc(size_t size);
  void* Realloc(void* original, size_t original_size, size_t new_size);
  static void Free(void* pointer);
};

#endif  // SCENARIOS_COMMON_THROWING_ALLOCATOR_H_
