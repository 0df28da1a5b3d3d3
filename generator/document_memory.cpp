#include "generator/document_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// One first slab a thread keeps from its last document for its next: a
// worker that makes many small documents maps none of them anew, where an
// mmap and munmap each (five a document, with the size model's samples)
// cost more in a process of many threads than the document itself.
struct SpareSlab {
  void* memory = nullptr;
  ~SpareSlab() {
    if (memory != nullptr) munmap(memory, kFirstSlabBytes);
  }
};
thread_local SpareSlab spare_slab;

// Returns a mapping of `size` bytes: the thread's spare one when it is a
// first slab's size and there is one. Throws std::bad_alloc.
void* map_slab(size_t size) {
  if (size == kFirstSlabBytes && spare_slab.memory != nullptr) {
    void* slab = spare_slab.memory;
    spare_slab.memory = nullptr;
    return slab;
  }
  void* slab = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (slab == MAP_FAILED) throw std::bad_alloc();
  return slab;
}

}  // namespace

SlabAllocator::~SlabAllocator() {
  for (const Slab& slab : slabs_) {
    if (slab.size == kFirstSlabBytes && spare_slab.memory == nullptr) {
      spare_slab.memory = slab.memory;  // pages its tree left, kept for reuse
    } else {
      munmap(slab.memory, slab.size);
    }
  }
}

void* SlabAllocator::Malloc(size_t size) {
  if (size == 0) return nullptr;
  if (size > SIZE_MAX - 15) throw std::bad_alloc();
  size = (size + 15) & ~size_t{15};
  if (size > left_) {
    const size_t slab_size = size > slab_size_ ? size : slab_size_;
    slabs_.reserve(slabs_.size() + 1);
    // A mapping of its own, not the C library's heap: the releaser may join
    // ranges across the end of one slab and the start of the next, and no
    // allocator's header may lie between them.
    void* slab = map_slab(slab_size);
    slabs_.push_back(Slab{slab, slab_size});
    next_ = static_cast<char*>(slab);
    left_ = slab_size;
    if (slab_size_ < kLargestSlabBytes) slab_size_ *= 2;
  }
  void* memory = next_;
  next_ += size;
  left_ -= size;
  return memory;
}

void* SlabAllocator::Realloc(void* original, size_t original_size,
                             size_t new_size) {
  if (new_size <= original_size) return new_size == 0 ? nullptr : original;
  void* memory = Malloc(new_size);
  if (original_size > 0) std::memcpy(memory, original, original_size);
  return memory;
}

namespace {

constexpr uintptr_t kPage = 4096;
// A gap this small between two ranges is a chunk's header or padding.
constexpr uintptr_t kJoinableGap = 64;
// Past this much, the range's whole pages go at once.
constexpr uintptr_t kReleaseAt = uintptr_t{8} << 20;

void release_pages(uintptr_t begin, uintptr_t end) {
  begin = (begin + kPage - 1) & ~(kPage - 1);
  end &= ~(kPage - 1);
  if (end > begin) {
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  }
}

}  // namespace

void MemoryReleaser::release(const void* begin, const void* end) {
  const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t e = reinterpret_cast<uintptr_t>(end);
  if (e <= b) return;
  if (end_ != 0 && b >= end_ && b - end_ <= kJoinableGap) {
    end_ = e;
  } else {
    flush();
    begin_ = b;
    end_ = e;
  }
  if (end_ - begin_ >= kReleaseAt) {
    // The last, partial page stays with the range for what comes next.
    const uintptr_t whole = end_ & ~(kPage - 1);
    release_pages(begin_, whole);
    begin_ = whole;
  }
}

void MemoryReleaser::flush() {
  if (end_ != 0) release_pages(begin_, end_);
  begin_ = end_ = 0;
}
