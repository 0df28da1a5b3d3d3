#include "view/input_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef SCENARIOS_WITH_ZLIB
#include <zlib.h>
#endif
#ifdef SCENARIOS_WITH_ZSTD
#include <zstd.h>
#include <zstd_errors.h>
#endif

namespace {

constexpr size_t kBlock = size_t{1} << 17;

// The stream's bytes, the ones already read to recognise it first, each
// added to the digest when there is one.
class FileBytes {
 public:
  FileBytes(std::FILE* in, StreamDigest* digest) : in_(in), digest_(digest) {
    prefix_size_ = std::fread(prefix_, 1, sizeof prefix_, in_);
    if (digest_ != nullptr) {
      add_to_digest(reinterpret_cast<const char*>(prefix_), prefix_size_,
                    digest_);
    }
  }
  bool starts_with(const unsigned char* magic, size_t size) const {
    return prefix_size_ >= size && std::memcmp(prefix_, magic, size) == 0;
  }
  // Whether the stream begins as a zstd frame does, or as a skippable frame
  // (magic 0x184D2A50 to 0x184D2A5F, little-endian), as pzstd's files do.
  bool starts_as_zstd() const {
    static const unsigned char kFrame[] = {0x28, 0xB5, 0x2F, 0xFD};
    static const unsigned char kSkippable[] = {0x2A, 0x4D, 0x18};
    return starts_with(kFrame, sizeof kFrame) ||
           (prefix_size_ == 4 && (prefix_[0] & 0xF0) == 0x50 &&
            std::memcmp(prefix_ + 1, kSkippable, sizeof kSkippable) == 0);
  }
  // Reads up to size bytes; 0 at the end, or at an error (*err filled).
  size_t read(char* data, size_t size, std::string* err) {
    if (prefix_used_ < prefix_size_) {
      const size_t n = std::min(size, prefix_size_ - prefix_used_);
      std::memcpy(data, prefix_ + prefix_used_, n);
      prefix_used_ += n;
      return n;
    }
    const size_t n = std::fread(data, 1, size, in_);
    if (n == 0 && std::ferror(in_)) {
      *err = std::string("cannot read the input: ") +
             std::strerror(errno != 0 ? errno : EIO);
    }
    if (digest_ != nullptr && digest_->wanted) add_to_digest(data, n, digest_);
    return n;
  }

 private:
  std::FILE* in_;
  StreamDigest* digest_;
  unsigned char prefix_[4];
  size_t prefix_size_ = 0;
  size_t prefix_used_ = 0;
};

class PlainSource : public ByteSource {
 public:
  explicit PlainSource(FileBytes bytes) : bytes_(bytes) {}
  size_t read(char* data, size_t size) override {
    return bytes_.read(data, size, &error_);
  }

 private:
  FileBytes bytes_;
};

// A source that refuses a kind of input this build cannot read.
class RefusedSource : public ByteSource {
 public:
  explicit RefusedSource(const char* why) { error_ = why; }
  size_t read(char*, size_t) override { return 0; }
};

#ifdef SCENARIOS_WITH_ZLIB
// gzip members one after another, as gzip itself reads them.
class GzipSource : public ByteSource {
 public:
  explicit GzipSource(FileBytes bytes) : bytes_(bytes), input_(kBlock) {
    std::memset(&stream_, 0, sizeof stream_);
    if (inflateInit2(&stream_, 15 + 16) != Z_OK) throw std::bad_alloc();
  }
  ~GzipSource() override { inflateEnd(&stream_); }

  size_t read(char* data, size_t size) override {
    stream_.next_out = reinterpret_cast<Bytef*>(data);
    stream_.avail_out = static_cast<uInt>(size);
    while (stream_.avail_out == size && error_.empty() && !done_) {
      if (stream_.avail_in == 0 && !fill()) {
        if (error_.empty() && in_member_)
          error_ = "the gzip stream is cut short";
        done_ = true;
        break;
      }
      in_member_ = true;
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        in_member_ = false;
        inflateReset(&stream_);
      } else if (status == Z_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        error_ = std::string("not a valid gzip stream: ") +
                 (stream_.msg != nullptr ? stream_.msg : "corrupt data");
      }
    }
    return error_.empty() ? size - stream_.avail_out : 0;
  }

