// A sweep's output folder and what it holds: the sweep it was made for
// (sweep.txt), the generator its documents came from, its listing and the
// temporary files a run left.
#ifndef SCENARIOS_RUN_SWEEP_FOLDER_H_
#define SCENARIOS_RUN_SWEEP_FOLDER_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/grid_file.h"
#include "run/grid_tasks.h"
#include "run/sweep_manifest.h"

// The folder's files.
constexpr const char kIdentityFile[] = "sweep.txt";
constexpr const char kManifestFile[] = "manifest.csv";
constexpr const char kJournalFolder[] = "journal";
constexpr const char kScriptFile[] = "sweep.sbatch";  // slurm's, by default
constexpr const char kMergeScriptFile[] = "merge.sbatch";  // slurm's merge

// The folder's own files are small: at most this much of each is read.
constexpr size_t kMostFolderFileBytes = size_t{1} << 30;

// Makes `dir` and each of its parents that is absent. Returns false and
// fills *err when one cannot be made or `dir` is not a folder.
bool make_folders(const std::string& dir, std::string* err);

// Returns the names in `dir` ("." and ".." too) in byte order; none when it
// cannot be read.
std::vector<std::string> folder_entries(const std::string& dir);

// Returns the file of slice `index` of `count` in `dir`'s journal folder,
// its name ending in `extension`: "DIR/journal/K-of-M.EXT".
std::string slice_file(const std::string& dir, uint32_t index, uint32_t count,
                       const char* extension);

// Returns the paths of the files in `dir`'s journal folder whose names end
// in `extension` (".csv", ".rec") after at least one byte, but for hidden
// ones, in the byte order of their names; none when it cannot be read.
std::vector<std::string> journal_files(const std::string& dir,
                                       const char* extension);

// Checks, writing nothing, that `dir` holds the sweep `identity`
// (grid_text) or none: it, or its sweep.txt, is absent. Returns false and
// fills *err when it holds another sweep, naming the first line that
// differs, or its sweep.txt cannot be read or is not a grid.
bool check_sweep_folder(const std::string& dir, const std::string& identity,
                        std::string* err);

// Makes `dir` (and its parents) when absent and records that it holds the
// sweep `identity` in its sweep.txt. Returns false and fills *err when it
// holds another sweep (check_sweep_folder; *another true) or cannot be
// made or written (false).
bool open_sweep_folder(const std::string& dir, const std::string& identity,
                       std::string* err, bool* another);

// Reads the sweep that `dir` holds from its sweep.txt into *grid. Returns
// false and fills *err when it cannot be read or is not a grid.
bool read_sweep_folder(const std::string& dir, SweepGrid* grid,
                       std::string* err);

// Returns "crc32:" and the CRC-32 of the file at `path`, or "" when it
// cannot be read.
std::string generator_identity(const std::string& path);

// Checks that no document of `tasks` that `records` holds as ok came from a
// generator other than `identity`. Returns false and fills *err, naming the
// first such task of `tasks`, when one did.
bool check_generator(
    const std::string& dir, const std::vector<const SweepTask*>& tasks,
    const std::unordered_map<std::string, ManifestRow>& records,
    const std::string& identity, std::string* err);

// Returns the name of a task's temporary file: ".FILE.part-PID".
std::string temporary_name(const std::string& file, pid_t pid);

// Whether a folder's entry `entry` is a temporary file of `file`, of any
// process.
bool is_temporary_of(const std::string& entry, const std::string& file);

// Whether a folder's entry `entry` is a temporary file of the folder's own
// file `name` (write_file_atomically's: ".NAME.part-" and 16 hexadecimal
// digits).
bool is_file_temporary_of(const std::string& entry, const std::string& name);

// Removes from `dir` what no live run owns, once the folder's lock
// (sweeper/folder_lock.h) is taken with its gate: the temporary files of
// `tasks` (".FILE.part-PID", of any process), those of sweep.txt and
// sweep.sbatch (written under the gate), and when `whole` (the whole
// folder held) those of manifest.csv and figures.rec.
void remove_temporaries(const std::string& dir,
                        const std::vector<const SweepTask*>& tasks, bool whole);

#endif  // SCENARIOS_RUN_SWEEP_FOLDER_H_
