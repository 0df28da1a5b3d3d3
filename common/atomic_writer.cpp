/*
 * Gathers pieces in a block of 1 MiB and writes them to a temporary file that commit() renames
 * over the path. An fd_ of zero or more means a temporary exists and is owned here; discard()
 * closes and removes it, and serves the destructor, a repeated open() and failed writes alike.
 */
#include "common/atomic_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "common/text_escape.h"
#include "common/write_all.h"

namespace {

// The bytes held before they are written out.
constexpr size_t kBlockBytes = size_t{1} << 20;

// Sixteen hexadecimal digits that another process cannot foretell: from the
// kernel's random source, or where it fails, from the time, the process and
// a count mixed.
std::string unpredictable_digits() {
  uint64_t bits = 0;
  // GRND_NONBLOCK makes the call fail rather than wait when the kernel's source is not ready; a
  // short result takes the fallback too.
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
    // Shared by all threads, so two calls at the same clock reading still mix different values.
    static std::atomic<uint64_t> count{0};
    bits = static_cast<uint64_t>(
               std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(getpid()) << 32) ^ ++count;
    // SplitMix64's finaliser spreads every input bit over the output.
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string digits(16, '0');
  for (char& c : digits) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return digits;
}

}  // namespace

AtomicWriter::~AtomicWriter() { discard(); }

bool AtomicWriter::open(const std::string& path, unsigned mode,
                        std::string* err) {
  discard();
  path_ = path;
  name_ = quote_text(path);
  held_.clear();
  // Without a slash, npos + 1 wraps to 0 and the folder part is empty. "out/a.csv" gives the stem
  // "out/.a.csv.part-"; the same folder keeps the later rename within one file system.
  const size_t slash = path.rfind('/');
  const std::string stem =
      path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".part-";
  for (int attempt = 0;; ++attempt) {
    temporary_ = stem + unpredictable_digits();
    fd_ = ::open(temporary_.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) return true;
    // Only a name already taken is worth another try, up to nine names in all.
    if (errno != EEXIST || attempt == 8) {
      *err = "cannot create " + quote_text(temporary_) + ": " +
             std::strerror(errno);
      return false;
    }
  }
}

bool AtomicWriter::add(std::string_view piece, std::string* err) {
  if (held_.size() + piece.size() <= kBlockBytes) {
    if (held_.capacity() < kBlockBytes) held_.reserve(kBlockBytes);
    held_.append(piece.data(), piece.size());
    return true;
  }
  // The held bytes go first to keep the pieces in order. On failure flush() has already discarded
  // the temporary.
  if (!flush(err)) return false;
  if (piece.size() <= kBlockBytes) {
    held_.append(piece.data(), piece.size());
    return true;
  }
  // A piece larger than the block is written directly instead of being copied into held_.
  if (write_all(fd_, piece.data(), piece.size(), err, name_.c_str())) {
    return true;
  }
  discard();
  return false;
}

bool AtomicWriter::flush(std::string* err) {
  const bool ok =
      write_all(fd_, held_.data(), held_.size(), err, name_.c_str());
  held_.clear();
  if (!ok) discard();
  return ok;
}

bool AtomicWriter::commit(std::string* err) {
  if (!flush(err)) return false;
  std::string().swap(held_);
  const int fd = fd_;
  // Given up before closing, so a later discard() neither closes the descriptor again nor touches
  // the renamed file.
  fd_ = -1;
  bool ok = true;
  // Closing can report a write error that was delayed, so the rename waits for it to succeed.
  if (::close(fd) != 0) {
    *err = "cannot write " + name_ + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    *err =
        "cannot rename " + quote_text(temporary_) + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary_.c_str());
  temporary_.clear();
  return ok;
}

void AtomicWriter::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  std::string().swap(held_);
}
