// A file that any thread adds to at its end, each piece whole or not at
// all, whose torn tail its owner cuts off when it opens it again.
#ifndef SCENARIOS_COMMON_APPEND_FILE_H_
#define SCENARIOS_COMMON_APPEND_FILE_H_

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  // Opens the file at `path` for adding, making it when absent (never
  // through a link), and fills *text with what it holds, at most `most`
  // bytes. Returns false and fills *err ("cannot open 'PATH': ...") when
  // it cannot be opened or read, or is not a regular file (never waiting on
  // a FIFO there).
  bool open(const std::string& path, size_t most, std::string* text,
            std::string* err);
  // Cuts the file to its first `bytes`. Returns false and fills *err
  // ("cannot mend 'PATH': ...") when it cannot. REQUIRES: open() succeeded.
  bool cut(size_t bytes, std::string* err);
  // Adds `piece` at the end in one write; what was written of a piece that
  // could not be written whole is cut off again. Returns false and fills
  // *err ("cannot write 'PATH': ...") when it cannot be written.
  // REQUIRES: open() succeeded.
  bool append(std::string_view piece, std::string* err);

 private:
  std::mutex mutex_;
  std::string name_;  // the path, quoted for messages
  int fd_ = -1;
};

#endif  // SCENARIOS_COMMON_APPEND_FILE_H_
