// What `scenario-sweep init FILE` makes: the commented grid
// (example_grid_text) in a file that must be new.
#ifndef SCENARIOS_RUN_GRID_INIT_H_
#define SCENARIOS_RUN_GRID_INIT_H_

#include <string>

// Writes the commented grid to `path`, made with O_EXCL. Returns false and
// fills *err when it cannot be made (*exists true when it is there already)
// or written (the file then removed).
bool init_grid_file(const std::string& path, bool* exists, std::string* err);

#endif  // SCENARIOS_RUN_GRID_INIT_H_