 private:
  bool fill() {
    const size_t n = bytes_.read(input_.data(), input_.size(), &error_);
    stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(n);
    return n > 0;
  }

  FileBytes bytes_;
  std::vector<char> input_;
  z_stream stream_;
  bool in_member_ = false;
  bool done_ = false;
};
#endif

#ifdef SCENARIOS_WITH_ZSTD
// The decompression stream that the last zstd source a thread destroyed
// left, with its window's memory, for the next one the thread makes: a
// small document would otherwise cost more in allocating and faulting in a
// window than in being decompressed.
struct SpareStream {
  ZSTD_DStream* stream = nullptr;
  ~SpareStream() { ZSTD_freeDStream(stream); }
};
thread_local SpareStream spare_stream;

// zstd frames one after another.
class ZstdSource : public ByteSource {
 public:
  explicit ZstdSource(FileBytes bytes)
      : bytes_(bytes), input_(ZSTD_DStreamInSize()), stream_(take_stream()) {
    in_ = {input_.data(), 0, 0};
  }
  ~ZstdSource() override {
    if (spare_stream.stream == nullptr) {
      spare_stream.stream = stream_;
    } else {
      ZSTD_freeDStream(stream_);
    }
  }

  size_t read(char* data, size_t size) override {
    ZSTD_outBuffer out = {data, size, 0};
    while (out.pos == 0 && error_.empty() && !done_) {
      if (in_.pos == in_.size) {
        const size_t n = bytes_.read(input_.data(), input_.size(), &error_);
        if (n == 0) {
          if (error_.empty() && left_ != 0)
            error_ = "the zstd stream is cut short";
          done_ = true;
          break;
        }
        in_ = {input_.data(), n, 0};
      }
      left_ = ZSTD_decompressStream(stream_, &out, &in_);
      if (ZSTD_isError(left_)) {
        if (ZSTD_getErrorCode(left_) == ZSTD_error_memory_allocation) {
          throw std::bad_alloc();
        }
        error_ =
            std::string("not a valid zstd stream: ") + ZSTD_getErrorName(left_);
      }
    }
    return error_.empty() ? out.pos : 0;
  }

 private:
  // The thread's spare stream, reset, or a new one.
  static ZSTD_DStream* take_stream() {
    ZSTD_DStream* stream = spare_stream.stream;
    spare_stream.stream = nullptr;
    if (stream != nullptr &&
        ZSTD_isError(ZSTD_DCtx_reset(stream, ZSTD_reset_session_only))) {
      ZSTD_freeDStream(stream);
      stream = nullptr;
    }
    if (stream == nullptr) stream = ZSTD_createDStream();
    if (stream == nullptr) throw std::bad_alloc();
    return stream;
  }

  FileBytes bytes_;
  std::vector<char> input_;
  ZSTD_DStream* stream_;
  ZSTD_inBuffer in_;
  size_t left_ = 0;  // 0 when a frame has just ended
  bool done_ = false;
};
#endif

