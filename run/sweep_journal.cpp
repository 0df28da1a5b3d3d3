/*
 * Opening a journal trims it back to its last line end and puts a header in an empty one, so
 * appended rows start on a fresh line.
 */
#include "run/sweep_journal.h"

#include "run/sweep_folder.h"
#include "run/sweep_manifest.h"

std::string journal_path(const std::string& dir, uint32_t index,
                         uint32_t count) {
  return slice_file(dir, index, count, ".csv");
}

bool Journal::open(const std::string& path, std::string* err) {
  std::string text;
  if (!file_.open(path, kMostFolderFileBytes, &text, err)) return false;
  // Counts the bytes to keep: "ab\ncd" gives 3, text without a line end 0.
  const size_t whole =
      text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
  if (whole < text.size() && !file_.cut(whole, err)) return false;
  // A torn header, cut to nothing above, is rewritten here too.
  if (whole == 0) return append(manifest_header(), err);
  return true;
}

bool Journal::append(const std::string& row, std::string* err) {
  return file_.append(row, err);
}
