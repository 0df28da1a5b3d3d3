/*
 * Gathers what is known about a sweep's tasks from its manifest and journals, and decides which of
 * those records still hold. Merging loads them all, drops stale ones, writes a new manifest and
 * only then removes the journals.
 */
#include "sweeper/sweep_records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "common/file_text.h"
#include "sweeper/sweep_folder.h"

namespace {

// The size of the file at `path`; UINT64_MAX when there is none.
uint64_t file_size(const std::string& path) {
  struct stat info {};
  // The largest value stands for a missing file, so comparing it with a recorded size fails
  // without a separate check.
  if (::stat(path.c_str(), &info) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace

bool load_records(const std::string& dir, TaskRecords* records,
                  std::vector<std::string>* journals, std::string* err) {
  std::string text;
  const std::string manifest = dir + "/" + kManifestFile;
  // A folder without a manifest is no error. The manifest is read before the journals so that
  // their rows replace its older ones.
  if (::access(manifest.c_str(), F_OK) == 0) {
    if (!read_file_text(manifest, kMostFolderFileBytes, &text, err) ||
        !read_manifest(text, manifest, records, err)) {
      return false;
    }
  }
  const std::string folder = dir + "/" + kJournalFolder;
  for (const std::string& name : folder_entries(folder)) {
    // Takes names such as "2-of-8.csv"; the length check demands something before the ending.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".csv") != 0 ||
        name[0] == '.') {
      continue;
    }
    const std::string path = folder + "/" + name;
    if (!read_file_text(path, kMostFolderFileBytes, &text, err) ||
        !read_manifest(text, path, records, err)) {
      return false;
    }
    journals->push_back(path);
  }
  return true;
}

bool record_of_task(const SweepGrid& grid, const SweepTask& task,
                    const TaskRecord& record) {
  return record.parameters == task_parameters(grid, task);
}

bool task_done(const std::string& dir, const SweepGrid& grid,
               const SweepTask& task, const TaskRecords& records) {
  const auto found = records.find(task.file);
  // The cheap checks come first, since the checksum reads the whole file.
  if (found == records.end() || found->second.status != "ok" ||
      !record_of_task(grid, task, found->second)) {
    return false;
  }
  uint64_t bytes = 0;
  uint32_t crc = 0;
  std::string err;
  // A file that cannot be read counts as not done, and its error text is dropped.
  return checksum_file(dir + "/" + task.file, &bytes, &crc, &err) &&
         bytes == found->second.bytes && crc == found->second.crc32;
}

bool merge_records(const std::string& dir, const SweepGrid& grid,
                   const std::vector<SweepTask>& tasks, bool checksums,
                   TaskRecords* records, std::string* err) {
  std::vector<std::string> journals;
  if (!load_records(dir, records, &journals, err)) return false;
  // A row of other parameters, or of a file that is gone, of another size
  // or (when checked) of another checksum, no longer holds.
  for (const SweepTask& task : tasks) {
    const auto found = records->find(task.file);
    if (found == records->end()) continue;
    const TaskRecord& record = found->second;
    // A failed or missing row needs only matching parameters, as it has no file to compare.
    const bool holds =
        record_of_task(grid, task, record) &&
        (record.status != "ok" ||
         (checksums ? task_done(dir, grid, task, *records)
                    : file_size(dir + "/" + task.file) == record.bytes));
    if (!holds) records->erase(found);
  }
  if (!write_file_atomically(dir + "/" + kManifestFile,
                             manifest_text(grid, tasks, *records), 0666, err)) {
    return false;
  }
  // Removed only once the new manifest is in place: if merging stops earlier, the journals can be
  // read again. rmdir leaves a folder that still holds other files, and its result is ignored.
  for (const std::string& journal : journals) ::unlink(journal.c_str());
  ::rmdir((dir + "/" + kJournalFolder).c_str());
  return true;
}
