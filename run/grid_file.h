// A sweep's grid file and its settings: "name = values" of each parameter,
// the seeds, the compression and whether documents are kept, read one
// setting or one file at a time, and written back as a file.
#ifndef SCENARIOS_RUN_GRID_FILE_H_
#define SCENARIOS_RUN_GRID_FILE_H_

#include <string>
#include <string_view>

#include "run/grid_tasks.h"

// Reads one setting, "name = values" (a parameter), "seeds = independent" or
// "same", "compress = zstd", "gzip" or "none", "documents = keep" or
// "none", into *grid; blanks around the name and the values are ignored.
// Returns false and fills *err when the name is unknown, already given, or
// a value is refused.
bool read_setting(std::string_view setting, SweepGrid* grid, std::string* err);

// Reads a grid file's text: one setting a line, its line end "\n" or
// "\r\n"; blank lines, lines that begin with '#' and a UTF-8 byte-order
// mark at the start are skipped. Messages name `source` and the line
// ("grid.txt:4: wakeupfor: ...").
bool read_grid_text(std::string_view text, const std::string& source,
                    SweepGrid* grid, std::string* err);

// Gives `over` precedence: each of its given settings replaces *grid's.
void override_grid(const SweepGrid& over, SweepGrid* grid);

// Returns the grid as a grid file that read_grid_text reads back as it is:
// every parameter in the generator's order, then seeds and compress, and
// "documents = none" when they are not kept.
std::string grid_text(const SweepGrid& grid);

// Returns the commented grid file that `scenario-sweep init` writes: the
// README example's values, a line on each parameter.
std::string example_grid_text();

#endif  // SCENARIOS_RUN_GRID_FILE_H_
