#include "run/folder_lock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/text_escape.h"

namespace {

// The bytes of the lock file. The gate is byte 0. A run of M slices holds
// byte M shared (one count at a time: a run refuses a folder where another
// count's byte is held) and byte kSliceBytes + K alone (one run of a
// slice). A merge holds every byte from 1 on alone.
constexpr int64_t kGate = 0;
constexpr int64_t kSliceBytes = int64_t{1} << 21;  // past the most slices

// The lock of another open file description that a write lock of `length`
// bytes from `start` of `fd` meets: its type (F_UNLCK for none) and first
// byte. Asking takes nothing; a read-only `fd` may ask.
struct flock lock_met(int fd, int64_t start, int64_t length) {
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  request.l_start = start;
  request.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &request) != 0) request.l_type = F_UNLCK;
  return request;
}

// The gate's wait: tries every 10 ms, for 10 seconds at most.
constexpr int kGateTries = 1000;

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // lets every lock of this description go
}

bool FolderLock::lock(int type, int64_t start, int64_t length) {
  struct flock request {};
  request.l_type = static_cast<short>(type);
  request.l_whence = SEEK_SET;
  request.l_start = start;
  request.l_len = length;
  while (fcntl(fd_, F_OFD_SETLK, &request) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool FolderLock::held_by_another(int64_t start, int64_t length) {
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  request.l_start = start;
  request.l_len = length;
  if (fcntl(fd_, F_OFD_GETLK, &request) != 0) return true;
  return request.l_type != F_UNLCK;
}

FolderLockProbe::~FolderLockProbe() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderLockProbe::open(const std::string& dir, std::string* err) {
  const std::string path = dir + "/" + kLockFile;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    if (errno == ENOENT) return true;
    *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  // Runs of M slices hold byte M shared; a merge holds every byte alone.
  const struct flock met = lock_met(fd_, 1, kSliceBytes - 1);
  if (met.l_type == F_RDLCK) count_ = static_cast<uint32_t>(met.l_start);
  return true;
}

bool FolderLockProbe::slice_held(uint32_t index) const {
  return count_ != 0 && index >= 1 && index <= count_ &&
         lock_met(fd_, kSliceBytes + index, 1).l_type != F_UNLCK;
}

std::string FolderLock::busy_message() const {
  return quote_text(dir_) +
         " is busy: another run or merge works in it; wait for it to end";
}

bool FolderLock::open(const std::string& dir, std::string* err, bool* busy) {
  dir_ = dir;
  *busy = false;
  const std::string path = dir + "/" + kLockFile;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  for (int tries = 0; !lock(F_WRLCK, kGate, 1); ++tries) {
    if ((errno != EAGAIN && errno != EACCES) || tries == kGateTries) {
      *busy = errno == EAGAIN || errno == EACCES;
      *err = *busy ? busy_message()
                   : "cannot lock " + quote_text(path) + ": " +
                         std::strerror(errno);
      return false;
    }
    const struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return true;
}

bool FolderLock::take_slice(uint32_t index, uint32_t count, std::string* err) {
  const int64_t m = count;
  if (held_by_another(1, m - 1) ||
      held_by_another(m + 1, kSliceBytes - m - 1) || !lock(F_RDLCK, m, 1)) {
    *err = busy_message();
    return false;
  }
  if (!lock(F_WRLCK, kSliceBytes + index, 1)) {
    lock(F_UNLCK, m, 1);
    *err = busy_message();
    return false;
  }
  whole_ = count == 1;
  return true;
}

bool FolderLock::take_whole(std::string* err) {
  if (!lock(F_WRLCK, 1, 0)) {
    *err = busy_message();
    return false;
  }
  whole_ = true;
  return true;
}

void FolderLock::release_gate() { lock(F_UNLCK, kGate, 1); }
