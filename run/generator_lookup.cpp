/*
 * Finds the generator's executable by trying three sources in order, each candidate passing
 * is_executable(). A given path settles the matter even when it fails, so a mistyped name never
 * falls back to another generator.
 */
#include "run/generator_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "common/text_escape.h"

namespace {

// stat() follows links, so a link to an executable passes; the regular-file test is needed because
// folders often carry the execute bit too.
bool is_executable(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string this_program() {
  char path[PATH_MAX];
  // readlink() writes no terminating null, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  return std::string(path, static_cast<size_t>(n));
}

std::string absolute_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

bool find_generator(const std::string& given, const std::string& self,
                    const char* search, std::string* path, std::string* err) {
  if (!given.empty()) {
    if (!is_executable(given)) {
      *err = "--generator: not an executable file: " + quote_text(given);
      return false;
    }
    *path = absolute_path(given);
    return true;
  }
  const std::string beside = self.substr(0, self.rfind('/') + 1) + "scenarios";
  // With an empty `self`, `beside` is a bare "scenarios", which would be looked up in the current
  // folder.
  if (!self.empty() && is_executable(beside)) {
    *path = beside;
    return true;
  }
  const std::string dirs = search != nullptr ? search : "";
  size_t at = 0;
  while (at <= dirs.size()) {
    const size_t colon = dirs.find(':', at);
    const std::string dir =
        dirs.substr(at, colon == std::string::npos ? colon : colon - at);
    if (!dir.empty() && dir[0] == '/' && is_executable(dir + "/scenarios")) {
      *path = dir + "/scenarios";
      return true;
    }
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  *err =
      "cannot find the generator 'scenarios' beside scenario-sweep or on "
      "PATH; name it with --generator";
  return false;
}
