/*
 * Reads a file whole through a descriptor, within a byte limit, and writes one by passing its text
 * through an AtomicWriter.
 */
#include "common/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/atomic_writer.h"
#include "common/text_escape.h"

bool read_file_text(const std::string& path, size_t most, std::string* text,
                    std::string* err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  text->clear();
  // Sized once for a regular file, so that its text holds no spare half.
  struct stat info {};
  // The size serves only to reserve room: a file may grow while it is read, so the loop below goes
  // on to the end and counts for itself.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<uint64_t>(info.st_size) <= most) {
    text->reserve(static_cast<size_t>(info.st_size));
  }
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // The message is built before the close, which could change errno.
    if (got < 0) {
      *err = "cannot read " + quote_text(path) + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    // Checked before the append, so *text never passes `most`; a file of exactly `most` bytes is
    // accepted.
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

bool write_file_atomically(const std::string& path, const std::string& text,
                           unsigned mode, std::string* err) {
  AtomicWriter writer;
  // The first failure ends the chain, so nothing is committed unless all the text was added.
  return writer.open(path, mode, err) && writer.add(text, err) &&
         writer.commit(err);
}
