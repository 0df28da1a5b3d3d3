/*
 * Runs open, cut and append in the order an owner uses them, over an absent, a whole and a torn
 * file, then checks that a symbolic link is refused.
 */
#include "common/append_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/file_text.h"
#include "tests/test_kit.h"

TEST(AppendFile, ReadsWhatItHoldsThenCutsAndAdds) {
  TempFolder temp;
  const std::string path = temp.path + "/f";
  const struct {
    const char* name;
    bool present;
    std::string before;
    // The count of bytes kept from the front: 4 of the six in "abc\nde" leaves "abc\n".
    size_t cut;
    std::string after;  // once cut and "z" added
  } kCases[] = {
      {"absent", false, "", 0, "z"},
      {"held", true, "abc\nde", 6, "abc\ndez"},
      {"torn tail", true, "abc\nde", 4, "abc\nz"},
  };
  for (const auto& c : kCases) {
    ::unlink(path.c_str());
    std::string err;
    if (c.present) {
      ASSERT_TRUE(write_file_atomically(path, c.before, 0644, &err)) << err;
    }
    AppendFile file;
    std::string text;
    ASSERT_TRUE(file.open(path, 100, &text, &err)) << c.name << ": " << err;
    EXPECT_EQ(text, c.before) << c.name;
    ASSERT_TRUE(file.cut(c.cut, &err)) << c.name << ": " << err;
    ASSERT_TRUE(file.append("z", &err)) << c.name << ": " << err;
    EXPECT_EQ(read_file(path), c.after) << c.name;
  }
  // Never through a link planted where the file goes.
  ::unlink(path.c_str());
  // The target does not exist, and need not: the link itself makes the open fail with ELOOP, whose
  // system text the message below expects.
  ASSERT_EQ(::symlink((temp.path + "/elsewhere").c_str(), path.c_str()), 0);
  AppendFile linked;
  std::string text, err;
  EXPECT_FALSE(linked.open(path, 100, &text, &err));
  EXPECT_EQ(err,
            "cannot open '" + path + "': Too many levels of symbolic links");
}
