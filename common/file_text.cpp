/*
 * Opens, reads and replaces files, each failure ending in false or -1 with its message in *err.
 * read_file_text() has open_regular_file() check the path and read_open_file() read the descriptor
 * to its end, then closes it; a caller with a descriptor of its own uses read_open_file() directly
 * and keeps it open. Writing shares none of this: it runs an AtomicWriter through open, add and
 * commit, in that order.
 */
#include "common/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/atomic_writer.h"
#include "common/text_escape.h"

namespace {

// Both the end of the refusal and what is_not_regular_file_error() looks for, so nothing may
// follow it in a message.
constexpr std::string_view kNotRegular = ": not a regular file";

}  // namespace

// Only the ending is compared, as the quoted path before it varies; the size check comes first
// because the subtraction would wrap round for a shorter message.
bool is_not_regular_file_error(const std::string& err) {
  return err.size() >= kNotRegular.size() &&
         err.compare(err.size() - kNotRegular.size(), kNotRegular.size(),
                     kNotRegular) == 0;
}

int open_regular_file(const std::string& path, int flags, mode_t mode,
                      std::string* err) {
  // Without O_NONBLOCK, opening a FIFO waits for its other end; a device
  // or a socket would be read without end.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  struct stat info {};
  // The open's errno is kept before stat() can change it, and is reported when stat() fails too or
  // finds a regular file.
  if (fd < 0) {
    // A directory or a socket fails to open for adding or at all; it is
    // refused for what it is all the same.
    const int error = errno;
    *err = "cannot open " + quote_text(path) +
           (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)
                ? std::string(kNotRegular)
                : ": " + std::string(std::strerror(error)));
    return -1;
  }
  // fstat() asks about the descriptor already held, so the file checked is the file read even if
  // `path` is renamed meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *err = "cannot open " + quote_text(path) + std::string(kNotRegular);
    ::close(fd);
    return -1;
  }
  // A caller that passed O_NONBLOCK itself keeps it; for others that one bit is cleared and the
  // rest of the status flags, such as O_APPEND, stay.
  if ((flags & O_NONBLOCK) == 0) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
      *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

bool read_file_text(const std::string& path, size_t most, std::string* text,
                    std::string* err) {
  const int fd = open_regular_file(path, O_RDONLY, 0, err);
  if (fd < 0) return false;
  const bool ok = read_open_file(fd, path, most, text, err);
  ::close(fd);
  return ok;
}

bool read_open_file(int fd, const std::string& path, size_t most,
                    std::string* text, std::string* err) {
  text->clear();
  // Sized once for a regular file, so that its text holds no spare half.
  struct stat info {};
  // The size is only a hint for the reservation: the loop below reads to the end whatever the file
  // has grown or shrunk to.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<uint64_t>(info.st_size) <= most) {
    text->reserve(static_cast<size_t>(info.st_size));
  }
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *err = "cannot read " + quote_text(path) + ": " + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    // Tested before the append, so *text never exceeds `most`, and a file of exactly `most` bytes
    // passes. With a bound of 2 MiB and full reads of 64 KiB, 32 reads fit and a 33rd is refused.
    if (text->size() + static_cast<size_t>(got) > most) {
      *err = "cannot read " + quote_text(path) + ": larger than " +
             std::to_string(most >> 20) + " MiB";
      return false;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
  return true;
}

bool write_file_atomically(const std::string& path, const std::string& text,
                           unsigned mode, std::string* err) {
  AtomicWriter writer;
  // The first step to fail stops the chain, so *err holds that step's message.
  return writer.open(path, mode, err) && writer.add(text, err) &&
         writer.commit(err);
}
