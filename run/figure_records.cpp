#include "run/figure_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include "common/file_text.h"
#include "common/text_escape.h"
#include "run/sweep_folder.h"

namespace {

constexpr char kMagic[8] = {'S', 'C', 'N', 'F', 'I', 'G', 'S', '\n'};
constexpr uint32_t kVersion = 3;
constexpr size_t kHeaderBytes = 24;  // magic, version, 0, min_overlap
constexpr size_t kFrameBytes = 8;    // a record's length and CRC-32
constexpr size_t kKeyBytes = 12;     // its task's index and parameters
constexpr size_t kRowBytes = 61;     // a receiver's row with an empty key
// A receiver row's flags: whether it met the sender, has power figures.
constexpr unsigned kMet = 1;
constexpr unsigned kPowered = 2;

// Every field of a TaskResult that a record holds, one line a field, in
// the records' order; `visit` takes a double, a whole number, a list of
// doubles or the receivers' rows. The lists of first meetings and waits
// are made again from the rows. A field added here changes the records:
// raise kVersion.
template <typename Result, typename Visit>
void each_field(Result& r, Visit& visit) {
  visit(r.summary.nodes);
  visit(r.summary.receivers);
  visit(r.summary.wakeups);
  visit(r.summary.awake);
  visit(r.summary.mean_duty_cycle);
  visit(r.summary.shared);
  visit(r.summary.meetings);
  visit(r.summary.receivers_met);
  visit(r.summary.first_meeting.mean);
  visit(r.summary.first_meeting.median);
  visit(r.summary.first_meeting.p95);
  visit(r.summary.first_meeting.max);
  visit(r.summary.longest_wait.mean);
  visit(r.summary.longest_wait.median);
  visit(r.summary.longest_wait.p95);
  visit(r.summary.longest_wait.max);
  visit(r.summary.span);
  visit(r.summary.powered);
  visit(r.summary.mean_energy);
  visit(r.summary.mean_power);
  visit(r.summary.powered_discovered);
  visit(r.summary.mean_energy_to_first_meeting);
  visit(r.summary.mean_energy_to_discovery);
  visit(r.span);
  visit(r.receivers);
  visit(r.undiscovered);
  visit(r.receiver_rows);
}

void put_bytes(uint64_t value, size_t bytes, std::string* out) {
  for (size_t i = 0; i < bytes; ++i) {
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  }
}

uint64_t get_bytes(const char* data, size_t bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i) {
    value |= uint64_t{static_cast<unsigned char>(data[i])} << (8 * i);
  }
  return value;
}

