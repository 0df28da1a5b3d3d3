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

#endif  // SCENARIOS_COMMON_WRITE_ALL_H_
