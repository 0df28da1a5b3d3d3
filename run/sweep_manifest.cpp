#include "run/sweep_manifest.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "common/file_text.h"
#include "common/stable_hash.h"
#include "common/text_escape.h"

namespace {

// The columns before the parameters', by name and place; the parameters'
// come from kParameters, then the message.
enum Leading : size_t {
  kFile,
  kStatus,
  kBytes,
  kCrc32,
  kGenerator,
  kGridSeed,
  kLeadingCount
};
const char* const kLeading[kLeadingCount] = {"file",  "status",    "bytes",
                                             "crc32", "generator", "grid_seed"};
constexpr size_t kColumns = kLeadingCount + kParameterCount + 1;
constexpr size_t kMessage = kColumns - 1;

// One CSV line's fields: views of the line, or of `unquoted` for a quoted
// field, whose doubled quotes are made single.
struct CsvFields {
  std::array<std::string_view, kColumns> views;
  std::array<std::string, kColumns> unquoted;
  size_t count = 0;
};

// Reads the quoted field at line[*at] (its opening quote) into *field.
bool split_quoted(std::string_view line, size_t* at, std::string* field) {
  field->clear();
  for (++*at;;) {
    const size_t quote = line.find('"', *at);
    if (quote == std::string_view::npos) return false;
    field->append(line.substr(*at, quote - *at));
    *at = quote + 1;
    if (*at >= line.size() || line[*at] != '"') break;
    *field += '"';
    ++*at;
  }
  return *at >= line.size() || line[*at] == ',';
}

// Splits one CSV line into *fields: quoted fields with doubled quotes.
// Returns false when a quote is not closed or a field is not followed by a
// comma, or the line has more than kColumns fields.
bool split_csv(std::string_view line, CsvFields* fields) {
  fields->count = 0;
  size_t at = 0;
  while (true) {
    if (fields->count == kColumns) return false;
    const size_t f = fields->count++;
    if (at < line.size() && line[at] == '"') {
      if (!split_quoted(line, &at, &fields->unquoted[f])) return false;
      fields->views[f] = fields->unquoted[f];
    } else {
      const size_t comma = std::min(line.find(',', at), line.size());
      fields->views[f] = line.substr(at, comma - at);
      at = comma;
    }
    if (at >= line.size()) return true;
    ++at;  // the comma
  }
}

// Reads the whole of `text` as an unsigned number in `base`, as strtoull
// reads it (white space before it, "0x" in base 16), but for a sign first.
bool read_number(std::string_view text, uint64_t* value, int base) {
  if (text.empty() || text.size() > 20) return false;
  char digits[21];
  text.copy(digits, text.size());
  digits[text.size()] = '\0';
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(digits, &end, base);
  if (*end != '\0' || errno != 0 || text[0] == '-' || text[0] == '+') {
    return false;
  }
  *value = n;
  return true;
}

// The hash of a row's parameter fields, each as a field of its own.
class ParameterHash {
 public:
  void add(std::string_view field) {
    hash_ = fnv1a(field, hash_);
    // No field holds a NUL: the fields stay apart.
    hash_ = fnv1a(std::string_view("", 1), hash_);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = kFnv1aStart;
};

}  // namespace

uint64_t task_parameters(const SweepGrid& grid, const SweepTask& task) {
  ParameterHash hash;
  hash.add(grid.values[param::kSeed][task.choice[param::kSeed]].text);
  char seed[16];
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (p == param::kSeed) {
      const auto end = std::to_chars(seed, seed + sizeof seed, task.seed).ptr;
      hash.add(std::string_view(seed, static_cast<size_t>(end - seed)));
    } else {
      hash.add(grid.values[p][task.choice[p]].text);
    }
  }
  return hash.value();
}

std::string crc32_text(uint32_t crc32) {
  static const char kHex[] = "0123456789abcdef";
  std::string text(8, '0');
  for (size_t i = 8; i-- > 0; crc32 >>= 4) text[i] = kHex[crc32 & 0xf];
  return text;
}

std::string manifest_header() {
  std::string line;
  for (const char* name : kLeading) line += std::string(name) + ",";
  for (const GridParameter& parameter : kParameters) {
    line += std::string(parameter.name) + ",";
  }
  return line + "message\n";
}

namespace {

// Appends `field` to *line as a CSV field, quoted when it must be.
void append_csv_field(std::string_view field, std::string* line) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    line->append(field);
  } else {
    line->append(csv_field(field));
  }
}

// Appends the decimal digits of `value` to *line.
template <typename Number>
void append_number(Number value, std::string* line) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line->append(digits, static_cast<size_t>(end - digits));
}

}  // namespace

