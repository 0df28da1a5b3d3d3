#include "view/page_encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace

TEST(PageEncoding, EncodesWakeupsCompactly) {
  const struct {
    const char* name;
    std::vector<double> starts, lengths;
    const char* bytes;  // in hex
  } kRows[] = {
      // Mode 0: count 3; start differences 5, 10, -3 as zigzag (10, 20, 5);
      // lengths in runs: 2 runs, (4 x 2), (7 x 1).
      {"whole numbers",
       {5, 15, 12},
       {4, 4, 7},
       "0003"
       "0a1405"
       "02"
       "0402"
       "0701"},
      // A difference of 300 takes two bytes: 600 = 0xd8 0x04.
      {"a long step",
       {300},
       {0},
       "0001"
       "d804"
       "01"
       "0001"},
      {"none",
       {},
       {},
       "0000"
       "00"},
  };
  for (const auto& row : kRows) {
    std::string out;
    encode_wakeups(row.starts, row.lengths, &out);
    EXPECT_EQ(hex(out), row.bytes) << row.name;
  }
  // Mode 1, for anything but whole numbers: the doubles as they are.
  std::string out;
  encode_wakeups({0.5}, {2}, &out);
  ASSERT_EQ(out.size(), 2u + 16u);
  EXPECT_EQ(out[0], 1);
  double start = 0, length = 0;
  std::memcpy(&start, out.data() + 2, 8);
  std::memcpy(&length, out.data() + 10, 8);
  EXPECT_EQ(start, 0.5);
  EXPECT_EQ(length, 2);
}

TEST(PageEncoding, Base64AsTheRfcSays) {
  const struct {
    const char* in;
    const char* out;
  } kRows[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {"\xff\xfe", "//4="}};
  for (const auto& row : kRows) {
    EXPECT_EQ(base64(row.in), row.out) << row.in;
  }
}

// The data's parts: each base64 of its own (a multiple of 4 characters but
// the last), joined by the text between, the whole when it fits.
TEST(PageEncoding, CutsTheTextIntoPartsOfWholeQuads) {
  const struct {
    const char* text;
    size_t part;
    const char* expected;
  } rows[] = {
      {"", 8, ""},
      {"AAAA", 8, "AAAA"},
      {"AAAABBBB", 8, "AAAABBBB"},
      {"AAAABBBBCC==", 8, "AAAABBBB|CC=="},
      {"AAAABBBBCC==", 4, "AAAA|BBBB|CC=="},
      {"AAAABBBBCC==", 7, "AAAA|BBBB|CC=="},
      {"AAAABBBBCCCC", 12, "AAAABBBBCCCC"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(in_parts(row.text, row.part, "|"), row.expected)
        << row.text << " in parts of " << row.part;
  }
}
