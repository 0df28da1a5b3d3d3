#include "write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool write_all(int fd, const char* data, size_t size, std::string* err) {
  // A pipe takes a large text in fewer, larger steps with a larger buffer;
  // where fd is no pipe, or the system refuses, nothing changes.
  if (size > (size_t{1} << 20)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      *err =
          std::string("cannot write standard output: ") + std::strerror(errno);
      return false;
    }
    if (written == 0) {
      *err = "cannot write standard output: nothing was written";
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}
