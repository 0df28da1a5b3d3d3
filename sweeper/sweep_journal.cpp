/*
 * Keeps a CSV journal of finished rows that survives an interrupted run. Opening it drops a
 * half-written last line and supplies the header if no whole line is left; after that, rows are
 * appended.
 */
#include "sweeper/sweep_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_text.h"
#include "common/text_escape.h"
#include "common/write_all.h"
#include "sweeper/sweep_folder.h"
#include "sweeper/sweep_manifest.h"

std::string journal_path(const std::string& dir, uint32_t index,
                         uint32_t count) {
  return dir + "/" + kJournalFolder + "/" + std::to_string(index) + "-of-" +
         std::to_string(count) + ".csv";
}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

bool Journal::open(const std::string& path, std::string* err) {
  path_ = path;
  fd_ = ::open(path.c_str(),
               O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  if (!read_file_text(path, kMostFolderFileBytes, &text, err)) return false;
  // Counts the bytes up to the last newline: "ab\ncd" keeps 3 of 5. O_APPEND puts the next row at
  // the new end.
  const size_t whole =
      text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
  if (whole < text.size() && ::ftruncate(fd_, whole) != 0) {
    *err = "cannot mend " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  if (whole == 0) return append(manifest_header(), err);
  return true;
}

bool Journal::append(const std::string& row, std::string* err) {
  // Keeps rows from several threads apart. Each row must bring its own newline, or the next open
  // would cut it off.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string name = quote_text(path_);
  return append_whole(fd_, row.data(), row.size(), err, name.c_str());
}
