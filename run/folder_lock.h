// The lock of a sweep's folder while a run, a merge or the slurm action
// works in it: fcntl locks of open file descriptions on bytes of the
// folder's .sweep.lock, which NFS carries between the machines that share
// the folder, so that the slices of one count run at once, anywhere, and
// a second run of a slice, a run of another count or a merge beside a run
// is refused.
#ifndef SCENARIOS_RUN_FOLDER_LOCK_H_
#define SCENARIOS_RUN_FOLDER_LOCK_H_

#include <cstdint>
#include <string>

// The lock file's name in the folder.
constexpr const char kLockFile[] = ".sweep.lock";

class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Releases all it holds.
  ~FolderLock();

  // Opens `dir`'s lock file (made when absent, never through a link) and
  // takes its gate, which every holder takes before it takes anything else
  // and while it writes the folder's record or cleans up; waits up to 10
  // seconds for another to let it go. Returns false and fills *err when
  // the file cannot be opened (*busy false) or the gate stays taken (true).
  bool open(const std::string& dir, std::string* err, bool* busy);
  // Takes slice `index` of `count` for a run: refused while the same slice,
  // a slice of another count or a merge holds the folder. Returns false and
  // fills *err then. REQUIRES: open() succeeded, the gate is held.
  bool take_slice(uint32_t index, uint32_t count, std::string* err);
  // Takes the whole folder, for a merge: refused while anything else holds
  // it. Returns false and fills *err then. REQUIRES: as take_slice.
  bool take_whole(std::string* err);
  // Lets the gate go; what was taken is held until the object goes.
  void release_gate();
  // Whether the whole folder is held: a merge, or a run of slice 1 of 1.
  bool whole() const { return whole_; }

 private:
  // Locks `length` bytes from `start` (0: to the end) as `type` (F_RDLCK,
  // F_WRLCK, F_UNLCK), without waiting; false when another holds them.
  bool lock(int type, int64_t start, int64_t length);
  // Whether another holds a lock that a write lock of those bytes meets.
  bool held_by_another(int64_t start, int64_t length);
  std::string busy_message() const;

  std::string dir_;
  int fd_ = -1;
  bool whole_ = false;
};

// A look at a folder's lock that takes nothing and writes nothing, for
// status: which slices runs hold now.
class FolderLockProbe {
 public:
  FolderLockProbe() = default;
  FolderLockProbe(const FolderLockProbe&) = delete;
  FolderLockProbe& operator=(const FolderLockProbe&) = delete;
  ~FolderLockProbe();

  // Opens `dir`'s lock file to read, never through a link, and asks which
  // count of slices runs hold. A folder without one is held by none.
  // Returns false and fills *err when it cannot be opened otherwise.
  bool open(const std::string& dir, std::string* err);
  // The count of the slices that runs hold, 0 when no run holds the
  // folder (none does, or a merge).
  uint32_t slice_count() const { return count_; }
  // Whether a run holds slice `index` (from 1) of slice_count().
  bool slice_held(uint32_t index) const;

 private:
  int fd_ = -1;
  uint32_t count_ = 0;
};

#endif  // SCENARIOS_RUN_FOLDER_LOCK_H_
