// The records of tasks' figures: a file's header (its magic, version and the
// --min-overlap its figures were made with), then a record for each task as
// it ended, with the length and CRC-32 of what follows, the task's index and
// the hash of its parameters, and every figure its TaskResult holds, all
// fixed little-endian, doubles bit for bit; a slice's file appended to as
// tasks end, its torn last record (or a tail of zeros) cut when it is
// opened again.
#ifndef SCENARIOS_RUN_FIGURE_RECORDS_H_
#define SCENARIOS_RUN_FIGURE_RECORDS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/append_file.h"
#include "run/task_result.h"

// The --min-overlap a run's figures are made with: the study's default.
constexpr double kRecordedMinOverlap = 0;

// The folder's records, as merge leaves them.
constexpr const char kFigureRecordsFile[] = "figures.rec";

// Returns the records of slice `index` of `count` in `dir`:
// "DIR/journal/K-of-M.rec".
std::string figure_records_path(const std::string& dir, uint32_t index,
                                uint32_t count);

// Returns a records file's header for figures made with `min_overlap`.
std::string figure_records_header(double min_overlap);

// Appends to *out the record of task `index`, whose parameters hash to
// `parameters` (task_parameters), holding the figures of `result`.
void encode_figure_record(uint32_t index, uint64_t parameters,
                          const TaskResult& result, std::string* out);

// One record's frame as read: its task and its bytes (a view of the text
// read), the figures themselves still encoded.
struct RecordFrame {
  uint32_t index = 0;
  uint64_t parameters = 0;
  std::string_view bytes;  // the whole record, length and checksum included
};

// Reads a records file's `text`: fills *min_overlap from its header, adds
// its whole records in order to *records and sets *whole to the bytes of
// the header and the records up to the last whole one (a last record cut
// short by a crash, zeros after the last whole record, or a header cut
// short, are left out; an empty text has none). A damaged record (its
// checksum or length wrong) is passed over to the next whole record, and
// its offset added to *damaged when given. Returns false and fills *err
// ("figures.rec: not a file of figure records") when the header is not a
// records file's of this version.
bool read_figure_records(std::string_view text, const std::string& source,
                         double* min_overlap, std::vector<RecordFrame>* records,
                         size_t* whole, std::string* err,
                         std::vector<uint64_t>* damaged = nullptr);

// The line that says a damaged record at byte `offset` of `source` was
// left out.
std::string damaged_record_line(const std::string& source, uint64_t offset);

// A records file read from its start, a block and a record at a time.
class FigureRecordsReader {
 public:
  FigureRecordsReader() = default;
  FigureRecordsReader(const FigureRecordsReader&) = delete;
  FigureRecordsReader& operator=(const FigureRecordsReader&) = delete;
  ~FigureRecordsReader();

  // Opens `path` and reads its header, filling *min_overlap (left as it is
  // when the file is empty or its header cut short: it has no records).
  // Returns false and fills *err as read_figure_records does, naming
  // `source`, or ("cannot open 'PATH': ...") when it cannot be read.
  bool open(const std::string& path, const std::string& source,
            double* min_overlap, std::string* err);
  // Fills *record with the next whole record, its bytes a view valid until
  // the next call, or sets *end at the end (a torn last record, or zeros
  // to the file's end, left out). A damaged record is passed over to the
  // next whole one, its offset added to damaged().
  // Returns false and fills *err when the file cannot be read.
  // REQUIRES: open() succeeded.
  bool next(RecordFrame* record, bool* end, std::string* err);
  // The offsets of the damaged records passed over so far.
  const std::vector<uint64_t>& damaged() const { return damaged_; }

 private:
  // Reads on until `need` bytes past begin_ are held or the file ends.
  bool fill(size_t need, std::string* err);

  std::string name_, source_, held_;
  size_t begin_ = 0;     // of what is not yet taken, in held_
  uint64_t offset_ = 0;  // of held_'s first byte, in the file
  bool ended_ = false;   // the file was read to its end
  bool empty_ = false;   // it holds no records at all
  uint64_t size_ = 0;    // the file's size as it was opened
  std::vector<uint64_t> damaged_;
  int fd_ = -1;
};

// Fills the figures of *result (all but task, status and message; the
// lists of first meetings and waits made again from the rows) from
// `record`. Returns false
// and fills *err when its fields do not fill it exactly.
// REQUIRES: `record` came from read_figure_records.
bool decode_figure_record(const RecordFrame& record, TaskResult* result,
                          std::string* err);

// A slice's records file open for records to be added, by any thread.
class FigureRecordsFile {
 public:
  // Opens the records at `path`, making them with the header of
  // `min_overlap` when absent or empty, and cuts off a torn last record or
  // a tail of zeros after the last whole one; a damaged record among them
  // stays, for readers pass over it.
  // Returns false and fills *err when it cannot be opened or mended, or
  // holds figures of another --min-overlap.
  bool open(const std::string& path, double min_overlap, std::string* err);
  // Adds `record` (encode_figure_record's, or several) in one write. Returns
  // false and fills *err when it cannot be written, the part written cut off
  // again. REQUIRES: open() succeeded.
  bool append(const std::string& record, std::string* err);

 private:
  AppendFile file_;
};

#endif  // SCENARIOS_RUN_FIGURE_RECORDS_H_
