// The bytes of a document from a C stream: as they are, or decompressed when
// they begin as a gzip or a zstd stream does.
#ifndef SCENARIOS_VIEW_INPUT_SOURCE_H_
#define SCENARIOS_VIEW_INPUT_SOURCE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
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

// What a source took from its stream: how many bytes, and a checksum of
// them (CRC-32), to tell whether two readings of a file read the same.
struct StreamDigest {
  uint64_t bytes = 0;
  uint32_t checksum = 0;
  // Cleared by a reader that finds it needs no digest after all: the source
  // then stops adding to it (from its own thread too), and it is left
  // unfinished.
  std::atomic<bool> wanted{true};
  bool operator==(const StreamDigest& other) const {
    return bytes == other.bytes && checksum == other.checksum;
  }
};

// Adds `size` bytes to *digest.
void add_to_digest(const char* data, size_t size, StreamDigest* digest);

// Adds the rest of `in`, to its end, to *digest. Returns false and fills
// *err ("cannot read the input: ...") at a read error.
bool digest_rest(std::FILE* in, StreamDigest* digest, std::string* err);

// Returns the source of `in`, recognised by its first bytes: gzip (1F 8B),
// zstd (a frame, 28 B5 2F FD, or a skippable frame, 5X 2A 4D 18, as pzstd
// begins its files), or plain text. A compressed stream in a build without
// its library is refused by the source's first read. A compressed stream is
// decompressed a few blocks ahead of its reader by make_prefetch_source,
// but in the reader's thread when `in` is a regular file with at most
// 256 KiB left. Every byte taken from `in` is added to *digest when it is
// given; read it once the source is destroyed.
std::unique_ptr<ByteSource> open_byte_source(std::FILE* in,
                                             StreamDigest* digest = nullptr);

// Returns a source that reads `inner` in a thread of its own, a few blocks of
// 1 MiB ahead of its reader, so that decompressing and parsing overlap. Its
// error() is the inner source's once the end is read; an exception thrown
// by the inner source (std::bad_alloc) is thrown again by read(). Destroying
// it before the end stops the thread. When no thread can start, it reads
// `inner` in the reader's thread.
std::unique_ptr<ByteSource> make_prefetch_source(
    std::unique_ptr<ByteSource> inner);

#endif  // SCENARIOS_VIEW_INPUT_SOURCE_H_
