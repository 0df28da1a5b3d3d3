// What the code relies on in rapidjson beyond its documented interface,
// tried when the build is configured: internal::dtoa and its digits, the
// pool's chunks, an object's room at its first member and the strings a
// value holds inside it (the figures of src/document_layout.h), and the
// reader's SkipWhitespace, which view/scenario_reader.cpp specialises for
// its stream. Compiled, and run unless cross-compiling, by CMakeLists.txt:
// prints each difference and exits 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generator/document_layout.h"
#include "rapidjson/document.h"
#include "rapidjson/internal/dtoa.h"
#include "rapidjson/reader.h"

namespace {

int differences = 0;

void expect(bool holds, const std::string& what) {
  if (holds) return;
  std::printf("rapidjson differs: %s\n", what.c_str());
  ++differences;
}

// A base allocator for the pool that records the size of its last request.
struct RecordingAllocator {
  static const bool kNeedFree = true;
  static size_t last;
  void* Malloc(size_t size) {
    last = size;
    return std::malloc(size);
  }
  void* Realloc(void* original, size_t, size_t size) {
    last = size;
    return std::realloc(original, size);
  }
  static void Free(void* pointer) { std::free(pointer); }
};
size_t RecordingAllocator::last = 0;

// A stream over a text, the reader's white space skipped by the
// specialisation below, which counts its calls.
struct CountingStream {
  typedef char Ch;
  const char* at;
  int skips;
  Ch Peek() const { return *at; }
  Ch Take() { return *at++; }
  size_t Tell() const { return 0; }
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }
};

}  // namespace

namespace rapidjson {

template <>
inline void SkipWhitespace(CountingStream& stream) {
  ++stream.skips;
  while (*stream.at == ' ' || *stream.at == '\n') ++stream.at;
}

}  // namespace rapidjson

namespace {

void check_digits() {
  const struct {
    double value;
    const char* text;
  } rows[] = {{0.1, "0.1"},       {2.5, "2.5"},       {100, "100.0"},
              {1e21, "1e21"},     {1.5e-7, "1.5e-7"}, {0.00002, "0.00002"},
              {5e-324, "5e-324"}, {-0.0, "-0.0"}};
  for (const auto& row : rows) {
    char text[32];
    const char* end = rapidjson::internal::dtoa(row.value, text);
    const std::string got(text, static_cast<size_t>(end - text));
    expect(got == row.text, std::string("internal::dtoa writes ") + got +
                                " where the code expects " + row.text);
  }
}

void check_pool() {
  using Pool = rapidjson::MemoryPoolAllocator<RecordingAllocator>;
  using Value = rapidjson::GenericValue<rapidjson::UTF8<>, Pool>;
  Pool pool;
  Value object(rapidjson::kObjectType);
  object.AddMember("a", 1, pool);
  expect(RecordingAllocator::last == kPoolChunkHeader + kPoolChunkCapacity,
         "the pool's first chunk takes " +
             std::to_string(RecordingAllocator::last) + " bytes, not " +
             std::to_string(kPoolChunkHeader + kPoolChunkCapacity));
  expect(pool.Size() == kFirstMemberRoom * 2 * sizeof(Value),
         "an object's first member takes " + std::to_string(pool.Size()) +
             " bytes of the pool, not room for " +
             std::to_string(kFirstMemberRoom) + " members");
  const size_t before = pool.Size();
  Value inside(std::string(kInlineStringBytes, 'x').c_str(), pool);
  expect(pool.Size() == before, "a string of " +
                                    std::to_string(kInlineStringBytes) +
                                    " bytes is not held inside its value");
  Value outside(std::string(kInlineStringBytes + 1, 'x').c_str(), pool);
  expect(pool.Size() > before, "a string of " +
                                   std::to_string(kInlineStringBytes + 1) +
                                   " bytes is held inside its value");
}

void check_skip_whitespace() {
  CountingStream stream{" [ 1,\n 2 ] ", 0};
  rapidjson::BaseReaderHandler<> handler;
  rapidjson::Reader reader;
  const bool parsed = reader.Parse(stream, handler);
  expect(parsed, "the reader refuses a stream of its own");
  expect(stream.skips > 0,
         "the reader skips white space without calling "
         "SkipWhitespace for the stream");
}

}  // namespace

int main() {
  check_digits();
  check_pool();
  check_skip_whitespace();
  return differences == 0 ? 0 : 1;
}
