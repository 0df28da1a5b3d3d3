/*
 * Tests the three steps from Slurm's configuration to a yes or no for an array job: parsing the
 * text, running scontrol for it, and comparing a number of slices with the limit. Each test walks
 * a table and names the failing row by its index. The middle test puts a fake scontrol script in a
 * temporary folder, so it needs no Slurm.
 */
#include "run/slurm_config.h"

#include <gtest/gtest.h>

#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

TEST(SlurmConfig, ReadsMaxArraySizeFromScontrolsLines) {
  // Row 9 holds 2^64, one more than a uint64_t can take, and must be refused rather than wrapped
  // to 0.
  const struct {
    const char* text;
    bool read;
    const char* size_or_message;
  } kCases[] = {
      {"Configuration data as of 2027-01-03T06:00:00\n"
       "MaxArrayTaskCount       = 5\n"
       "MaxArraySize            = 1001\n"
       "MaxJobCount             = 10000\n",
       true, "1001"},                                          // 0
      {"MaxArraySize=40\r\n", true, "40"},                     // 1
      {"MaxArraySize = 0\n", true, "0"},                       // 2: no arrays
      {"MaxArraySize            = 4000001", true, "4000001"},  // 3: no end
      {"MaxArraySizeX = 7\nMaxArraySize = 9\n", true, "9"},    // 4
      {"MaxJobCount = 10000\n", false,
       "scontrol's configuration has no MaxArraySize"},             // 5
      {"", false, "scontrol's configuration has no MaxArraySize"},  // 6
      {"MaxArraySize = (null)\n", false,
       "scontrol's MaxArraySize is no whole number: 'MaxArraySize = "
       "(null)'"},  // 7
      {"MaxArraySize = -1\n", false,
       "scontrol's MaxArraySize is no whole number: 'MaxArraySize = -1'"},
      {"MaxArraySize = 18446744073709551616\n", false,
       "scontrol's MaxArraySize is no whole number: 'MaxArraySize = "
       "18446744073709551616'"},  // 9
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    // No row expects 77, so a size that was never written shows up.
    uint64_t size = 77;
    std::string err;
    EXPECT_EQ(read_max_array_size(c.text, &size, &err), c.read)
        << "row " << row;
    // One column serves both outcomes: the size as digits where the read succeeds, else the whole
    // message.
    EXPECT_EQ(c.read ? std::to_string(size) : err, c.size_or_message)
        << "row " << row;
  }
}

TEST(SlurmConfig, AsksScontrolOrSaysWhyItTakesTheDefault) {
  // Row 0's script exits with 9 on other arguments, which would give the default 1001 instead of
  // 40. In row 1 the error already begins with the tool's name, so the name is not put before it
  // again.
  const struct {
    const char* scontrol;  // the fake's script; null: none on PATH
    uint64_t size;
    const char* note;
  } kCases[] = {
      {"[ \"$*\" = 'show config' ] || exit 9\n"
       "echo 'MaxArraySize            = 40'\n",
       40, ""},  // 0
      {"echo 'scontrol: error: Unable to contact slurm controller' >&2\n"
       "exit 1\n",
       1001,
       "cannot ask Slurm for its MaxArraySize (scontrol: error: Unable to "
       "contact slurm controller (exit status 1)); taking Slurm's default, "
       "1001"},  // 1
      {"echo 'MaxJobCount = 3'\n", 1001,
       "cannot ask Slurm for its MaxArraySize (scontrol's configuration has "
       "no MaxArraySize); taking Slurm's default, 1001"},  // 2
      {nullptr, 1001,
       "cannot ask Slurm for its MaxArraySize (cannot run scontrol: No such "
       "file or directory); taking Slurm's default, 1001"},  // 3
      {"exec /bin/sleep 30\n", 1001,
       "cannot ask Slurm for its MaxArraySize (scontrol did not answer in "
       "0.3 s); taking Slurm's default, 1001"},  // 4: bounded in time
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    TempFolder temp;
    // The folder is made anew for each row, so the null row finds no script left by an earlier
    // one.
    if (c.scontrol != nullptr) put_script(temp.path, "scontrol", c.scontrol);
    PathSetting path(temp.path);
    uint64_t size = 0;
    // Starts filled, so row 0 also checks that a successful call clears the note.
    std::string note = "x";
    // Row 4's script sleeps for 30 s and must be cut off after 0.3 s; the other scripts have to
    // answer within that time.
    ask_max_array_size(0.3, &size, &note);
    EXPECT_EQ(size, c.size) << "row " << row;
    EXPECT_EQ(note, c.note) << "row " << row;
  }
}

TEST(SlurmConfig, AnArrayFitsUpToMaxArraySizeTasks) {
  // Row 2 asks for 5000 but has 1010 slices: the slices are what exceeds 1001, while the message
  // names the 5000.
  const struct {
    uint64_t asked, slices, max;
    const char* message;  // "": fits
  } kCases[] = {
      {1001, 1001, 1001, ""},  // 0: indices 0 to 1000
      {1002, 1002, 1001, "--slices 1002: this Slurm's MaxArraySize is 1001"},
      {5000, 1010, 1001, "--slices 5000: this Slurm's MaxArraySize is 1001"},
      {0, 100, 100, ""},  // 3
      {0, 1, 0, "this Slurm's MaxArraySize is 0: it takes no array job"},
      {1, 1, 0,
       "--slices 1: this Slurm's MaxArraySize is 0: it takes no array job"},
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    std::string err;
    EXPECT_EQ(slices_fit(c.asked, c.slices, c.max, &err), *c.message == '\0')
        << "row " << row;
    // Where the array fits, this also checks that err was left empty.
    EXPECT_EQ(err, c.message) << "row " << row;
  }
}

}  // namespace
