/*
 * Loads one grid file with different words and options on top, and compares a line of the
 * resulting grid's text, or the message when the load is refused. Each row starts from an empty
 * grid and task list, so no row depends on another. A file that is not there is tried last.
 */
#include "sweep/command_grid.h"

#include <gtest/gtest.h>

#include "tests/sweep_fixture.h"

TEST(CommandGrid, TheFileThenTheWordsThenTheOptions) {
  TempFolder temp;
  const std::string file = temp.path + "/grid.txt";
  std::string text = example_grid_text();
  // 12 is the length of "seed = 1..10", which the example grid must contain for this to work. The
  // list put in its place comes back from grid_text as the range "1..3".
  text.replace(text.find("seed = 1..10"), 12, "seed = 1, 2, 3");
  put_file(file, text);
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  const struct {
    const char* name;
    std::vector<std::string> words;
    bool same_seeds;
    std::string seeds;  // the seeds' line of grid_text, or the message
  } kCases[] = {
      {"the file's", {}, false, "seed = 1..3"},
      {"a later word replaces an earlier one",
       {"seed=5", "seed=7,8"},
       false,
       "seed = 7, 8"},
      {"an option replaces the file's", {}, true, "seeds = same"},
      {"a word refused",
       {"seed=x"},
       false,
       "seed: not a whole decimal number: 'x'"},
      {"a grid refused",
       {"wakeupfor=20"},
       false,
       "wakeupfor=20 is longer than wakeupevery=10"},
  };
  for (const auto& c : kCases) {
    GridRequest command;
    command.grid_file = file;
    command.words = c.words;
    if (c.same_seeds) {
      command.settings.seeds = SeedMode::kSame;
      command.settings.seeds_given = true;
    }
    SweepGrid grid;
    std::vector<SweepTask> tasks;
    std::string err;
    if (load_command_grid(command, plenty, &grid, &tasks, &err)) {
      // The newline in front lets a whole line be matched, even the first.
      const std::string text = "\n" + grid_text(grid);
      EXPECT_NE(text.find("\n" + c.seeds + "\n"), std::string::npos)
          << c.name << ":\n"
          << text;
      EXPECT_FALSE(tasks.empty()) << c.name;
    } else {
      EXPECT_EQ(err, c.seeds) << c.name;
    }
  }
  GridRequest missing;
  missing.grid_file = temp.path + "/none.txt";
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::string err;
  EXPECT_FALSE(load_command_grid(missing, plenty, &grid, &tasks, &err));
  EXPECT_NE(err.find(temp.path + "/none.txt"), std::string::npos) << err;
}
