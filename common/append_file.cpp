#include "common/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_text.h"
#include "common/text_escape.h"
#include "common/write_all.h"

AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::open(const std::string& path, size_t most, std::string* text,
                      std::string* err) {
  name_ = quote_text(path);
  fd_ = open_regular_file(path, O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW, 0666,
                          err);
  // Read through the descriptor it adds to, not the path again, which may
  // have been swapped for something else since.
  return fd_ >= 0 && read_open_file(fd_, path, most, text, err);
}

bool AppendFile::cut(size_t bytes, std::string* err) {
  if (::ftruncate(fd_, static_cast<off_t>(bytes)) == 0) return true;
  *err = "cannot mend " + name_ + ": " + std::strerror(errno);
  return false;
}

bool AppendFile::append(std::string_view piece, std::string* err) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Taken under the lock, so no other append() on this object can move the end before a rollback
  // needs it. A failed seek gives -1, which skips the rollback.
  const off_t before = ::lseek(fd_, 0, SEEK_END);
  if (write_all(fd_, piece.data(), piece.size(), err, name_.c_str())) {
    return true;
  }
  // What was written of it goes, so that what follows comes after whole
  // pieces rather than running on from half of this one.
  if (before >= 0 && ::ftruncate(fd_, before) != 0) {
    *err +=
        " (and cannot cut it back: " + std::string(std::strerror(errno)) + ")";
  }
  return false;
}
