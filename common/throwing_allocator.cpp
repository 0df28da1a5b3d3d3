/*
 * Wraps the C library's heap calls so that only a failed request throws.
 */
#include "common/throwing_allocator.h"

#include <cstdlib>
#include <new>

void* ThrowingAllocator::Malloc(size_t size) {
  if (size == 0) return nullptr;
  void* memory = std::malloc(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* ThrowingAllocator::Realloc(void* original, size_t, size_t new_size) {
  // Handled apart, since a null result from realloc is taken as failure below.
  if (new_size == 0) {
    std::free(original);
    return nullptr;
  }
  void* memory = std::realloc(original, new_size);
  // The original block is still allocated here.
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void ThrowingAllocator::Free(void* pointer) { std::free(pointer); }
