// The bytes of a document from a C stream: as they are, or decompressed when
// they begin as a gzip or a zstd stream does.
#ifndef SCENARIOS_VIEW_INPUT_SOURCE_H_
#define SCENARIOS_VIEW_INPUT_SOURCE_H_

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// A source of a document's bytes, read in blocks.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `data`; returns 0 at the end of the
  // document, or at a failure, when error() says what went wrong ("cannot
  // read the input: ...", "the gzip stream is cut short").
  virtual size_t read(char* data, size_t size) = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// Returns the source of `in`, recognised by its first bytes: gzip (1F 8B),
// zstd (a frame, 28 B5 2F FD, or a skippable frame, 5X 2A 4D 18, as pzstd
// begins its files), or plain text. A compressed stream in a build without
// its library is refused by the source's first read.
std::unique_ptr<ByteSource> open_byte_source(std::FILE* in);

// Returns a source that reads `inner` in a thread of its own, a few blocks of
// 1 MiB ahead of its reader, so that decompressing and parsing overlap. Its
// error() is the inner source's once the end is read; an exception thrown
// by the inner source (std::bad_alloc) is thrown again by read(). Destroying
// it before the end stops the thread.
std::unique_ptr<ByteSource> make_prefetch_source(
    std::unique_ptr<ByteSource> inner);

#endif  // SCENARIOS_VIEW_INPUT_SOURCE_H_
