// A document written to a file as it arrives: compressed with zstd or gzip,
// or as it is, with the size and CRC-32 of the bytes that reach the file.
#ifndef SCENARIOS_RUN_COMPRESSED_WRITER_H_
#define SCENARIOS_RUN_COMPRESSED_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// How each document is stored.
enum class Compression { kZstd, kGzip, kNone };

// Writes one stream to a file descriptor it does not own. The same input
// gives the same bytes however it is cut into pieces: zstd at level 3 with
// its content checksum, single-threaded; gzip at level 6 with no name and no
// time in its header.
class CompressedWriter {
 public:
  // Messages name the file `name`.
  CompressedWriter(Compression compression, int fd, std::string name);
  CompressedWriter(const CompressedWriter&) = delete;
  CompressedWriter& operator=(const CompressedWriter&) = delete;
  ~CompressedWriter();

  // Takes `size` more bytes of the stream. Returns false and fills *err when
  // the compressor or a write fails; the stream is then unusable.
  bool write(const char* data, size_t size, std::string* err);
  // Ends the stream and writes what is left of it. Returns false and fills
  // *err as write does.
  bool finish(std::string* err);

  // Bytes written to the file so far, and their CRC-32 (zlib's).
  uint64_t bytes() const { return bytes_; }
  uint32_t crc32() const { return crc_; }

 private:
  struct State;
  bool put(const char* data, size_t size, std::string* err);

  Compression compression_;
  int fd_;
  std::string name_;
  std::unique_ptr<State> state_;
  uint64_t bytes_ = 0;
  uint32_t crc_ = 0;
};

#endif  // SCENARIOS_RUN_COMPRESSED_WRITER_H_
