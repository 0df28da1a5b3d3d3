/*
 * Writes the example grid to a new file. O_EXCL makes the open fail on an existing path, so the
 * removal after a failed write only concerns a file made here.
 */
#include "run/grid_init.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/text_escape.h"
#include "common/write_all.h"
#include "run/grid_file.h"

bool init_grid_file(const std::string& path, bool* exists, std::string* err) {
  const std::string text = example_grid_text();
  *exists = false;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *exists = errno == EEXIST;
    *err = "cannot create " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  const std::string name = quote_text(path);
  bool ok = write_all(fd, text.data(), text.size(), err, name.c_str());
  // close can report a write error late. It runs in either case, but an earlier message from
  // write_all is kept.
  if (::close(fd) != 0 && ok) {
    *err = "cannot write " + name + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}
