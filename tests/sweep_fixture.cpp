/*
 * Gives the sweep tests their inputs and lets them observe the results. Settings are parsed and
 * laid over the example grid, and the merged grid goes to plan_sweep under a fixed memory limit.
 * Console output lands in a temporary file, and fake tools are scripts found through a PATH that
 * is put back when its guard goes.
 */
#include "tests/sweep_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/memory_limit.h"
#include "run/grid_file.h"
#include "run/sweep_plan.h"

SweepGrid example_grid_with(const std::vector<std::string>& settings) {
  SweepGrid grid, over;
  std::string err;
  EXPECT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  for (const std::string& setting : settings) {
    EXPECT_TRUE(read_setting(setting, &over, &err)) << setting << ": " << err;
  }
  override_grid(over, &grid);
  return grid;
}

void plan_grid(const std::vector<std::string>& settings, SweepGrid* grid,
               std::vector<SweepTask>* tasks) {
  *grid = example_grid_with(settings);
  // HasFailure also sees failures recorded earlier in the same test, and any of them leaves
  // `tasks` unplanned.
  if (::testing::Test::HasFailure()) return;
  std::string err;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(*grid, plenty, tasks, &err)) << err;
}

CapturedConsole::CapturedConsole(bool terminal) : file_(std::tmpfile()) {
  console_ = std::make_unique<SweepConsole>(fileno(file_), terminal);
}

CapturedConsole::~CapturedConsole() { std::fclose(file_); }

std::string CapturedConsole::text() {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // Reading at an explicit offset leaves the file position alone, which writes through the same
    // descriptor use.
    const ssize_t n = ::pread(fileno(file_), buffer, sizeof buffer, at);
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

void put_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

PathSetting::PathSetting(const std::string& path) {
  const char* was = std::getenv("PATH");
  had_ = was != nullptr;
  // The value is copied before setenv, which can invalidate the pointer getenv returned.
  if (had_) was_ = was;
  setenv("PATH", path.c_str(), 1);
}

PathSetting::~PathSetting() {
  if (had_) {
    setenv("PATH", was_.c_str(), 1);
  } else {
    unsetenv("PATH");
  }
}

void put_script(const std::string& dir, const std::string& name,
                const std::string& text) {
  put_file(dir + "/" + name, "#!/bin/sh\n" + text);
  ::chmod((dir + "/" + name).c_str(), 0755);
}