// Runs another source in a thread of its own, a few blocks ahead of the
// reader, so that decompressing and parsing overlap; in the reader's thread
// when no thread can start (under an address-space limit, say).
class PrefetchSource : public ByteSource {
 public:
  explicit PrefetchSource(std::unique_ptr<ByteSource> inner)
      : inner_(std::move(inner)) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
  }
  ~PrefetchSource() override {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  size_t read(char* data, size_t size) override {
    if (!thread_.joinable()) {
      const size_t n = inner_->read(data, size);
      if (n == 0) error_ = inner_->error();
      return n;
    }
    while (used_ == current_.size) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!current_.data.empty()) spare_.push_back(std::move(current_.data));
      current_ = Block();
      used_ = 0;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !full_.empty() || ended_; });
      if (full_.empty()) {
        if (failure_) std::rethrow_exception(failure_);
        error_ = inner_->error();
        return 0;
      }
      current_ = std::move(full_.front());
      full_.pop_front();
    }
    const size_t n = std::min(size, current_.size - used_);
    std::memcpy(data, current_.data.data() + used_, n);
    used_ += n;
    return n;
  }

 private:
  struct Block {
    std::vector<char> data;
    size_t size = 0;
  };
  static constexpr size_t kBlocks = 4;
  static constexpr size_t kBlockSize = size_t{1} << 20;

  void run() {
    try {
      for (size_t made = 0;;) {
        std::vector<char> data;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          changed_.wait(
              lock, [&] { return stop_ || !spare_.empty() || made < kBlocks; });
          if (stop_) return;
          if (!spare_.empty()) {
            data = std::move(spare_.back());
            spare_.pop_back();
          }
        }
        if (data.empty()) {
          data.resize(kBlockSize);
          ++made;
        }
        const size_t size = inner_->read(data.data(), data.size());
        std::lock_guard<std::mutex> lock(mutex_);
        if (size == 0) {
          ended_ = true;
          changed_.notify_all();
          return;
        }
        full_.push_back(Block{std::move(data), size});
        changed_.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      ended_ = true;
      changed_.notify_all();
    }
  }

  std::unique_ptr<ByteSource> inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> full_;
  std::vector<std::vector<char>> spare_;
  bool ended_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  Block current_;  // the reader's, outside the lock
  size_t used_ = 0;
  std::thread thread_;  // started once the rest is made
};

}  // namespace

std::unique_ptr<ByteSource> make_prefetch_source(
    std::unique_ptr<ByteSource> inner) {
  return std::make_unique<PrefetchSource>(std::move(inner));
}

void add_to_digest(const char* data, size_t size, StreamDigest* digest) {
  digest->bytes += size;
#ifdef SCENARIOS_WITH_ZLIB
  for (size_t done = 0; done < size;) {  // crc32 takes an unsigned count
    const size_t piece = std::min<size_t>(size - done, size_t{1} << 30);
    digest->checksum = static_cast<uint32_t>(
        crc32(digest->checksum, reinterpret_cast<const Bytef*>(data + done),
              static_cast<uInt>(piece)));
    done += piece;
  }
#else
  // Without zlib, CRC-32 a bit at a time (the same checksum, slower).
  uint32_t crc = ~digest->checksum;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<unsigned char>(data[i]);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & -(crc & 1));
  }
  digest->checksum = ~crc;
#endif
}

bool digest_rest(std::FILE* in, StreamDigest* digest, std::string* err) {
  std::vector<char> block(kBlock);
  for (size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) {
    add_to_digest(block.data(), n, digest);
  }
  if (std::ferror(in)) {
    *err = std::string("cannot read the input: ") +
           std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

namespace {

// A compressed regular file of at most this many bytes left is decompressed
// in the reader's own thread: a thread of its own would cost more than it
// saves.
constexpr off_t kPrefetchFrom = off_t{1} << 18;

// The source, in a thread of its own unless `in` is a small regular file.
std::unique_ptr<ByteSource> ahead_of_reader(std::FILE* in,
                                            std::unique_ptr<ByteSource> inner) {
  struct stat status;
  const long at = std::ftell(in);
  if (fstat(fileno(in), &status) == 0 && S_ISREG(status.st_mode) && at >= 0 &&
      status.st_size - at <= kPrefetchFrom) {
    return inner;
  }
  return make_prefetch_source(std::move(inner));
}

}  // namespace

std::unique_ptr<ByteSource> open_byte_source(std::FILE* in,
                                             StreamDigest* digest) {
  static const unsigned char kGzip[] = {0x1F, 0x8B};
  FileBytes bytes(in, digest);
  if (bytes.starts_with(kGzip, sizeof kGzip)) {
#ifdef SCENARIOS_WITH_ZLIB
    return ahead_of_reader(in, std::make_unique<GzipSource>(bytes));
#else
    return std::make_unique<RefusedSource>(
        "gzip input, which this build cannot read (built without zlib)");
#endif
  }
  if (bytes.starts_as_zstd()) {
#ifdef SCENARIOS_WITH_ZSTD
    return ahead_of_reader(in, std::make_unique<ZstdSource>(bytes));
#else
    return std::make_unique<RefusedSource>(
        "zstd input, which this build cannot read (built without libzstd)");
#endif
  }
  return std::make_unique<PlainSource>(bytes);
}
