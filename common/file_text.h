// Small files opened only when regular, read whole, and written whole or not
// at all: the grid, the folder's record of it, the manifest and its
// journals, the Slurm script.
#ifndef SCENARIOS_COMMON_FILE_TEXT_H_
#define SCENARIOS_COMMON_FILE_TEXT_H_

#include <sys/types.h>

#include <cstddef>
#include <string>

// Opens the file at `path` with `flags` (O_RDONLY, or O_RDWR with O_CREAT
// and O_APPEND, ...; `mode` for one made) and O_CLOEXEC, without waiting
// on what is there: a FIFO, a device, a socket or a directory at `path`
// (or where a link at it leads) is refused rather than read. Returns the
// descriptor, blocking again; or -1 and fills *err ("cannot open 'PATH':
// not a regular file", or the system's reason).
int open_regular_file(const std::string& path, int flags, mode_t mode,
                      std::string* err);

// Returns whether `err` is open_regular_file()'s refusal of what is no
// regular file: a folder planted so is refused, not an output error.
bool is_not_regular_file_error(const std::string& err);

// Fills *text with the regular file at `path`. Returns false and fills *err
// ("cannot open 'grid.txt': No such file or directory", "... not a regular
// file") when it cannot be read, or when it holds more than `most` bytes
// ("cannot read 'g': larger than 64 MiB", in MiB).
bool read_file_text(const std::string& path, size_t most, std::string* text,
                    std::string* err);

// Fills *text with what the open descriptor `fd` reads to its end, as
// read_file_text() does; `path` names it in messages. Leaves `fd` open.
bool read_open_file(int fd, const std::string& path, size_t most,
                    std::string* text, std::string* err);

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
