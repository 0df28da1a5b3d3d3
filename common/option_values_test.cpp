/*
 * Pins down how the text of a command-line value is read or refused. The first three tests call
 * the readers of numbers, reals and lists directly, with tables of edge cases; the last two go
 * through read_option_value(), one comparing whole messages and the other the fields filled.
 * Outputs start from marker values, so that the tests also see whether a refused text left them
 * alone.
 */
#include "common/option_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

TEST(OptionValues, WholeNumbers) {
  // `number` counts only where `ok` is true; refused rows hold a 0 that is not compared. The
  // figures beside some refused rows are what 64-bit arithmetic would wrap to:
  // 18446744073709551625 is 2^64 + 9 and would come out as 9, which lies within the bounds, so the
  // bounds alone could not refuse it. The rows with leading zeros show that the count of digits
  // cannot decide either: 42 of them may still spell 2^64 - 1.
  const struct {
    const char* text;
    uint64_t low, high;
    bool ok;
    uint64_t number;
  } rows[] = {
      {"1", 1, 1024, true, 1},
      {"1024", 1, 1024, true, 1024},
      {"007", 1, 10, true, 7},
      {"18446744073709551615", 1, UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", 1, UINT64_MAX, false, 0},  // 2^64
      {"99999999999999999999999", 1, UINT64_MAX, false, 0},
      // Around 2^64: one past it must not wrap round to a small number.
      {"18446744073709551614", 0, UINT64_MAX, true, UINT64_MAX - 1},
      {"18446744073709551615", 0, UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", 0, UINT64_MAX, false, 0},   // 2^64: 0
      {"18446744073709551617", 1, UINT64_MAX, false, 0},   // 2^64 + 1: 1
      {"18446744073709551619", 1, 1024, false, 0},         // 3
      {"18446744073709551625", 0, UINT64_MAX, false, 0},   // 9
      {"18446744073709551620", 0, UINT64_MAX, false, 0},   // 4
      {"18446744073709551705", 0, UINT64_MAX, false, 0},   // 89
      {"28446744073709551615", 0, UINT64_MAX, false, 0},   // 20 digits
      {"99999999999999999999", 0, UINT64_MAX, false, 0},   // 20 digits
      {"184467440737095516150", 0, UINT64_MAX, false, 0},  // 21 digits
      {"184467440737095516160", 0, UINT64_MAX, false, 0},  // 21 digits
      {"036893488147419103233", 0, UINT64_MAX, false, 0},  // 2^65 + 1
      {"1844674407370955161", 0, UINT64_MAX, true, 1844674407370955161u},
      {"000000000000000000000018446744073709551615", 0, UINT64_MAX, true,
       UINT64_MAX},
      {"000000000000000000000000000001", 1, 1, true, 1},
      // Around each kind's limit: 2^32 - 1, 2^31 - 1 and the options' own.
      {"4294967295", 1, UINT32_MAX, true, UINT32_MAX},
      {"4294967296", 1, UINT32_MAX, false, 0},
      {"04294967296", 1, UINT32_MAX, false, 0},
      {"2147483647", 0, INT32_MAX, true, INT32_MAX},
      {"2147483648", 0, INT32_MAX, false, 0},
      {"100000", 1, 100000, true, 100000},
      {"100001", 1, 100000, false, 0},
      {"0", 0, 17, true, 0},
      {"0", 1, 1024, false, 0},
      {"1025", 1, 1024, false, 0},
      {"", 1, 1024, false, 0},
      {"+5", 1, 1024, false, 0},
      {"-5", 1, 1024, false, 0},
      {" 5", 1, 1024, false, 0},
      {"5 ", 1, 1024, false, 0},
      {"1e3", 1, 10000, false, 0},
      {"0x10", 1, 1024, false, 0},
      {"4.0", 1, 1024, false, 0},
  };
  for (const auto& row : rows) {
    // A marker that no accepted row expects: after a refusal it must still be there, so the output
    // is written on success alone.
    uint64_t number = 12345;
    EXPECT_EQ(read_whole_number(row.text, row.low, row.high, &number), row.ok)
        << row.text;
    EXPECT_EQ(number, row.ok ? row.number : 12345) << row.text;
  }
}

TEST(OptionValues, FiniteReals) {
  // strtod reports ERANGE for 1e-320, 1e-400 and 1e400 alike, so the result has to tell them
  // apart: a subnormal other than 0 is accepted, 0 is an underflow, and infinity is refused
  // without setting the underflow mark.
  const struct {
    const char* text;
    bool ok;
    double value;
    bool underflow;
  } rows[] = {
      {"2.5", true, 2.5, false},
      {"-2.5", true, -2.5, false},
      {"1e3", true, 1000, false},
      {"0x10", true, 16, false},  // as strtod reads it
      {" 5", true, 5, false},
      {"1e-320", true, 1e-320, false},  // subnormal: finite, though ERANGE
      {"4.9e-324", true, 4.9e-324, false},
      {"0", true, 0, false},
      {"1e-400", false, 0, true},
      {"1e400", false, 0, false},
      {"inf", false, 0, false},
      {"nan", false, 0, false},
      {"", false, 0, false},
      {"5 ", false, 0, false},
      {"5s", false, 0, false},
  };
  for (const auto& row : rows) {
    // As with the whole numbers, a refused text must leave this marker in place.
    double value = -7;
    // Starts as the opposite of what the row expects, so a call that did not set it would fail,
    // whether the answer is true or false.
    bool underflow = !row.underflow;
    EXPECT_EQ(read_finite_real(row.text, &value, &underflow), row.ok)
        << row.text;
    // The comparison is exact, down to the subnormals; no row expects a NaN, which would not equal
    // itself.
    EXPECT_EQ(value, row.ok ? row.value : -7) << row.text;
    EXPECT_EQ(underflow, row.underflow) << row.text;
  }
}

TEST(OptionValues, CommaListsAndAlternatives) {
  // An item from before the call shows that success replaces the list: appending would give four
  // items, not three.
  std::vector<std::string> items = {"left"};
  // Only commas separate items, so the blank in "on 2" stays part of its item.
  ASSERT_TRUE(read_comma_list("on1,on 2,x", &items));
  EXPECT_EQ(items, (std::vector<std::string>{"on1", "on 2", "x"}));
  ASSERT_TRUE(read_comma_list("one", &items));
  EXPECT_EQ(items, (std::vector<std::string>{"one"}));
  // An empty item is refused wherever it stands: alone, first, last or in the middle. The list is
  // refilled for each text and must come back unchanged, even where good items came before the
  // empty one.
  for (const char* bad : {"", ",", "a,", ",a", "a,,b"}) {
    items = {"left"};
    EXPECT_FALSE(read_comma_list(bad, &items)) << bad;
    EXPECT_EQ(items, (std::vector<std::string>{"left"})) << bad;
  }
  EXPECT_EQ(join_alternatives({"a"}), "a");
  EXPECT_EQ(join_alternatives({"a", "b"}), "a or b");
  EXPECT_EQ(join_alternatives({"table", "csv", "json"}), "table, csv or json");
  EXPECT_EQ(split_choices("zstd|gzip|none"),
            (std::vector<std::string>{"zstd", "gzip", "none"}));
}

// Every kind of value, accepted and refused, with the message in full.
TEST(OptionValues, ReadByKind) {
  // No alias is declared here, yet a row below passes "--jobs": the message uses the spelling
  // handed in, not the option's name.
  const OptionInfo jobs = count_option("-j", "N", 1, 1024, "");
  // Digits alone make a value a count. So 0 and 2^64 + 1 are refused as numbers and not taken for
  // node keys, while "on1," fails as a list. The empty text, having no digits, gets the message
  // that names both forms.
  const OptionInfo nodes =
      count_or_list_option("--nodes", "N|KEYS", 1, "node keys", "");
  // The three floors share one message and differ in its end: none, "from 0" or "above 0". A text
  // that underflows to 0 gets a reason of its own under this floor too, where 0 itself would be
  // allowed.
  const OptionInfo from = time_option("--from", TimeFloor::kNone, "");
  // "-0" is accepted, as negative zero compares equal to 0, while "-1" is refused.
  const OptionInfo overlap =
      time_option("--min-overlap", TimeFloor::kFromZero, "");
  const OptionInfo span = time_option("--span", TimeFloor::kAboveZero, "");
  const OptionInfo out = valued_option("--out", OptionKind::kPath, "DIR", "");
  const OptionInfo word = valued_option("--x", OptionKind::kWord, "PARAM", "");
  const OptionInfo by = list_option("--by", "PARAMS", "parameters", "");
  // The choices are matched with their case, so "JSON" is refused. The message turns the bars into
  // "table, csv or json" and shows an escape character as \x1B, so a quoted value cannot send
  // control codes to the terminal.
  const OptionInfo format =
      valued_option("--format", OptionKind::kChoice, "table|csv|json", "");
  const struct {
    // Points at the options above, which must outlive the table.
    const OptionInfo* info;
    const char* spelling;
    const char* text;
    const char* err;  // "" when it is read
  } rows[] = {
      {&jobs, "-j", "8", ""},
      {&jobs, "--jobs", "0", "--jobs takes a whole number from 1 to 1024: '0'"},
      {&jobs, "-j", "=4", "-j takes a whole number from 1 to 1024: '=4'"},
      {&jobs, "-j", "18446744073709551617",
       "-j takes a whole number from 1 to 1024: '18446744073709551617'"},
      {&nodes, "--nodes", "18446744073709551617",
       "--nodes takes a whole number from 1: '18446744073709551617'"},
      {&nodes, "--nodes", "18446744073709551615", ""},
      {&nodes, "--nodes", "3", ""},
      {&nodes, "--nodes", "on1,on7", ""},
      {&nodes, "--nodes", "0", "--nodes takes a whole number from 1: '0'"},
      {&nodes, "--nodes", "",
       "--nodes takes a count or node keys joined by "
       "commas: ''"},
      {&nodes, "--nodes", "on1,",
       "--nodes takes a count or node keys joined "
       "by commas: 'on1,'"},
      {&from, "--from", "-1e300", ""},
      {&from, "--from", "inf", "--from takes a finite number: 'inf'"},
      {&from, "--from", "1e-400",
       "--from takes a finite number: '1e-400' underflows to 0"},
      {&overlap, "--min-overlap", "0", ""},
      {&overlap, "--min-overlap", "1e-320", ""},
      {&overlap, "--min-overlap", "-1",
       "--min-overlap takes a finite number from 0: '-1'"},
      {&overlap, "--min-overlap", "-0", ""},
      {&span, "--span", "0", "--span takes a finite number above 0: '0'"},
      {&span, "--span", "1e-400",
       "--span takes a finite number above 0: '1e-400' underflows to 0"},
      {&out, "--out", "a dir", ""},
      {&out, "--out", "", "--out takes a non-empty path: ''"},
      {&word, "--x", "", ""},
      {&by, "--by", "n_nodes,seed", ""},
      {&by, "--by", "a,,b", "--by takes parameters joined by commas: 'a,,b'"},
      {&format, "--format", "json", ""},
      {&format, "--format", "JSON",
       "--format takes table, csv or json: 'JSON'"},
      {&format, "--format", "\x1b[2J",
       "--format takes table, csv or json: '\\x1B[2J'"},
  };
  for (const auto& row : rows) {
    // Both are made anew for each row, so neither a message nor a value can carry over from the
    // row before.
    OptionValue value;
    std::string err;
    const bool ok =
        read_option_value(*row.info, row.spelling, row.text, &value, &err);
    // A row expects success exactly when its message is empty, so one column gives both the result
    // and the text.
    EXPECT_EQ(ok, *row.err == '\0') << row.spelling << " " << row.text;
    EXPECT_EQ(err, row.err) << row.spelling << " " << row.text;
    // These two hold for refused rows as well: the value is marked as given, and its text kept as
    // typed, before or despite the refusal.
    EXPECT_TRUE(value.given) << row.spelling << " " << row.text;
    EXPECT_EQ(value.text, row.text) << row.spelling << " " << row.text;
  }
}

// What a value is read as, kind by kind.
TEST(OptionValues, ReadValues) {
  std::string err;
  OptionValue value;
  ASSERT_TRUE(read_option_value(
      count_or_list_option("--nodes", "N|KEYS", 1, "node keys", ""), "--nodes",
      "12", &value, &err));
  EXPECT_EQ(value.count, 12u);
  // A count leaves the list empty, which is how a caller can tell the two forms of this option
  // apart.
  EXPECT_TRUE(value.items.empty());
  // Reset so that the count of 12 and its text do not linger into the next reading.
  value = OptionValue();
  // One item that is not all digits makes the whole value a list, and the "12" in it stays text.
  ASSERT_TRUE(read_option_value(
      count_or_list_option("--nodes", "N|KEYS", 1, "node keys", ""), "--nodes",
      "on1,12", &value, &err));
  EXPECT_EQ(value.items, (std::vector<std::string>{"on1", "12"}));
  value = OptionValue();
  ASSERT_TRUE(read_option_value(
      valued_option("--compress", OptionKind::kChoice, "zstd|gzip|none", ""),
      "--compress", "none", &value, &err));
  // Choices are counted from 0: zstd is 0, gzip 1 and none 2.
  EXPECT_EQ(value.count, 2u);  // the index of the choice
  // The largest finite double is the upper edge: it must be read exactly and not refused as
  // infinite. The value is not reset first, as only its time is looked at.
  ASSERT_TRUE(
      read_option_value(time_option("--span", TimeFloor::kAboveZero, ""),
                        "--span", "1.7976931348623157e308", &value, &err));
  EXPECT_EQ(value.time, DBL_MAX);
}

}  // namespace