uint64_t bits_of(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double double_of(uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Writes each field it is shown.
struct Put {
  std::string* out;
  template <typename Whole>
  std::enable_if_t<std::is_integral_v<Whole>> operator()(const Whole& value) {
    static_assert(sizeof(Whole) == 8, "whole figures are 64-bit");
    put_bytes(value, 8, out);
  }
  void operator()(const double& value) { put_bytes(bits_of(value), 8, out); }
  void operator()(const std::vector<double>& values) {
    put_bytes(values.size(), 8, out);
    for (const double value : values) (*this)(value);
  }
  // A row: its key's length in 4 bytes and the key, one byte of flags
  // (kMet, kPowered), then its seven figures.
  void operator()(const std::vector<ReceiverResult>& rows) {
    put_bytes(rows.size(), 8, out);
    for (const ReceiverResult& row : rows) {
      put_bytes(row.key.size(), 4, out);
      *out += row.key;
      put_bytes((row.met ? kMet : 0) | (row.powered ? kPowered : 0), 1, out);
      (*this)(row.first_meeting);
      (*this)(row.longest_wait);
      (*this)(row.longest_wait_open);
      (*this)(row.meetings);
      (*this)(row.shared);
      (*this)(row.awake);
      (*this)(row.energy_to_discovery);
    }
  }
};

// Reads each field it is shown from [at, end); `ok` false once one is
// beyond the end.
struct Get {
  const char* at;
  const char* end;
  bool ok = true;
  bool take(uint64_t* value) {
    if (!ok || end - at < 8) return ok = false;
    *value = get_bytes(at, 8);
    at += 8;
    return true;
  }
  template <typename Whole>
  std::enable_if_t<std::is_integral_v<Whole>> operator()(Whole& value) {
    uint64_t bits = 0;
    if (take(&bits)) value = static_cast<Whole>(bits);
  }
  void operator()(double& value) {
    uint64_t bits = 0;
    if (take(&bits)) value = double_of(bits);
  }
  void operator()(std::vector<double>& values) {
    uint64_t count = 0;
    if (!take(&count)) return;
    if (count > static_cast<uint64_t>(end - at) / 8) {
      ok = false;
      return;
    }
    values.resize(count);
    for (double& value : values) (*this)(value);
  }
  void operator()(std::vector<ReceiverResult>& rows) {
    uint64_t count = 0;
    if (!take(&count)) return;
    if (count > static_cast<uint64_t>(end - at) / kRowBytes) {
      ok = false;
      return;
    }
    rows.resize(count);
    for (ReceiverResult& row : rows) {
      if (!ok || end - at < 4) {
        ok = false;
        return;
      }
      const uint64_t key = get_bytes(at, 4);
      at += 4;
      if (static_cast<uint64_t>(end - at) < key + 1) {
        ok = false;
        return;
      }
      row.key.assign(at, key);
      at += key;
      const unsigned flags = static_cast<unsigned char>(*at++);
      if ((flags & ~unsigned{kMet | kPowered}) != 0) {
        ok = false;
        return;
      }
      row.met = (flags & kMet) != 0;
      row.powered = (flags & kPowered) != 0;
      (*this)(row.first_meeting);
      (*this)(row.longest_wait);
      (*this)(row.longest_wait_open);
      (*this)(row.meetings);
      (*this)(row.shared);
      (*this)(row.awake);
      (*this)(row.energy_to_discovery);
    }
  }
};

// Fills the lists of first meetings, longest waits, open waits and
// energies to discovery of `result` from its receivers' rows, as the
// document's reading does.
void lists_from_rows(TaskResult* result) {
  result->first_meetings.clear();
  result->longest_waits.clear();
  result->longest_waits_open.clear();
  result->discovery_energies.clear();
  // Sized at once: a study holds every task's, and growth's slack doubles
  // them.
  result->discovery_energies.reserve(result->receiver_rows.size());
  for (const ReceiverResult& row : result->receiver_rows) {
    result->longest_waits_open.push_back(row.longest_wait_open);
    if (row.powered) {
      const bool censored = !row.met || row.first_meeting > result->span;
      result->discovery_energies.push_back({row.energy_to_discovery, censored});
    }
    if (!row.met) continue;
    result->first_meetings.push_back(row.first_meeting);
    result->longest_waits.push_back(row.longest_wait);
  }
}

std::string at_byte(const std::string& source, size_t offset) {
  return source + ": byte " + std::to_string(offset) + ": ";
}

// What the start of a text holds of a record.
enum class Frame {
  kWhole,    // the whole record
  kCut,      // less than its length and checksum, or than its length says
  kDamaged,  // a record whose checksum or length is wrong
};

// Whether every byte of `text` is zero.
bool all_zeros(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == 0; });
}

// Reads the record at the start of `rest`, its length, CRC-32 and payload,
// into *record when it is whole. Zeros to the end are a torn tail too: a
// crash leaves them where the file grew but its blocks were never written
// (no record is of length 0).
Frame read_frame(std::string_view rest, RecordFrame* record) {
  if (rest.size() < kFrameBytes) return Frame::kCut;
  const uint64_t length = get_bytes(rest.data(), 4);
  if (length == 0 && all_zeros(rest)) return Frame::kCut;
  if (rest.size() - kFrameBytes < length) return Frame::kCut;
  const char* payload = rest.data() + kFrameBytes;
  if (length < kKeyBytes ||
      ::crc32(0, reinterpret_cast<const Bytef*>(payload),
              static_cast<uInt>(length)) != get_bytes(rest.data() + 4, 4)) {
    return Frame::kDamaged;
  }
  record->index = static_cast<uint32_t>(get_bytes(payload, 4));
  record->parameters = get_bytes(payload + 4, 8);
  record->bytes = rest.substr(0, kFrameBytes + length);
  return Frame::kWhole;
}

// Walks a record's fields without their values, to where its receivers'
// rows begin: `at` bytes after its task's key. Fields of a varying size
// before the rows would leave `fixed` false.
struct Skim {
  size_t at = 0;
  bool rows = false;
  bool fixed = true;
  template <typename Whole>
  std::enable_if_t<std::is_integral_v<Whole>> operator()(const Whole&) {
    if (!rows) at += 8;
  }
  void operator()(const double&) {
    if (!rows) at += 8;
  }
  void operator()(const std::vector<double>&) {
    if (!rows) fixed = false;
  }
  void operator()(const std::vector<ReceiverResult>&) { rows = true; }
};

// Bytes of a payload, after its task's key, before the count of its rows.
size_t rows_count_at() {
  static const size_t at = [] {
    TaskResult shape;
    Skim skim;
    each_field(shape, skim);
    return skim.fixed && skim.rows ? skim.at : 0;
  }();
  return at;
}

