#include "run/task_names.h"

#include <gtest/gtest.h>

#include "run/grid_file.h"

namespace {

// A grid of the example's values with bitrate's given as `bitrates`,
// n_nodes 2, 3 and seed 1.
SweepGrid grid_of_bitrates(const std::string& bitrates) {
  SweepGrid grid, over;
  std::string err;
  EXPECT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  EXPECT_TRUE(read_setting("bitrate=" + bitrates, &over, &err)) << err;
  EXPECT_TRUE(read_setting("n_nodes=2,3", &over, &err)) << err;
  EXPECT_TRUE(read_setting("seed=1", &over, &err)) << err;
  override_grid(over, &grid);
  return grid;
}

}  // namespace

// A name's parts: bytes other than letters, digits, '.', '+' and '-' as
// %HH, '~' among them, which only a digest's name has plain.
TEST(DocumentName, NamesEachValueApart) {
  const SweepGrid grid =
      grid_of_bitrates("a.b+c-D9, 1 Mb/s, x~y, 100%, _, \xC3\xA9, seed-1_n");
  const ValueTexts texts = value_texts(grid);
  const char* const kNames[] = {
      "n_nodes-3_bitrate-a.b+c-D9.json",   "n_nodes-3_bitrate-1%20Mb%2Fs.json",
      "n_nodes-3_bitrate-x%7Ey.json",      "n_nodes-3_bitrate-100%25.json",
      "n_nodes-3_bitrate-%5F.json",        "n_nodes-3_bitrate-%C3%A9.json",
      "n_nodes-3_bitrate-seed-1%5Fn.json",
  };
  SweepTask task;
  task.choice[param::kNodes] = 1;
  for (uint32_t b = 0; b < 7; ++b) {
    SCOPED_TRACE(kNames[b]);
    task.choice[param::kBitrate] = b;
    EXPECT_EQ(document_name(texts, task, document_suffix(Compression::kNone)),
              kNames[b]);
  }
  EXPECT_STREQ(document_suffix(Compression::kZstd), ".json.zst");
  EXPECT_STREQ(document_suffix(Compression::kGzip), ".json.gz");
}

// A name longer than a file's may be keeps its leading whole parts that
// fit, then '~' and 16 digits of FNV-1a and SplitMix64's finaliser of the
// whole name (worked out apart for this one).
TEST(DocumentName, OneTooLongIsShortenedToADigest) {
  const std::string fits(218, 'b');  // with "n_nodes-2_bitrate-", 241
  const SweepGrid grid = grid_of_bitrates(fits + "," + fits + "b");
  const ValueTexts texts = value_texts(grid);
  SweepTask task;
  EXPECT_EQ(document_name(texts, task, ".json"),
            "n_nodes-2_bitrate-" + fits + ".json");
  EXPECT_EQ(document_name(texts, task, ".json").size(), kMostNameBytes);
  task.choice[param::kBitrate] = 1;
  const std::string name = document_name(texts, task, ".json");
  EXPECT_EQ(name, "n_nodes-2~" + std::string("b78670d72318526d") + ".json");
}

// The point a seed is derived from: every parameter but the seed, a line
// each.
TEST(SeedPoint, HoldsEveryParameterButTheSeed) {
  const SweepGrid grid = grid_of_bitrates("1 Mb/s");
  SweepTask task;
  task.choice[param::kNodes] = 1;
  std::string point = "left over";
  seed_point(value_texts(grid), task, &point);
  EXPECT_EQ(point,
            "simtime=25\nwakeupevery=10\nwakeupfor=4\nn_nodes=3\n"
            "extended=true\nhint=false\npoff=0\npon=2.5\nprx=0.00002\n"
            "ptx=1.5e-7\ndatasize=32\nbitrate=1 Mb/s\nhintsize=16\n"
            "latency=0.5");
}
