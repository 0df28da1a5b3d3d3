#include "common/write_all.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool write_all(int fd, const char* data, size_t size, std::string* err,
               const char* what) {
  // A pipe takes a large text in fewer, larger steps with a larger buffer;
  // where fd is no pipe, or the system refuses, nothing changes.
  if (size > (size_t{1} << 20)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking descriptor that is full for now: wait until it
        // takes more. A reader that is gone shows as an error on write.
        struct pollfd wait = {fd, POLLOUT, 0};
        if (poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
      }
      *err = std::string("cannot write ") + what + ": " + std::strerror(errno);
      return false;
    }
    if (written == 0) {
      *err = std::string("cannot write ") + what + ": nothing was written";
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}