// Bytes of a record's start that show whether it can be whole.
size_t shape_bytes() { return kFrameBytes + kKeyBytes + rows_count_at() + 8; }

// Whether a record of `length` that begins `frame` (at least shape_bytes()
// of it) is shaped like one: long enough for its fixed fields, and its
// count of rows no more than the rest can hold. Passing over damage, this
// turns away almost every offset before its checksum is computed (a
// checksum at each offset would cost the file's size each time).
bool shaped_like_record(const char* frame, uint64_t length) {
  const size_t fixed = kKeyBytes + rows_count_at() + 8;
  if (rows_count_at() == 0) return true;
  if (length < fixed) return false;
  const uint64_t rows = get_bytes(frame + kFrameBytes + fixed - 8, 8);
  return rows <= (length - fixed) / kRowBytes;
}

// The offset in `rest` of its first whole record; npos when none. A
// record found by chance in damaged bytes needs its shape, its length and
// its CRC-32 to agree.
size_t next_whole(std::string_view rest) {
  RecordFrame record;
  for (size_t at = 0; at + kFrameBytes + kKeyBytes <= rest.size(); ++at) {
    // Lengths and shapes that cannot be whole are passed over before any
    // checksum.
    const uint64_t length = get_bytes(rest.data() + at, 4);
    if (length < kKeyBytes || length > rest.size() - at - kFrameBytes) {
      continue;
    }
    if (rest.size() - at < shape_bytes() ||
        !shaped_like_record(rest.data() + at, length)) {
      continue;
    }
    if (read_frame(rest.substr(at), &record) == Frame::kWhole) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string figure_records_path(const std::string& dir, uint32_t index,
                                uint32_t count) {
  return slice_file(dir, index, count, ".rec");
}

std::string damaged_record_line(const std::string& source, uint64_t offset) {
  return at_byte(source, offset) +
         "a damaged record (its checksum or length is wrong), left out";
}

std::string figure_records_header(double min_overlap) {
  std::string header(kMagic, sizeof kMagic);
  put_bytes(kVersion, 4, &header);
  put_bytes(0, 4, &header);
  put_bytes(bits_of(min_overlap), 8, &header);
  return header;
}

void encode_figure_record(uint32_t index, uint64_t parameters,
                          const TaskResult& result, std::string* out) {
  std::string payload;
  put_bytes(index, 4, &payload);
  put_bytes(parameters, 8, &payload);
  Put put{&payload};
  each_field(result, put);
  put_bytes(payload.size(), 4, out);
  put_bytes(::crc32(0, reinterpret_cast<const Bytef*>(payload.data()),
                    static_cast<uInt>(payload.size())),
            4, out);
  *out += payload;
}

bool read_figure_records(std::string_view text, const std::string& source,
                         double* min_overlap, std::vector<RecordFrame>* records,
                         size_t* whole, std::string* err,
                         std::vector<uint64_t>* damaged) {
  *whole = 0;
  if (text.size() < kHeaderBytes) {
    // Empty, or a header cut short; anything else is not a records file.
    const size_t known = std::min(text.size(), size_t{12});
    if (text.substr(0, known) ==
        std::string_view(figure_records_header(0)).substr(0, known)) {
      return true;
    }
  }
  if (text.size() < kHeaderBytes ||
      text.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) {
    *err = source + ": not a file of figure records";
    return false;
  }
  const uint64_t version = get_bytes(text.data() + 8, 4);
  if (version != kVersion) {
    // An older folder's records lack figures that this version tables:
    // refused whole, never read with those figures left empty.
    *err = source + ": figure records " +
           (version < kVersion ? "made by an older scenario-sweep"
                               : "of another version") +
           " (" + std::to_string(version) + "; this one reads " +
           std::to_string(kVersion) + ")" +
           (version < kVersion ? ": run it again into a new folder (summary "
                                 "--from-documents reads a folder's "
                                 "documents)"
                               : "");
    return false;
  }
  *min_overlap = double_of(get_bytes(text.data() + 16, 8));
  size_t at = kHeaderBytes;
  for (RecordFrame record;;) {
    const Frame frame = read_frame(text.substr(at), &record);
    if (frame != Frame::kWhole) {
      // Damaged, or cut: damage when a whole record follows, else the end
      // (a torn last record, or zeros).
      if (at == text.size()) break;
      const size_t next = next_whole(text.substr(at + 1));
      if (next == std::string_view::npos) break;
      if (damaged != nullptr) damaged->push_back(at);
      at += 1 + next;
      continue;
    }
    records->push_back(record);
    at += record.bytes.size();
    *whole = at;
  }
  if (*whole == 0) *whole = kHeaderBytes;
  return true;
}

FigureRecordsReader::~FigureRecordsReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FigureRecordsReader::open(const std::string& path,
                               const std::string& source, double* min_overlap,
                               std::string* err) {
  name_ = quote_text(path);
  source_ = source;
  fd_ = open_regular_file(path, O_RDONLY, 0, err);
  if (fd_ < 0) return false;
  struct stat about {};
  if (::fstat(fd_, &about) != 0) {
    *err = "cannot read " + name_ + ": " + std::strerror(errno);
    return false;
  }
  size_ = static_cast<uint64_t>(about.st_size);
  if (!fill(kHeaderBytes, err)) return false;
  const std::string_view header =
      std::string_view(held_).substr(0, kHeaderBytes);
  std::vector<RecordFrame> none;
  size_t whole = 0;
  if (!read_figure_records(header, source_, min_overlap, &none, &whole, err)) {
    return false;
  }
  empty_ = whole == 0;
  begin_ = whole;
  return true;
}

bool FigureRecordsReader::fill(size_t need, std::string* err) {
  if (held_.size() - begin_ >= need || ended_) return true;
  // What is taken goes only when more must be read, a block at a time.
  held_.erase(0, begin_);
  offset_ += begin_;
  begin_ = 0;
  constexpr size_t kBlock = size_t{1} << 20;
  while (held_.size() < need && !ended_) {
    const size_t before = held_.size();
    held_.resize(before + std::max(kBlock, need - before));
    const ssize_t got = ::read(fd_, &held_[before], held_.size() - before);
    held_.resize(before + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *err = "cannot read " + name_ + ": " + std::strerror(errno);
      return false;
    }
    ended_ = got == 0;
  }
  return true;
}

bool FigureRecordsReader::next(RecordFrame* record, bool* end,
                               std::string* err) {
  *end = true;
  if (empty_) return true;
  // From a record that is not whole, on a byte at a time to the next that
  // is: what lies between is damage, or when none follows, a torn tail.
  bool scanning = false;
  uint64_t damage = 0;
  for (;;) {
    if (!fill(kFrameBytes + kKeyBytes, err)) return false;
    const size_t left = held_.size() - begin_;
    if (left < kFrameBytes + kKeyBytes) return true;
    const uint64_t here = offset_ + begin_;
    const uint64_t length = get_bytes(held_.data() + begin_, 4);
    if (length >= kKeyBytes && here + kFrameBytes + length <= size_) {
      if (!fill(std::min<size_t>(kFrameBytes + length, shape_bytes()), err)) {
        return false;
      }
    }
    if (length >= kKeyBytes && here + kFrameBytes + length <= size_ &&
        (!scanning || (held_.size() - begin_ >= shape_bytes() &&
                       shaped_like_record(held_.data() + begin_, length)))) {
      if (!fill(kFrameBytes + length, err)) return false;
      if (read_frame(std::string_view(held_).substr(begin_), record) ==
          Frame::kWhole) {
        if (scanning) damaged_.push_back(damage);
        begin_ += record->bytes.size();
        *end = false;
        return true;
      }
    }
    if (!scanning) damage = here;
    scanning = true;
    ++begin_;
  }
}

bool decode_figure_record(const RecordFrame& record, TaskResult* result,
                          std::string* err) {
  const char* begin = record.bytes.data() + kFrameBytes + kKeyBytes;
  Get get{begin, record.bytes.data() + record.bytes.size()};
  each_field(*result, get);
  if (!get.ok || get.at != get.end) {
    *err = "the figure record of task " + std::to_string(record.index) +
           " does not hold this version's fields";
    return false;
  }
  lists_from_rows(result);
  return true;
}

bool FigureRecordsFile::open(const std::string& path, double min_overlap,
                             std::string* err) {
  std::string text;
  std::vector<RecordFrame> records;
  double made_with = min_overlap;
  size_t whole = 0;
  if (!file_.open(path, size_t{1} << 34, &text, err) ||
      !read_figure_records(text, quote_text(path), &made_with, &records, &whole,
                           err)) {
    return false;
  }
  if (bits_of(made_with) != bits_of(min_overlap)) {
    *err = quote_text(path) + ": figures of another --min-overlap";
    return false;
  }
  if (whole < text.size() && !file_.cut(whole, err)) return false;
  if (whole == 0) return append(figure_records_header(min_overlap), err);
  return true;
}

bool FigureRecordsFile::append(const std::string& record, std::string* err) {
  return file_.append(record, err);
}
