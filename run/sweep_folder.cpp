/*
 * Ties an output folder to one sweep and one generator, and finds and clears files in it by their
 * names. open_sweep_folder makes the folder, then either writes sweep.txt or has
 * check_sweep_folder compare the one there with this run's grid text. check_generator does the
 * like for documents already recorded as ok. The naming functions and their matching tests must
 * agree on the ".NAME.part-" shape, because remove_temporaries deletes by it.
 */
#include "run/sweep_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "common/file_text.h"
#include "common/text_escape.h"
#include "run/figure_records.h"
#include "run/grid_file.h"

namespace {

// The message for a folder whose sweep.txt holds `theirs` where this run's
// is `ours`: the first line where they differ.
std::string another_sweep(const std::string& dir, const std::string& theirs,
                          const std::string& ours) {
  // `at` becomes the first byte that differs, or the length of the shorter text. For "seed = 1, 2"
  // and "seed = 1, 3" it is 10.
  size_t at = 0;
  while (at < theirs.size() && at < ours.size() && theirs[at] == ours[at]) {
    ++at;
  }
  // The search starts before `at`, since the differing byte may itself be a newline: "a = 1\n" and
  // "a = 12\n" differ at 5, and a search from 5 would give the start of the next line. At 0 there
  // is no earlier line, so the start is 0.
  const size_t line = theirs.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = line == std::string::npos || at == 0 ? 0 : line + 1;
  // "has" the line, or "ends" where a text has no more (a setting that
  // only the other has).
  auto line_at = [&](const std::string& text) {
    // `start` serves both texts, as they are equal up to the difference. A text that stops right
    // there has no line to show.
    if (start >= text.size()) return std::string("ends");
    const size_t end = text.find('\n', start);
    const size_t size = end == std::string::npos ? end : end - start;
    return "has " + quote_text(text.substr(start, size));
  };
  return quote_text(dir) + " holds another sweep: its " + kIdentityFile + " " +
         line_at(theirs) + " where this one " + line_at(ours) +
         "; use another folder";
}

}  // namespace

bool make_folders(const std::string& dir, std::string* err) {
  for (size_t at = 1; at <= dir.size(); ++at) {
    // Each prefix that ends before a slash is made in turn, then the whole: "a/b" gives "a" and
    // "a/b". Beginning at 1 skips the empty prefix of an absolute path.
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *err = "cannot make the folder " + quote_text(part) + ": " +
             std::strerror(errno);
      return false;
    }
  }
  // EEXIST was passed over above, and mkdir gives it for a plain file too, so only stat tells
  // whether `dir` is a folder. An empty `dir` skips the loop and fails here.
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *err = quote_text(dir) + " is not a folder";
    return false;
  }
  return true;
}

std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = ::readdir(folder)) {
    names.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  // readdir promises no order; journal_files relies on this sort for its own.
  std::sort(names.begin(), names.end());
  return names;
}

std::string slice_file(const std::string& dir, uint32_t index, uint32_t count,
                       const char* extension) {
  return dir + "/" + kJournalFolder + "/" + std::to_string(index) + "-of-" +
         std::to_string(count) + extension;
}

std::vector<std::string> journal_files(const std::string& dir,
                                       const char* extension) {
  const std::string folder = dir + "/" + kJournalFolder;
  const size_t suffix = std::strlen(extension);
  std::vector<std::string> paths;
  for (const std::string& name : folder_entries(folder)) {
    // The size test comes first, as it keeps the subtraction below from wrapping for a name
    // shorter than the extension.
    if (name.size() <= suffix || name[0] == '.' ||
        name.compare(name.size() - suffix, suffix, extension) != 0) {
      continue;
    }
    paths.push_back(folder + "/" + name);
  }
  return paths;
}

bool check_sweep_folder(const std::string& dir, const std::string& identity,
                        std::string* err) {
  const std::string path = dir + "/" + kIdentityFile;
  if (::access(path.c_str(), F_OK) != 0) return true;
  std::string held;
  if (!read_file_text(path, kMostFolderFileBytes, &held, err)) return false;
  SweepGrid grid;
  if (!read_grid_text(held, path, &grid, err)) return false;
  // The file is parsed and written out anew, so comments, spacing and the order of its settings do
  // not count as differences. `identity` must be in grid_text's form for the same reason.
  const std::string theirs = grid_text(grid);
  if (theirs == identity) return true;
  *err = another_sweep(dir, theirs, identity);
  return false;
}

