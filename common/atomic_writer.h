// A file written in pieces, whole or not at all: its bytes go to a new
// temporary file beside it, renamed over it once all are written.
#ifndef SCENARIOS_COMMON_ATOMIC_WRITER_H_
#define SCENARIOS_COMMON_ATOMIC_WRITER_H_

#include <string>
#include <string_view>

// Writes the file at a path as write_file_atomically does (common/
// file_text.h), its text given piece by piece and held a block at a time.
// A writer dropped before commit() succeeds removes its temporary file.
class AtomicWriter {
 public:
  AtomicWriter() = default;
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;
  ~AtomicWriter();

  // Creates the temporary ".NAME.part-" and 16 random hexadecimal digits
  // beside `path` with permissions `mode` (less the umask), never opening
  // what is there already. Returns false and fills *err when it cannot.
  bool open(const std::string& path, unsigned mode, std::string* err);
  // Adds `piece` to the text. Returns false and fills *err ("cannot write
  // 'PATH': ...") when it cannot be written; the temporary file then goes.
  // REQUIRES: open() succeeded and nothing failed since.
  bool add(std::string_view piece, std::string* err);
  // Writes what is held, closes the temporary and renames it over the
  // path, a link there replaced, never written through. Returns false and
  // fills *err, leaving no temporary file, when it cannot.
  // REQUIRES: open() succeeded and nothing failed since.
  bool commit(std::string* err);

 private:
  // Writes the held bytes out; on failure drops the temporary.
  bool flush(std::string* err);
  // Closes and removes the temporary file, when there is one.
  void discard();

  std::string path_, temporary_, name_, held_;
  int fd_ = -1;
};

#endif  // SCENARIOS_COMMON_ATOMIC_WRITER_H_
