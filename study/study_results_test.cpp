#include "study/study_results.h"

#include <gtest/gtest.h>

#include <memory>

#include "run/folder_lock.h"
#include "tests/sweep_fixture.h"

// What a summary says of a folder as its lock is held: a merge's words only
// while no run holds it, for a merge beside a run is refused.
TEST(StudyResults, WhatMakesTheManifestIsWhatTheLockAllows) {
  const struct {
    const char* row;
    uint32_t index, count;  // the slice a run holds; 0 of 0: none
    std::string maker;      // after "cannot open ... manifest.csv: ..."
    std::string running;    // after "'DIR': "
  } kCases[] = {
      {"no run", 0, 0, " (scenario-sweep merge makes it)", ""},
      {"a whole run", 1, 1,
       " (a run is in progress in the folder: it writes the manifest as it "
       "ends; scenario-sweep status tells how far it is)",
       "a run is in progress: these are the figures merged before it; what "
       "it makes comes in as it ends"},
      {"a slice of 3", 2, 3,
       " (runs of its slices are in progress: once they have all ended, "
       "scenario-sweep merge makes it; scenario-sweep status tells how far "
       "they are)",
       "runs of its slices are in progress: these are the figures merged "
       "before them; what they make comes in once they have all ended and "
       "scenario-sweep merge joins it"},
  };
  for (const auto& c : kCases) {
    TempFolder temp;
    FolderLock lock;
    std::string err;
    bool busy = false;
    ASSERT_TRUE(lock.open(temp.path, &err, &busy)) << c.row << ": " << err;
    if (c.count != 0) {
      ASSERT_TRUE(lock.take_slice(c.index, c.count, &err)) << c.row;
    }
    lock.release_gate();
    EXPECT_EQ(manifest_maker(temp.path), c.maker) << c.row;
    EXPECT_EQ(runs_in_progress(temp.path),
              c.running.empty() ? "" : "'" + temp.path + "': " + c.running)
        << c.row;
  }
}
