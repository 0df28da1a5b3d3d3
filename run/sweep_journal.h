// A slice's journal, journal/K-of-M.csv: the manifest's rows of the tasks
// that ended, written as they end (a worker's tiny tasks' rows together),
// a row cut short by a crash (or the zeros a power loss leaves after the
// last row) cut off when the journal is opened again.
#ifndef SCENARIOS_RUN_SWEEP_JOURNAL_H_
#define SCENARIOS_RUN_SWEEP_JOURNAL_H_

#include <cstdint>
#include <string>

#include "common/append_file.h"

// Returns the journal of slice `index` of `count` in `dir`:
// "DIR/journal/K-of-M.csv".
std::string journal_path(const std::string& dir, uint32_t index,
                         uint32_t count);

// A journal open for rows to be added, by any thread.
class Journal {
 public:
  // Opens the journal at `path`, making it with the manifest's header when
  // absent or empty, and cuts off a last line without its line end (zeros
  // after the last row among them).
  // Returns false and fills *err when it cannot be opened or mended.
  bool open(const std::string& path, std::string* err);
  // Adds `row` (line end included; or several rows) in one write. Returns false
  // and fills *err when it cannot be written, what was written of it cut
  // off again. REQUIRES: open() succeeded.
  bool append(const std::string& row, std::string* err);

 private:
  AppendFile file_;
};

#endif  // SCENARIOS_RUN_SWEEP_JOURNAL_H_
