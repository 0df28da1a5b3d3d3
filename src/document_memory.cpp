/*
 * Serves memory by advancing `next_` through large slabs, which are freed together by the
 * destructor.
 */
#include "document_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

SlabAllocator::~SlabAllocator() {
  for (void* slab : slabs_) std::free(slab);
}

void* SlabAllocator::Malloc(size_t size) {
  if (size == 0) return nullptr;
  // Rounding up to a multiple of 16, as 17 to 32, would wrap for a larger size.
  if (size > SIZE_MAX - 15) throw std::bad_alloc();
  size = (size + 15) & ~size_t{15};
  if (size > left_) {
    constexpr size_t kLargestSlab = size_t{64} << 20;
    const size_t slab_size = size > slab_size_ ? size : slab_size_;
    // Makes room first, so that push_back can't throw and leak the new slab.
    slabs_.reserve(slabs_.size() + 1);
    void* slab = ThrowingAllocator().Malloc(slab_size);
    slabs_.push_back(slab);
    // What was left of the previous slab is given up.
    next_ = static_cast<char*>(slab);
    left_ = slab_size;
    if (slab_size_ < kLargestSlab) slab_size_ *= 2;
  }
  void* memory = next_;
  next_ += size;
  left_ -= size;
  return memory;
}

void* SlabAllocator::Realloc(void* original, size_t original_size,
                             size_t new_size) {
  // Shrinking keeps the block where it is; growing copies it and leaves the old block in its slab.
  if (new_size <= original_size) return new_size == 0 ? nullptr : original;
  void* memory = Malloc(new_size);
  if (original_size > 0) std::memcpy(memory, original, original_size);
  return memory;
}
