// What the sweep's tests share: a folder of their own, a planned grid, a
// console whose lines are read back.
#ifndef SCENARIOS_TESTS_SWEEP_FIXTURE_H_
#define SCENARIOS_TESTS_SWEEP_FIXTURE_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "run/sweep_console.h"
#include "tests/test_kit.h"

// Returns the example grid with `settings` ("seed=1..4") over it; a setting
// refused fails the calling test.
SweepGrid example_grid_with(const std::vector<std::string>& settings);

// Plans the example grid with `settings` ("seed=1..4") over it, within 16
// GiB; fails the calling test when it is refused.
void plan_grid(const std::vector<std::string>& settings, SweepGrid* grid,
               std::vector<SweepTask>* tasks);

// A console that writes to a temporary file.
class CapturedConsole {
 public:
  explicit CapturedConsole(bool terminal = false);
  ~CapturedConsole();
  SweepConsole* get() { return console_.get(); }
  // Returns all it wrote so far.
  std::string text();

 private:
  std::FILE* file_;
  std::unique_ptr<SweepConsole> console_;
};

// Writes `text` to the file at `path`.
void put_file(const std::string& path, const std::string& text);

// Whether a file or folder is at `path`.
bool exists(const std::string& path);

// PATH set to `path` while it lives: the Slurm tools faked by scripts.
class PathSetting {
 public:
  explicit PathSetting(const std::string& path);
  ~PathSetting();

 private:
  bool had_;
  std::string was_;
};

// Writes an executable script `text` as `dir`/`name`.
void put_script(const std::string& dir, const std::string& name,
                const std::string& text);

#endif  // SCENARIOS_TESTS_SWEEP_FIXTURE_H_
