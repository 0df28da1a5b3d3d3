#include "run/sweep_records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "common/atomic_writer.h"
#include "common/file_text.h"
#include "run/sweep_folder.h"

namespace {

// The size of the file at `path`; UINT64_MAX when there is none.
uint64_t file_size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace

namespace {

// Reads `dir`'s manifest.csv, when there is one, and then each journal in
// the order of their names with `read(text, path, err)`; the journals read
// are added to *journals. Returns false and fills *err when one cannot be
// read or `read` fails.
template <typename Read>
bool read_row_files(const std::string& dir, std::vector<std::string>* journals,
                    Read read, std::string* err) {
  std::string text;
  const std::string manifest = dir + "/" + kManifestFile;
  if (::access(manifest.c_str(), F_OK) == 0) {
    if (!read_file_text(manifest, kMostFolderFileBytes, &text, err) ||
        !read(text, manifest, err)) {
      return false;
    }
  }
  for (const std::string& path : journal_files(dir, ".csv")) {
    if (!read_file_text(path, kMostFolderFileBytes, &text, err) ||
        !read(text, path, err)) {
      return false;
    }
    journals->push_back(path);
  }
  return true;
}

}  // namespace

bool load_records(const std::string& dir, TaskRecords* records,
                  std::vector<std::string>* journals, std::string* err) {
  return read_row_files(
      dir, journals,
      [records](std::string_view text, const std::string& path,
                std::string* why) {
        return read_manifest(text, path, records, why);
      },
      err);
}

bool load_task_rows(const std::string& dir, const std::vector<SweepTask>& tasks,
                    std::vector<ManifestRow>* rows,
                    std::vector<std::string>* journals, std::string* err) {
  const TaskPlaces places(tasks);
  rows->assign(tasks.size(), ManifestRow());
  return read_row_files(
      dir, journals,
      [&](std::string_view text, const std::string& path, std::string* why) {
        return read_manifest_rows(text, path, places, rows, why);
      },
      err);
}

namespace {

// Reads the records file at `path` into *figures, when it is there.
bool load_figure_file(const std::string& path, double min_overlap,
                      FolderFigures* figures, std::string* err) {
  if (::access(path.c_str(), F_OK) != 0) return true;
  figures->texts.emplace_back();
  std::string& text = figures->texts.back();
  std::vector<RecordFrame> records;
  double made_with = min_overlap;
  size_t whole = 0;
  std::vector<uint64_t> damaged;
  if (!read_file_text(path, size_t{1} << 34, &text, err) ||
      !read_figure_records(text, path, &made_with, &records, &whole, err,
                           &damaged)) {
    return false;
  }
  for (const uint64_t at : damaged) {
    figures->damaged.push_back(damaged_record_line(path, at));
  }
  if (made_with != min_overlap) {
    *err = path + ": figures of another --min-overlap";
    return false;
  }
  for (const RecordFrame& record : records) {
    if (record.index >= kMostTasks) continue;  // no task of any grid
    if (record.index >= figures->by_task.size()) {
      figures->by_task.resize(record.index + size_t{1});
    }
    figures->by_task[record.index] = record;
  }
  return true;
}

}  // namespace

bool load_figures(const std::string& dir, double min_overlap,
                  FolderFigures* figures, std::string* err) {
  if (!load_figure_file(dir + "/" + kFigureRecordsFile, min_overlap, figures,
                        err)) {
    return false;
  }
  for (const std::string& path : journal_files(dir, ".rec")) {
    if (!load_figure_file(path, min_overlap, figures, err)) return false;
    figures->slices.push_back(path);
  }
  return true;
}

namespace {

// The record of the task of index `index` in `figures`; null when none.
const RecordFrame* figures_of(const FolderFigures& figures, uint32_t index) {
  if (index >= figures.by_task.size()) return nullptr;
  const RecordFrame& record = figures.by_task[index];
  return record.bytes.empty() ? nullptr : &record;
}

}  // namespace

bool has_figures(const SweepGrid& grid, const SweepTask& task,
                 const FolderFigures& figures) {
  const RecordFrame* found = figures_of(figures, task.index);
  return found != nullptr && found->parameters == task_parameters(grid, task);
}

bool record_of_task(const SweepGrid& grid, const SweepTask& task,
                    const ManifestRow& record) {
  return record.parameters == task_parameters(grid, task);
}

bool lacks_figures(const SweepGrid& grid, const SweepTask& task,
                   const TaskRecords& records, const FolderFigures& figures) {
  const auto found = records.find(task.file);
  return found != records.end() && found->second.status == "ok" &&
         record_of_task(grid, task, found->second) &&
         !has_figures(grid, task, figures);
}

std::string lacking_figures_line(const SweepGrid& grid, const SweepTask& task,
                                 const std::string& what) {
  return describe_task(grid, task) +
         ": its figure record is damaged or lost; " + what;
}

namespace {

// Whether the file at `path` has the size and checksum of `record`.
bool file_matches(const std::string& path, const ManifestRow& record) {
  uint64_t bytes = 0;
  uint32_t crc = 0;
  std::string err;
  return checksum_file(path, &bytes, &crc, &err) && bytes == record.bytes &&
         crc == record.crc32;
}

}  // namespace

bool task_done(const std::string& dir, const SweepGrid& grid,
               const SweepTask& task, const TaskRecords& records,
               const FolderFigures& figures) {
  const auto found = records.find(task.file);
  if (found == records.end() || found->second.status != "ok" ||
      !record_of_task(grid, task, found->second)) {
    return false;
  }
  if (!grid.keep_documents) return has_figures(grid, task, figures);
  return file_matches(dir + "/" + task.file, found->second);
}

namespace {

// What a merge found of each task, by its place in the grid's order: its
// row (null: none, or one that no longer holds) and its figures (null:
// none of its parameters).
struct MergedTasks {
  std::vector<const ManifestRow*> rows;
  std::vector<const RecordFrame*> figures;
};

// Fills *merged with the row of each of `tasks` in `rows` (by place) and
// its figures, found once.
void find_merged(const SweepGrid& grid, const std::vector<SweepTask>& tasks,
                 const std::vector<ManifestRow>& rows,
                 const FolderFigures& figures, MergedTasks* merged) {
  merged->rows.assign(tasks.size(), nullptr);
  merged->figures.assign(tasks.size(), nullptr);
  for (size_t i = 0; i < tasks.size(); ++i) {
    const SweepTask& task = tasks[i];
    if (rows[i].status.empty()) continue;
    const uint64_t parameters = task_parameters(grid, task);
    if (rows[i].parameters != parameters) continue;
    merged->rows[i] = &rows[i];
    const RecordFrame* found = figures_of(figures, task.index);
    if (found != nullptr && found->parameters == parameters) {
      merged->figures[i] = found;
    }
  }
}

// Writes figures.rec of `dir` piece by piece: the header, then the figures
// of each ok task that has them, in the grid's order. Returns false and
// fills *err, leaving the old file, when it cannot.
bool write_merged_figures(const std::string& dir, const MergedTasks& merged,
                          std::string* err) {
  AtomicWriter out;
  if (!out.open(dir + "/" + kFigureRecordsFile, 0666, err) ||
      !out.add(figure_records_header(kRecordedMinOverlap), err)) {
    return false;
  }
  for (size_t i = 0; i < merged.rows.size(); ++i) {
    const ManifestRow* row = merged.rows[i];
    if (row == nullptr || row->status != "ok" || merged.figures[i] == nullptr) {
      continue;
    }
    if (!out.add(merged.figures[i]->bytes, err)) return false;
  }
  return out.commit(err);
}

// Writes manifest.csv of `dir` piece by piece, as manifest_text() has it.
// Returns false and fills *err, leaving the old file, when it cannot.
bool write_merged_manifest(const std::string& dir, const SweepGrid& grid,
                           const std::vector<SweepTask>& tasks,
                           const MergedTasks& merged, std::string* err) {
  AtomicWriter out;
  if (!out.open(dir + "/" + kManifestFile, 0666, err) ||
      !out.add(manifest_header(), err)) {
    return false;
  }
  const ManifestRow missing{"missing", 0, 0, "", ""};
  std::string row;
  for (size_t i = 0; i < tasks.size(); ++i) {
    const ManifestRow* found = merged.rows[i];
    row.clear();
    append_manifest_row(grid, tasks[i], found == nullptr ? missing : *found,
                        &row);
    if (!out.add(row, err)) return false;
  }
  return out.commit(err);
}

// Empties the rows of *rows that `merged` no longer holds.
void drop_rows_not_held(const MergedTasks& merged,
                        std::vector<ManifestRow>* rows) {
  for (size_t i = 0; i < rows->size(); ++i) {
    if (merged.rows[i] == nullptr) (*rows)[i] = ManifestRow();
  }
}

}  // namespace

std::string more_lacking_line(uint64_t count, const std::string& what) {
  if (count <= kMostLackingNamed) return "";
  return "... and " + std::to_string(count - kMostLackingNamed) +
         " more tasks whose figure records are damaged or lost; " + what;
}

bool merge_records(const std::string& dir, const SweepGrid& grid,
                   const std::vector<SweepTask>& tasks, bool checksums,
                   std::vector<ManifestRow>* rows,
                   std::vector<std::string>* notes, std::string* err) {
  std::vector<std::string> journals;
  FolderFigures figures;
  if (!load_task_rows(dir, tasks, rows, &journals, err) ||
      !load_figures(dir, kRecordedMinOverlap, &figures, err)) {
    return false;
  }
  // A row of other parameters, or of a file that is gone, of another size
  // or (when checked) of another checksum, or without figures where they
  // are all that is kept, no longer holds.
  MergedTasks merged;
  find_merged(grid, tasks, *rows, figures, &merged);
  constexpr const char kDocumentsStandIn[] =
      "its figures are its document's until scenario-sweep run records them "
      "again";
  uint64_t lacking = 0;
  for (size_t i = 0; i < tasks.size(); ++i) {
    const SweepTask& task = tasks[i];
    const ManifestRow* record = merged.rows[i];
    if (record == nullptr || record->status != "ok") continue;
    const bool holds = !grid.keep_documents ? merged.figures[i] != nullptr
                       : checksums
                           ? file_matches(dir + "/" + task.file, *record)
                           : file_size(dir + "/" + task.file) == record->bytes;
    if (!holds) merged.rows[i] = nullptr;
    if (holds && merged.figures[i] == nullptr &&
        ++lacking <= kMostLackingNamed) {
      notes->push_back(lacking_figures_line(grid, task, kDocumentsStandIn));
    }
  }
  std::string more = more_lacking_line(
      lacking,
      "their figures are their documents' until scenario-sweep run records "
      "them again");
  if (!more.empty()) notes->push_back(std::move(more));
  notes->insert(notes->begin(), figures.damaged.begin(), figures.damaged.end());
  drop_rows_not_held(merged, rows);
  if (!write_merged_figures(dir, merged, err) ||
      !write_merged_manifest(dir, grid, tasks, merged, err)) {
    return false;
  }
  for (const std::string& journal : journals) ::unlink(journal.c_str());
  for (const std::string& slice : figures.slices) ::unlink(slice.c_str());
  ::rmdir((dir + "/" + kJournalFolder).c_str());
  return true;
}
