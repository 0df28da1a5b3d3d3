// Where the generator is: named with --generator, else the one beside this
// program, else "scenarios" on PATH.
#ifndef SCENARIOS_RUN_GENERATOR_LOOKUP_H_
#define SCENARIOS_RUN_GENERATOR_LOOKUP_H_

#include <string>

// Returns this program's own path, from /proc/self/exe; "" when unknown.
std::string this_program();

// Returns `path` absolute, its links resolved; `path` itself when it cannot
// be resolved.
std::string absolute_path(const std::string& path);

// Fills *path with the generator: `given` made absolute when it is not
// empty; else "scenarios" in the folder of `self` (this program's path, ""
// when unknown); else the first "scenarios" in the folders of `search`
// (PATH's value, null when unset), relative folders skipped. Each must be
// an executable regular file. Returns false and fills *err when none is.
bool find_generator(const std::string& given, const std::string& self,
                    const char* search, std::string* path, std::string* err);

#endif  // SCENARIOS_RUN_GENERATOR_LOOKUP_H_
