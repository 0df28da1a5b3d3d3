// The memory of a scenario document: the allocators under its JSON tree, and
// the document and value types.
#ifndef SCENARIOS_GENERATOR_DOCUMENT_MEMORY_H_
#define SCENARIOS_GENERATOR_DOCUMENT_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/throwing_allocator.h"
#include "generator/document_layout.h"
#include "rapidjson/document.h"

// The base allocator of the document's pool. It hands out the pool's chunks
// from slabs that double in size from kFirstSlabBytes up to
// kLargestSlabBytes, so that a large tree lies in
// few large blocks, each slab mapped on pages of its own, and unmaps the
// slabs when it is destroyed, but for one first slab that each thread keeps
// for its next document. Throws std::bad_alloc.
class SlabAllocator {
 public:
  static const bool kNeedFree = false;
  SlabAllocator() = default;
  SlabAllocator(const SlabAllocator&) = delete;
  SlabAllocator& operator=(const SlabAllocator&) = delete;
  ~SlabAllocator();
  void* Malloc(size_t size);
  void* Realloc(void* original, size_t original_size, size_t new_size);
  static void Free(void*) {}  // slabs go with the allocator

 private:
  struct Slab {
    void* memory;
    size_t size;
  };
  std::vector<Slab> slabs_;
  char* next_ = nullptr;
  size_t left_ = 0;
  size_t slab_size_ = kFirstSlabBytes;
};

using DocumentAllocator = rapidjson::MemoryPoolAllocator<SlabAllocator>;
using ScenarioDocument =
    rapidjson::GenericDocument<rapidjson::UTF8<>, DocumentAllocator,
                               ThrowingAllocator>;
using ScenarioValue =
    rapidjson::GenericValue<rapidjson::UTF8<>, DocumentAllocator>;

// Gives the memory of a document that will not be read again back to the
// system, whole pages at a time, from the ranges handed to it in the order
// they were allocated. The memory stays mapped (reading it gives zeros), so
// the allocators can still be destroyed as usual.
class MemoryReleaser {
 public:
  MemoryReleaser() = default;
  MemoryReleaser(const MemoryReleaser&) = delete;
  MemoryReleaser& operator=(const MemoryReleaser&) = delete;
  ~MemoryReleaser() { flush(); }

  // Releases [begin, end), joined to the range before it when only a pool
  // chunk's header or padding lies between them. REQUIRES: no byte of it,
  // nor of what lies between, is read again but by the allocators' own
  // bookkeeping, which zeros cannot mislead.
  void release(const void* begin, const void* end);
  // Releases the whole pages of the range still held back.
  void flush();

 private:
  uintptr_t begin_ = 0;
  uintptr_t end_ = 0;
};

#endif  // SCENARIOS_GENERATOR_DOCUMENT_MEMORY_H_
