// Small files read whole, and written whole or not at all: the grid, the
// folder's record of it, the manifest and its journals, the Slurm script.
#ifndef SCENARIOS_COMMON_FILE_TEXT_H_
#define SCENARIOS_COMMON_FILE_TEXT_H_

#include <cstddef>
#include <string>

// Fills *text with the file at `path`. Returns false and fills *err
// ("cannot open 'grid.txt': No such file or directory") when it cannot be
// read, or when it holds more than `most` bytes ("cannot read 'g': larger
// than 64 MiB", in MiB).
bool read_file_text(const std::string& path, size_t most, std::string* text,
                    std::string* err);

// Writes `text` as the file at `path` with permissions `mode` (less the
// umask): into a new temporary ".NAME.part-" and 16 random hexadecimal
// digits beside it, made so that nothing there already (a file, or a link
// planted to another) is opened, then renamed over `path` once whole, so
// that a reader sees the old file or the new one; a link at `path` is
// replaced, never written through. Returns false and fills *err, leaving no
// temporary file, when it cannot.
bool write_file_atomically(const std::string& path, const std::string& text,
                           unsigned mode, std::string* err);

#endif  // SCENARIOS_COMMON_FILE_TEXT_H_
