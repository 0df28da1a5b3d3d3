// Writing a whole block of bytes to a file descriptor.
#ifndef SCENARIOS_COMMON_WRITE_ALL_H_
#define SCENARIOS_COMMON_WRITE_ALL_H_

#include <cstddef>
#include <string>

// Writes size bytes to fd, going on after short writes and interruptions,
// and waiting while a non-blocking fd is full. Returns false and fills *err
// ("cannot write standard output: ...", naming `what`) at any other error.
bool write_all(int fd, const char* data, size_t size, std::string* err,
               const char* what = "standard output");

// Writes size bytes at the end of the regular file open at fd as write_all
// does; when they cannot all be written, cuts the file back to its length
// before, so that what follows comes after whole pieces. Returns false and
// fills *err as write_all, adding why it could not be cut back if so.
bool append_whole(int fd, const char* data, size_t size, std::string* err,
                  const char* what);

#endif  // SCENARIOS_COMMON_WRITE_ALL_H_
