#include "common/file_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

bool write_file_atomically(const std::string& path, const std::string& text,
                           unsigned mode, std::string* err) {
  const size_t slash = path.rfind('/');
  const std::string temporary = path.substr(0, slash + 1) + "." +
                                path.substr(slash + 1) + ".part-" +
                                std::to_string(getpid());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    *err =
        "cannot create " + quote_text(temporary) + ": " + std::strerror(errno);
    return false;
  }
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
