#include "common/file_text.h"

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

bool read_file_text(const std::string& path, size_t most, std::string* text,
                    std::string* err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  text->clear();
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *err = "cannot read " + quote_text(path) + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    if (text->size() + static_cast<size_t>(got) > most) {
      *err = "cannot read " + quote_text(path) + ": larger than " +
             std::to_string(most >> 20) + " MiB";
      ::close(fd);
      return false;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

namespace {

// Sixteen hexadecimal digits that another process cannot foretell: from the
// kernel's random source, or where it fails, from the time, the process and
// a count mixed.
std::string unpredictable_digits() {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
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

// Creates a new file ".NAME.part-DIGITS" beside `path`, never opening what
// is there already (a file, or a link to one). Returns its descriptor and
// fills *temporary, or returns -1 and fills *err.
int create_temporary(const std::string& path, unsigned mode,
                     std::string* temporary, std::string* err) {
  const size_t slash = path.rfind('/');
  const std::string stem =
      path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".part-";
  for (int attempt = 0;; ++attempt) {
    *temporary = stem + unpredictable_digits();
    const int fd =
        ::open(temporary->c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt == 8) {
      *err = "cannot create " + quote_text(*temporary) + ": " +
             std::strerror(errno);
      return -1;
    }
  }
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::string& text,
                           unsigned mode, std::string* err) {
  std::string temporary;
  const int fd = create_temporary(path, mode, &temporary, err);
  if (fd < 0) return false;
  const std::string name = quote_text(path);
  bool ok = write_all(fd, text.data(), text.size(), err, name.c_str());
  if (::close(fd) != 0 && ok) {
    *err = "cannot write " + name + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    *err =
        "cannot rename " + quote_text(temporary) + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}
