// A sweep's manifest: one CSV row per task (its file, status, size,
// checksum, the generator, every parameter), kept in journals as tasks end
// and merged into manifest.csv in the grid's order.
#ifndef SCENARIOS_RUN_SWEEP_MANIFEST_H_
#define SCENARIOS_RUN_SWEEP_MANIFEST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "run/grid_tasks.h"
#include "run/task_places.h"

// A task's row of the manifest or a journal: what became of the task.
struct ManifestRow {
  std::string status;       // "ok", "failed" or "missing"; "" when none
  uint64_t bytes = 0;       // ok: its file's size
  uint32_t crc32 = 0;       // and CRC-32
  std::string generator;    // the generator's identity: "crc32:1a2b3c4d"
  std::string message;      // failed: why
  uint64_t parameters = 0;  // read: the hash of its row's parameters
};

// Returns the hash (64-bit FNV-1a) of the parameters of `task` as its
// manifest row has them, the grid's seed and the fifteen: what a row read
// back holds as its ManifestRow::parameters when it is the task's.
uint64_t task_parameters(const SweepGrid& grid, const SweepTask& task);

// Returns the manifest's header line, line end included.
std::string manifest_header();

// Appends the manifest row of `task`, line end included, to *line.
void append_manifest_row(const SweepGrid& grid, const SweepTask& task,
                         const ManifestRow& record, std::string* line);

// Returns the manifest row of `task`, line end included.
std::string manifest_row(const SweepGrid& grid, const SweepTask& task,
                         const ManifestRow& record);

// Reads the rows of a manifest or journal `text` into *records by file name,
// a later row of a file replacing an earlier one, with the hash of each
// row's parameters. A last line without its
// line end (a write cut short) is left out. Returns false and fills *err
// ("manifest.csv:3: ...") when the header or a row is not the manifest's.
bool read_manifest(std::string_view text, const std::string& source,
                   std::unordered_map<std::string, ManifestRow>* records,
                   std::string* err);

// Reads the rows of a manifest or journal `text` as read_manifest does, but
// each into (*rows)[i] for the task at place i of `places`, leaving out a
// row of a file that no task has. Returns false and fills *err as
// read_manifest. REQUIRES: *rows has a record for each task of the plan.
bool read_manifest_rows(std::string_view text, const std::string& source,
                        const TaskPlaces& places,
                        std::vector<ManifestRow>* rows, std::string* err);

// Returns the whole manifest: the header, then each task's row in the
// grid's order, "missing" for a task of no record.
std::string manifest_text(
    const SweepGrid& grid, const std::vector<SweepTask>& tasks,
    const std::unordered_map<std::string, ManifestRow>& records);

// Fills *bytes and *crc32 with the size and CRC-32 of the file at `path`.
// Returns false (filling *err) when it cannot be read or is not a regular
// file.
bool checksum_file(const std::string& path, uint64_t* bytes, uint32_t* crc32,
                   std::string* err);

// Returns a CRC-32 as eight lower-case hexadecimal digits.
std::string crc32_text(uint32_t crc32);

#endif  // SCENARIOS_RUN_SWEEP_MANIFEST_H_