bool open_sweep_folder(const std::string& dir, const std::string& identity,
                       std::string* err, bool* another) {
  *another = false;
  if (!make_folders(dir, err)) return false;
  const std::string path = dir + "/" + kIdentityFile;
  // The text written starts with a comment line, which read_grid_text skips when the folder is
  // opened again.
  if (::access(path.c_str(), F_OK) != 0) {
    return write_file_atomically(
        path,
        "# The sweep this folder holds, as scenario-sweep "
        "reads it (--grid).\n" +
            identity,
        0666, err);
  }
  *another = !check_sweep_folder(dir, identity, err);
  return !*another;
}

bool read_sweep_folder(const std::string& dir, SweepGrid* grid,
                       std::string* err) {
  const std::string path = dir + "/" + kIdentityFile;
  std::string text;
  return read_file_text(path, kMostFolderFileBytes, &text, err) &&
         read_grid_text(text, path, grid, err);
}

std::string generator_identity(const std::string& path) {
  uint64_t bytes = 0;
  uint32_t crc = 0;
  std::string err;
  if (!checksum_file(path, &bytes, &crc, &err)) return "";
  return "crc32:" + crc32_text(crc);
}

namespace {

// How to go on with the generator that made a folder's documents, when one
// of `theirs` and `mine` is a program ("crc32:...") and the other the
// built-in generator; "" otherwise.
std::string switch_hint(const std::string& theirs, const std::string& mine) {
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  const bool their_program = theirs.rfind("crc32:", 0) == 0;
  const bool my_program = mine.rfind("crc32:", 0) == 0;
  // Two programs, or two built-in versions, get no hint: changing --generator between a program
  // and none would not bring back the one that made the documents.
  if (their_program == my_program) return "";
  return their_program
             ? ", or name the program that made them with --generator PATH"
             : ", or leave out --generator to run the built-in generator";
}

}  // namespace

bool check_generator(
    const std::string& dir, const std::vector<const SweepTask*>& tasks,
    const std::unordered_map<std::string, ManifestRow>& records,
    const std::string& identity, std::string* err) {
  for (const SweepTask* task : tasks) {
    const auto found = records.find(task->file);
    if (found != records.end() && found->second.status == "ok" &&
        found->second.generator != identity) {
      *err = quote_text(dir) + " holds documents of another generator (" +
             found->second.generator + ", " + quote_text(task->file) +
             "); this one is " + identity + "; use another folder" +
             switch_hint(found->second.generator, identity);
      return false;
    }
  }
  return true;
}

std::string temporary_name(const std::string& file, pid_t pid) {
  return "." + file + ".part-" + std::to_string(pid);
}

bool is_temporary_of(const std::string& entry, const std::string& file) {
  const std::string prefix = "." + file + ".part-";
  // The strict comparison asks for at least one digit after the prefix, and the file's whole name
  // is in the prefix: ".seed-11.json.part-4" is no temporary of "seed-1.json".
  return entry.size() > prefix.size() &&
         entry.compare(0, prefix.size(), prefix) == 0 &&
         entry.find_first_not_of("0123456789", prefix.size()) ==
             std::string::npos;
}

bool is_file_temporary_of(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".part-";
  return entry.size() == prefix.size() + 16 &&
         entry.compare(0, prefix.size(), prefix) == 0 &&
         entry.find_first_not_of("0123456789abcdef", prefix.size()) ==
             std::string::npos;
}

void remove_temporaries(const std::string& dir,
                        const std::vector<const SweepTask*>& tasks,
                        bool whole) {
  std::vector<std::string> temporaries;
  for (const std::string& entry : folder_entries(dir)) {
    if (!entry.empty() && entry[0] == '.' &&
        entry.rfind(".part-") != std::string::npos) {
      temporaries.push_back(entry);
    }
  }
  // The tasks' names are looked up only where there is something to find.
  if (temporaries.empty()) return;
  std::unordered_set<std::string> names;
  for (const SweepTask* task : tasks) names.insert(task->file);
  for (const std::string& entry : temporaries) {
    // The last ".part-" is the mark, as a file's own name may hold one: ".a.part-1.part-7" belongs
    // to "a.part-1". For an entry such as ".part-5" the length wraps and takes all the rest,
    // "part-5", which then fails both tests below.
    const size_t part = entry.rfind(".part-");
    const std::string file = entry.substr(1, part - 1);
    // An entry goes only when its name is known and its ending has the form used for that kind of
    // file: digits for a task's document, 16 hexadecimal digits for the folder's own files. Other
    // hidden files stay, even with ".part-" in their names.
    const bool ours =
        (names.count(file) != 0 && is_temporary_of(entry, file)) ||
        ((file == kIdentityFile || file == kScriptFile ||
          file == kMergeScriptFile ||
          (whole && (file == kManifestFile || file == kFigureRecordsFile))) &&
         is_file_temporary_of(entry, file));
    if (ours) ::unlink((dir + "/" + entry).c_str());
  }
}