void append_manifest_row(const SweepGrid& grid, const SweepTask& task,
                         const ManifestRow& record, std::string* line) {
  append_csv_field(task.file, line);
  *line += ',';
  *line += record.status;
  *line += ',';
  if (record.status == "ok") {
    append_number(record.bytes, line);
    *line += ',';
    *line += crc32_text(record.crc32);
  } else {
    *line += ',';
  }
  *line += ',';
  *line += record.generator;
  *line += ',';
  *line += grid.values[param::kSeed][task.choice[param::kSeed]].text;
  for (size_t p = 0; p < kParameterCount; ++p) {
    *line += ',';
    if (p == param::kSeed) {
      append_number(task.seed, line);
    } else {
      append_csv_field(grid.values[p][task.choice[p]].text, line);
    }
  }
  *line += ',';
  if (record.message.empty()) {
    *line += '\n';
    return;
  }
  append_csv_field(escape_text(record.message), line);
  *line += '\n';
}

std::string manifest_row(const SweepGrid& grid, const SweepTask& task,
                         const ManifestRow& record) {
  std::string line;
  append_manifest_row(grid, task, record, &line);
  return line;
}

namespace {

// Reads the rows of a manifest or journal `text`, handing each to
// `row(file, record)` in turn. Returns false and fills *err as
// read_manifest.
template <typename Row>
bool read_rows(std::string_view text, const std::string& source, Row row,
               std::string* err) {
  size_t line_number = 0;
  CsvFields fields;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // cut short: left out
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++line_number;
    auto fail = [&](const char* why) {
      *err = source + ":" + std::to_string(line_number) + ": " + why;
      return false;
    };
    if (line_number == 1) {
      if (std::string(line) + "\n" != manifest_header()) {
        return fail("not a sweep manifest: its header differs");
      }
      continue;
    }
    if (!split_csv(line, &fields) || fields.count != kColumns) {
      return fail("not a manifest row");
    }
    const auto& field = fields.views;
    ManifestRow record;
    record.status = field[kStatus];
    record.generator = field[kGenerator];
    record.message = field[kMessage];
    uint64_t bytes = 0, crc = 0;
    if (record.status == "ok") {
      if (!read_number(field[kBytes], &bytes, 10) ||
          field[kCrc32].size() != 8 || !read_number(field[kCrc32], &crc, 16)) {
        return fail("a row of status ok without its size and checksum");
      }
    } else if (record.status != "failed" && record.status != "missing") {
      return fail("a status other than ok, failed, missing");
    }
    record.bytes = bytes;
    record.crc32 = static_cast<uint32_t>(crc);
    ParameterHash hash;
    for (size_t p = kGridSeed; p < kMessage; ++p) {
      hash.add(field[p]);
    }
    record.parameters = hash.value();
    row(field[kFile], std::move(record));
  }
  return true;
}

}  // namespace

bool read_manifest(std::string_view text, const std::string& source,
                   std::unordered_map<std::string, ManifestRow>* records,
                   std::string* err) {
  return read_rows(
      text, source,
      [records](std::string_view file, ManifestRow&& record) {
        records->insert_or_assign(std::string(file), std::move(record));
      },
      err);
}

bool read_manifest_rows(std::string_view text, const std::string& source,
                        const TaskPlaces& places,
                        std::vector<ManifestRow>* rows, std::string* err) {
  size_t next = 0;
  return read_rows(
      text, source,
      [&](std::string_view file, ManifestRow&& record) {
        const size_t place = places.find(file, next);
        if (place == TaskPlaces::kNone || place >= rows->size()) return;
        (*rows)[place] = std::move(record);
        next = place + 1;
      },
      err);
}

std::string manifest_text(
    const SweepGrid& grid, const std::vector<SweepTask>& tasks,
    const std::unordered_map<std::string, ManifestRow>& records) {
  std::string text = manifest_header();
  const ManifestRow missing{"missing", 0, 0, "", ""};
  for (const SweepTask& task : tasks) {
    const auto found = records.find(task.file);
    append_manifest_row(
        grid, task, found == records.end() ? missing : found->second, &text);
  }
  return text;
}

bool checksum_file(const std::string& path, uint64_t* bytes, uint32_t* crc32,
                   std::string* err) {
  const int fd = open_regular_file(path, O_RDONLY, 0, err);
  if (fd < 0) return false;
  static thread_local std::vector<unsigned char> buffer(1 << 20);
  uLong crc = ::crc32(0, nullptr, 0);
  uint64_t total = 0;
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *err = "cannot read " + quote_text(path) + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    crc = ::crc32(crc, buffer.data(), static_cast<uInt>(got));
    total += static_cast<uint64_t>(got);
  }
  ::close(fd);
  *bytes = total;
  *crc32 = static_cast<uint32_t>(crc);
  return true;
}
