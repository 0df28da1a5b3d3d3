/*
 * Writes and reads the CSV manifest that records the outcome of each task, and computes file
 * checksums. A row carries the task's parameters as text; on reading they are reduced to a hash,
 * which task_parameters computes in the same way from the grid. Writer, reader and hash therefore
 * depend on one column order: leading columns, parameters, message.
 */
#include "sweeper/sweep_manifest.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "common/text_escape.h"

namespace {

// The columns before and after the parameters'; the parameters' come from
// kParameters, with the grid's seed first.
const char* const kLeading[] = {"file",  "status",    "bytes",
                                "crc32", "generator", "grid_seed"};
constexpr size_t kLeadingCount = sizeof kLeading / sizeof kLeading[0];
// The one extra column is the message at the end.
constexpr size_t kColumns = kLeadingCount + kParameterCount + 1;

// Splits one CSV line into fields: quoted fields with doubled quotes.
bool split_csv(std::string_view line, std::vector<std::string>* fields) {
  fields->clear();
  size_t at = 0;
  // Each round takes one field and stops at a comma or the end. The line a,"b ""c""", gives three
  // fields: a, b "c" and an empty one, because a comma at the end still opens a field. An unclosed
  // quote, or text after a closing one, fails.
  while (true) {
    std::string field;
    if (at < line.size() && line[at] == '"') {
      ++at;
      while (true) {
        if (at >= line.size()) return false;
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += line[at++];
      }
      if (at < line.size() && line[at] != ',') return false;
    } else {
      const size_t comma = line.find(',', at);
      field = std::string(line.substr(
          at, comma == std::string_view::npos ? comma : comma - at));
      at = comma == std::string_view::npos ? line.size() : comma;
    }
    fields->push_back(std::move(field));
    if (at >= line.size()) return true;
    ++at;  // the comma
  }
}

bool read_number(const std::string& text, uint64_t* value, int base) {
  // Twenty characters hold the largest 64-bit number in decimal. Signs are refused below because
  // strtoull would accept "-1" and wrap it to a huge value.
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(text.c_str(), &end, base);
  if (*end != '\0' || errno != 0 || text[0] == '-' || text[0] == '+') {
    return false;
  }
  *value = n;
  return true;
}

// The hash of a row's parameter fields, each as a field of its own.
class ParameterHash {
 public:
  void add(const std::string& field) {
    for (const char c : field) mix(static_cast<unsigned char>(c));
    // Without a separator, the fields "1","23" and "12","3" would hash alike.
    mix(0);  // no field holds a NUL: the fields stay apart
  }
  uint64_t value() const { return hash_; }

 private:
  void mix(unsigned char byte) { hash_ = (hash_ ^ byte) * 0x100000001b3u; }
  uint64_t hash_ = 0xcbf29ce484222325u;
};

}  // namespace

uint64_t task_parameters(const SweepGrid& grid, const SweepTask& task) {
  ParameterHash hash;
  // The grid's seed comes first, then the parameters in kParameters order, just as manifest_row
  // writes them and read_manifest hashes them.
  hash.add(grid.values[0][task.choice[0]].text);
  for (size_t p = 0; p < kParameterCount; ++p) {
    hash.add(task_value(grid, task, p));
  }
  return hash.value();
}

std::string crc32_text(uint32_t crc32) {
  char text[16];
  // Pads to eight digits, so 0x1a becomes "0000001a"; read_manifest refuses any other length.
  std::snprintf(text, sizeof text, "%08x", crc32);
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

std::string manifest_row(const SweepGrid& grid, const SweepTask& task,
                         const TaskRecord& record) {
  const bool ok = record.status == "ok";
  std::string line = csv_field(task.file) + "," + record.status + ",";
  // Size and checksum stay empty unless the status is ok, but their commas remain: a failed row
  // starts "file,failed,,,". Status and generator are written unquoted, so they must hold no comma
  // or quote.
  line +=
      ok ? std::to_string(record.bytes) + "," + crc32_text(record.crc32) : ",";
  line += "," + record.generator + ",";
  line += grid.values[0][task.choice[0]].text;
  for (size_t p = 0; p < kParameterCount; ++p) {
    line += "," + csv_field(task_value(grid, task, p));
  }
  return line + "," + csv_field(escape_text(record.message)) + "\n";
}

bool read_manifest(std::string_view text, const std::string& source,
                   std::unordered_map<std::string, TaskRecord>* records,
                   std::string* err) {
  size_t line_number = 0;
  std::vector<std::string> fields;
  // Rows are added to what *records already holds, and a later row for the same file replaces the
  // earlier one. Lines are cut before quotes are looked at, so a field cannot span lines. Empty
  // text is accepted without a header.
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
    if (!split_csv(line, &fields) || fields.size() != kColumns) {
      return fail("not a manifest row");
    }
    TaskRecord record;
    record.status = fields[1];
    record.generator = fields[4];
    record.message = fields[kColumns - 1];
    uint64_t bytes = 0, crc = 0;
    if (record.status == "ok") {
      if (!read_number(fields[2], &bytes, 10) || fields[3].size() != 8 ||
          !read_number(fields[3], &crc, 16)) {
        return fail("a row of status ok without its size and checksum");
      }
    } else if (record.status != "failed" && record.status != "missing") {
      return fail("a status other than ok, failed, missing");
    }
    record.bytes = bytes;
    record.crc32 = static_cast<uint32_t>(crc);
    ParameterHash hash;
    // Starts at grid_seed, the last leading column, and stops before the message.
    for (size_t p = kLeadingCount - 1; p < kColumns - 1; ++p) {
      hash.add(fields[p]);
    }
    record.parameters = hash.value();
    (*records)[fields[0]] = std::move(record);
  }
  return true;
}

std::string manifest_text(
    const SweepGrid& grid, const std::vector<SweepTask>& tasks,
    const std::unordered_map<std::string, TaskRecord>& records) {
  std::string text = manifest_header();
  // Tasks without a record still get a row, so the manifest lists every task in grid order.
  const TaskRecord missing{"missing", 0, 0, "", ""};
  for (const SweepTask& task : tasks) {
    const auto found = records.find(task.file);
    text += manifest_row(grid, task,
                         found == records.end() ? missing : found->second);
  }
  return text;
}

bool checksum_file(const std::string& path, uint64_t* bytes, uint32_t* crc32,
                   std::string* err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = "cannot open " + quote_text(path) + ": " + std::strerror(errno);
    return false;
  }
  // One buffer of 1 MiB per thread, reused between calls and kept off the stack.
  static thread_local std::vector<unsigned char> buffer(1 << 20);
  uLong crc = ::crc32(0, nullptr, 0);
  uint64_t total = 0;
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal is tried again and does not count as a failure.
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
