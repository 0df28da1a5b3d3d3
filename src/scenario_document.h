// The scenario document: the JSON tree of one scenario, the checks that a
// scenario can be generated at all, and its rendering as indented JSON text.
#ifndef SCENARIOS_SCENARIO_DOCUMENT_H_
#define SCENARIOS_SCENARIO_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rapidjson/document.h"
#include "scenario_parameters.h"

// The C library's allocator, but one that throws std::bad_alloc instead of
// returning a null pointer, through which the JSON library would write.
struct ThrowingAllocator {
  static const bool kNeedFree = true;
  void* Malloc(size_t size);
  void* Realloc(void* original, size_t original_size, size_t new_size);
  static void Free(void* pointer);
};

// The base allocator of the document's pool. It hands out the pool's chunks
// from slabs that double in size up to 64 MiB, so that a large tree lies in
// few large blocks, and frees the slabs when it is destroyed. Throws
// std::bad_alloc.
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
  std::vector<void*> slabs_;
  char* next_ = nullptr;
  size_t left_ = 0;
  size_t slab_size_ = size_t{256} << 10;
};

using DocumentAllocator = rapidjson::MemoryPoolAllocator<SlabAllocator>;
using ScenarioDocument =
    rapidjson::GenericDocument<rapidjson::UTF8<>, DocumentAllocator,
                               ThrowingAllocator>;
using ScenarioValue =
    rapidjson::GenericValue<rapidjson::UTF8<>, DocumentAllocator>;

// The memory a run may use, and where that bound comes from.
struct MemoryLimit {
  uint64_t bytes;
  const char* source;  // "physical memory" or "address-space limit"
};

// Returns the smaller of the machine's physical memory and the process's
// address-space limit (RLIMIT_AS).
MemoryLimit memory_limit();

// Returns an upper estimate of the bytes that the document tree and its text
// take together for `periods` periods per node.
double estimate_scenario_bytes(const ScenarioParameters& params,
                               uint64_t periods);

// The outcome of check_scenario.
enum class Verdict {
  kAccepted,
  kInvalid,   // the scenario has no document: endless, undefined or non-finite
  kTooLarge,  // the document or its text would not fit within the limit
};

// Decides, in time independent of the scenario's size, whether its document
// can be built and rendered; on refusal fills *err with the reason, naming
// the argument at fault.
Verdict check_scenario(const ScenarioParameters& params,
                       const MemoryLimit& limit, std::string* err);

// Returns the scenario document, one node object per node in index order,
// each with the schedule of one make_wake_schedule call. Throws
// std::bad_alloc when memory runs out. REQUIRES: check_scenario accepted
// params, and srand was called before.
ScenarioDocument build_scenario_document(const ScenarioParameters& params);

// A rendered text in one block of memory of exactly its size.
struct ScenarioText {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Renders the document as indented JSON text into *text: four blanks of
// indent per level, every array entry on its own line, reals in the JSON
// library's own digits. The text is measured first and allocated once.
// Returns false when a real has no text form (not a number, or infinite).
// Throws std::bad_alloc.
bool render_scenario(const ScenarioDocument& document, ScenarioText* text);

// Renders the document the same way through the JSON library's PrettyWriter
// over a StringBuffer: slower, and the reference for render_scenario.
bool render_with_pretty_writer(const ScenarioDocument& document,
                               std::string* text);

// Renders the document and writes the whole text to file descriptor `fd`.
// Returns false and fills *err when it cannot render or write.
bool write_scenario(const ScenarioDocument& document, int fd, std::string* err);

// Writes size bytes to fd, going on after short writes and interruptions.
// Returns false and fills *err ("cannot write standard output: ...").
bool write_all(int fd, const char* data, size_t size, std::string* err);

#endif  // SCENARIOS_SCENARIO_DOCUMENT_H_
