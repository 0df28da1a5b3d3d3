/*
 * Lays a command's settings over one another in *grid and plans the tasks from the finished grid
 * alone.
 */
#include "sweep/command_grid.h"

#include "common/file_text.h"
#include "common/text_escape.h"

namespace {

// The largest grid file read.
constexpr size_t kMostGridFileBytes = size_t{64} << 20;

}  // namespace

bool load_command_grid(const GridRequest& command, const MemoryLimit& limit,
                       SweepGrid* grid, std::vector<SweepTask>* tasks,
                       std::string* err) {
  if (!command.grid_file.empty()) {
    std::string text;
    if (!read_file_text(command.grid_file, kMostGridFileBytes, &text, err) ||
        !read_grid_text(text, escape_text(command.grid_file), grid, err)) {
      return false;
    }
  }
  for (const std::string& word : command.words) {
    // A fresh grid for each word, so that only this word's setting is laid over *grid. A refused
    // word leaves the layers before it in place.
    SweepGrid one;
    if (!read_setting(word, &one, err)) return false;
    override_grid(one, grid);
  }
  override_grid(command.settings, grid);
  return plan_sweep(*grid, limit, tasks, err);
}
