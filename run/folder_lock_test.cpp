#include "run/folder_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "tests/sweep_fixture.h"

namespace {

// What holds or asks for a folder: a run of slice K/M, or a merge (0/0).
struct Holder {
  uint32_t index, count;
};
constexpr Holder kMerge = {0, 0};

// Takes `holder` of `dir` into *lock; returns whether it could, and lets
// the gate go either way.
bool take(const std::string& dir, const Holder& holder, FolderLock* lock,
          std::string* err) {
  bool busy = false;
  if (!lock->open(dir, err, &busy)) return false;
  const bool taken = holder.count == 0
                         ? lock->take_whole(err)
                         : lock->take_slice(holder.index, holder.count, err);
  lock->release_gate();
  return taken;
}

}  // namespace

TEST(FolderLock, SlicesOfOneCountShareTheFolderAndNothingElseDoes) {
  const struct {
    std::vector<Holder> held;
    Holder asked;
    bool taken;
  } kCases[] = {
      {{{1, 3}, {3, 3}}, {2, 3}, true},  // 0: the other slices of 3
      {{{1, 3}}, {1, 3}, false},         // 1: the same slice twice
      {{{1, 1}}, {1, 1}, false},         // 2: two whole runs
      {{{1, 3}}, {1, 2}, false},         // 3: another count
      {{{2, 2}}, {1, 1}, false},         // 4: a whole run beside a slice
      {{{1, 1}}, {2, 3}, false},         // 5: a slice beside a whole run
      {{{1, 3}}, kMerge, false},         // 6: a merge beside a run
      {{kMerge}, {1, 3}, false},         // 7: a run beside a merge
      {{kMerge}, kMerge, false},         // 8: two merges
      {{{1000000, 1000000}}, {1, 1000000}, true},  // 9: the most slices
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    TempFolder temp;
    std::vector<std::unique_ptr<FolderLock>> held;
    std::string err;
    for (const Holder& holder : c.held) {
      held.push_back(std::make_unique<FolderLock>());
      ASSERT_TRUE(take(temp.path, holder, held.back().get(), &err))
          << "row " << row << ": " << err;
    }
    auto asked = std::make_unique<FolderLock>();
    EXPECT_EQ(take(temp.path, c.asked, asked.get(), &err), c.taken)
        << "row " << row;
    if (!c.taken) {
      EXPECT_EQ(err, "'" + temp.path +
                         "' is busy: another run or merge works in it; wait "
                         "for it to end")
          << "row " << row;
    }
    // Once the holders have gone, anything may take the folder.
    held.clear();
    asked.reset();
    FolderLock later;
    EXPECT_TRUE(take(temp.path, c.asked, &later, &err))
        << "row " << row << ": " << err;
    EXPECT_EQ(later.whole(), c.asked.count <= 1) << "row " << row;
  }
}

TEST(FolderLock, TheGateWaitsForItsHolderAndALinkIsNeverFollowed) {
  TempFolder temp;
  FolderLock first, second;
  std::string err;
  bool busy = false;
  ASSERT_TRUE(first.open(temp.path, &err, &busy)) << err;
  // The gate held for a tenth of a second: the second waits for it.
  std::thread holder([&first] {
    usleep(100 * 1000);
    first.release_gate();
  });
  EXPECT_TRUE(second.open(temp.path, &err, &busy)) << err;
  holder.join();

  TempFolder planted;
  put_file(planted.path + "/target", "mine\n");
  ASSERT_EQ(symlink((planted.path + "/target").c_str(),
                    (planted.path + "/" + kLockFile).c_str()),
            0);
  FolderLock linked;
  EXPECT_FALSE(linked.open(planted.path, &err, &busy));
  EXPECT_FALSE(busy);
  EXPECT_EQ(err, "cannot open '" + planted.path +
                     "/.sweep.lock': Too many levels of symbolic links");
}
