/*
 * Passes a stream through zstd, gzip or nothing, and sends what comes out to put(), the one place
 * where bytes reach the descriptor and enter the size and CRC-32. Compressed output goes through
 * one 128 KiB buffer that is emptied after each compressor call. The compressors hold data back
 * between calls, so finish() has to follow the last write(), or the file lacks its end. A
 * compressor that could not be set up is reported by write() or finish(), since the constructor
 * returns no error.
 */
#include "run/compressed_writer.h"

#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/write_all.h"

// Lives on the heap at a fixed address, which zlib needs: its internal state points back to the
// z_stream. `gzip_open` records whether deflateEnd is due.
struct CompressedWriter::State {
  ZSTD_CCtx* zstd = nullptr;
  z_stream gzip{};
  bool gzip_open = false;
  std::vector<char> out = std::vector<char>(1 << 17);
  ~State() {
    if (zstd != nullptr) ZSTD_freeCCtx(zstd);
    if (gzip_open) deflateEnd(&gzip);
  }
};

CompressedWriter::CompressedWriter(Compression compression, int fd,
                                   std::string name)
    : compression_(compression),
      fd_(fd),
      name_(std::move(name)),
      state_(new State) {
  if (compression_ == Compression::kZstd) {
    state_->zstd = ZSTD_createCCtx();
    if (state_->zstd != nullptr) {
      ZSTD_CCtx_setParameter(state_->zstd, ZSTD_c_compressionLevel, 3);
      ZSTD_CCtx_setParameter(state_->zstd, ZSTD_c_checksumFlag, 1);
    }
  } else if (compression_ == Compression::kGzip) {
    // Window bits 15 + 16: a gzip header with no name, time 0.
    state_->gzip_open = deflateInit2(&state_->gzip, 6, Z_DEFLATED, 15 + 16, 8,
                                     Z_DEFAULT_STRATEGY) == Z_OK;
  }
  crc_ = static_cast<uint32_t>(::crc32(0, nullptr, 0));
}

// Defined here, where State is complete, because the unique_ptr has to delete one.
CompressedWriter::~CompressedWriter() = default;

bool CompressedWriter::put(const char* data, size_t size, std::string* err) {
  // Common with a compressor, which often takes input and gives nothing out yet.
  if (size == 0) return true;
  if (!write_all(fd_, data, size, err, name_.c_str())) return false;
  // Counted only after the write succeeded, and before the loop below uses `size` up.
  bytes_ += size;
  // zlib's crc32 takes at most 4 GiB at a time.
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    // The `::` is needed because the member crc32() hides zlib's function.
    crc_ = static_cast<uint32_t>(
        ::crc32(crc_, reinterpret_cast<const Bytef*>(data), piece));
    data += piece;
    size -= piece;
  }
  return true;
}

bool CompressedWriter::write(const char* data, size_t size, std::string* err) {
  State& s = *state_;
  switch (compression_) {
    case Compression::kNone:
      return put(data, size, err);
    case Compression::kZstd: {
      if (s.zstd == nullptr) {
        *err = "cannot start zstd: out of memory";
        return false;
      }
      ZSTD_inBuffer in{data, size, 0};
      // One call may stop early when the buffer is full, so this repeats until all input is taken.
      // What zstd keeps inside comes out in later calls.
      while (in.pos < in.size) {
        ZSTD_outBuffer out{s.out.data(), s.out.size(), 0};
        const size_t rc =
            ZSTD_compressStream2(s.zstd, &out, &in, ZSTD_e_continue);
        if (ZSTD_isError(rc)) {
          *err = std::string("zstd: ") + ZSTD_getErrorName(rc);
          return false;
        }
        if (!put(s.out.data(), out.pos, err)) return false;
      }
      return true;
    }
    case Compression::kGzip: {
      if (!s.gzip_open) {
        *err = "cannot start gzip: out of memory";
        return false;
      }
      while (size > 0) {
        // zlib counts input in a uInt, so a larger size is fed in pieces of at most 1 GiB.
        const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        s.gzip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        s.gzip.avail_in = piece;
        // A full buffer may mean more output is waiting; one with room left means the piece is
        // used up. If the output ended exactly at the buffer's end, the extra call returns
        // Z_BUF_ERROR and writes nothing, which is why only Z_STREAM_ERROR counts as failure.
        do {
          s.gzip.next_out = reinterpret_cast<Bytef*>(s.out.data());
          s.gzip.avail_out = static_cast<uInt>(s.out.size());
          if (deflate(&s.gzip, Z_NO_FLUSH) == Z_STREAM_ERROR) {
            *err = "gzip: the stream failed";
            return false;
          }
          if (!put(s.out.data(), s.out.size() - s.gzip.avail_out, err)) {
            return false;
          }
        } while (s.gzip.avail_out == 0);
        data += piece;
        size -= piece;
      }
      return true;
    }
  }
  return false;
}

// Uncompressed streams have nothing held back, so for them this does nothing.
bool CompressedWriter::finish(std::string* err) {
  State& s = *state_;
  if (compression_ == Compression::kZstd) {
    if (s.zstd == nullptr) {
      *err = "cannot start zstd: out of memory";
      return false;
    }
    ZSTD_inBuffer in{nullptr, 0, 0};
    size_t left = 0;
    do {
      ZSTD_outBuffer out{s.out.data(), s.out.size(), 0};
      // With ZSTD_e_end the result is the number of bytes still to flush; 0 means the frame is
      // complete.
      left = ZSTD_compressStream2(s.zstd, &out, &in, ZSTD_e_end);
      if (ZSTD_isError(left)) {
        *err = std::string("zstd: ") + ZSTD_getErrorName(left);
        return false;
      }
      if (!put(s.out.data(), out.pos, err)) return false;
    } while (left != 0);
  } else if (compression_ == Compression::kGzip) {
    if (!s.gzip_open) {
      *err = "cannot start gzip: out of memory";
      return false;
    }
    s.gzip.next_in = nullptr;
    s.gzip.avail_in = 0;
    int rc = Z_OK;
    do {
      s.gzip.next_out = reinterpret_cast<Bytef*>(s.out.data());
      s.gzip.avail_out = static_cast<uInt>(s.out.size());
      // Must be called with Z_FINISH until Z_STREAM_END, since the remaining output and the
      // trailer may need more than one buffer.
      rc = deflate(&s.gzip, Z_FINISH);
      if (rc == Z_STREAM_ERROR) {
        *err = "gzip: the stream failed";
        return false;
      }
      if (!put(s.out.data(), s.out.size() - s.gzip.avail_out, err)) {
        return false;
      }
    } while (rc != Z_STREAM_END);
  }
  return true;
}
