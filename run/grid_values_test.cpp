/*
 * Checks the reading of parameter values from the outside, through parse_values, values_text and
 * trim_blanks. The main table feeds one text per row to parse_values and compares either the list
 * written back by values_text or the exact error message, so that a row covers both directions or
 * the wording of a refusal. The other tests look at what the table cannot show: the number stored
 * beside the text, and which bytes count as blanks.
 */
#include "run/grid_values.h"

#include <gtest/gtest.h>

namespace {

// The name must be one of kParameters: the index is used as it comes, and parameter_index gives -1
// for an unknown name.
const GridParameter& parameter_named(const char* name) {
  return kParameters[parameter_index(name)];
}

}  // namespace

TEST(ParseValues, ReadsOnlyWhatIsPlainlyMeant) {
  // Many rows stand in pairs on either side of a limit, such as 4294967295 and 4294967296.
  // 18446744073709551617 is 2^64 + 1 and would become 1 if it wrapped. Accepted integers come back
  // in their normal form: 010 as 10, and "1..2" as "1, 2" because two numbers make no range. Reals
  // come back as typed, so "-1E+2" stays. 2.2250738585072014e-308 is the smallest normal double
  // and is accepted, and 0e-400 is a true zero, not an underflow.
  const struct {
    const char* name;
    const char* values;
    const char* expected;  // values_text of what was read, or the message
    // Says which of its two meanings `expected` has in the row.
    bool ok;
  } kRows[] = {
      {"seed", "1..5", "1..5", true},
      {"seed", "-3, 7, 1..2", "-3, 7, 1, 2", true},
      {"seed", "-2147483648", "-2147483648", true},
      {"seed", "2147483648",
       "seed: outside -2147483648 to 2147483647: "
       "'2147483648'",
       false},
      {"wakeupfor", " 1,2, 5 ,10,20", "1, 2, 5, 10, 20", true},
      {"wakeupfor", "-3", "wakeupfor: not a whole decimal number: '-3'", false},
      {"wakeupfor", "2147483648",
       "wakeupfor: outside 0 to 2147483647: '2147483648'", false},
      {"wakeupevery", "1e2", "wakeupevery: not a whole decimal number: '1e2'",
       false},
      {"wakeupevery", "4.5", "wakeupevery: not a whole decimal number: '4.5'",
       false},
      {"wakeupevery", "0", "wakeupevery: outside 1 to 4294967295: '0'", false},
      {"wakeupevery", "4294967295", "4294967295", true},
      {"wakeupevery", "4294967296",
       "wakeupevery: outside 1 to 4294967295: '4294967296'", false},
      {"wakeupevery", "004294967295", "4294967295", true},  // 12 digits
      {"wakeupevery", "999999999999",
       "wakeupevery: outside 1 to 4294967295: '999999999999'", false},
      {"wakeupevery", "1000000000000",
       "wakeupevery: not a whole decimal number: '1000000000000'", false},
      // Past 2^63 and 2^64: refused, never wrapped round to a small number.
      {"wakeupevery", "9223372036854775809",
       "wakeupevery: not a whole decimal number: '9223372036854775809'", false},
      {"wakeupevery", "18446744073709551617",
       "wakeupevery: not a whole decimal number: '18446744073709551617'",
       false},
      {"n_nodes", "18446744073709551616",
       "n_nodes: not a whole decimal number: '18446744073709551616'", false},
      {"wakeupfor", "2147483647", "2147483647", true},
      {"seed", "2147483647", "2147483647", true},
      {"seed", "-2147483649",
       "seed: outside -2147483648 to 2147483647: '-2147483649'", false},
      {"seed", "-18446744073709551615",
       "seed: not a whole decimal number: '-18446744073709551615'", false},
      {"n_nodes", "0x10", "n_nodes: not a whole decimal number: '0x10'", false},
      {"n_nodes", "010", "10", true},
      {"n_nodes", "10,010", "n_nodes: listed twice: '010'", false},
      {"n_nodes", "1,,2", "n_nodes: an empty value: '1,,2'", false},
      {"n_nodes", "5..1", "n_nodes: a range that runs backwards: '5..1'",
       false},
      {"n_nodes", "0..1000000",
       "n_nodes: more than 1000000 values: '0..1000000'", false},
      {"extended", "True", "extended: neither true nor false: 'True'", false},
      {"hint", "true,false", "true, false", true},
      {"pon", "20uW", "pon: not a decimal number: '20uW'", false},
      {"pon", "inf", "pon: not a decimal number: 'inf'", false},
      {"pon", "nan", "pon: not a decimal number: 'nan'", false},
      {"pon", "0x1p4", "pon: not a decimal number: '0x1p4'", false},
      {"pon", "1e400", "pon: outside the range of a double: '1e400'", false},
      {"pon", "-1e400", "pon: outside the range of a double: '-1e400'", false},
      // Too small for a double: "underflows", as the generator says.
      {"pon", "1e-320", "pon: underflows the range of a double: '1e-320'",
       false},
      {"pon", "4.9e-324", "pon: underflows the range of a double: '4.9e-324'",
       false},
      {"pon", "1e-400", "pon: underflows the range of a double: '1e-400'",
       false},
      {"pon", "-1e-320", "pon: underflows the range of a double: '-1e-320'",
       false},
      {"pon", "2.2250738585072014e-308, 0e-400",
       "2.2250738585072014e-308, 0e-400", true},
      {"pon", "2.5, .5, 1.5e-7, -1E+2", "2.5, .5, 1.5e-7, -1E+2", true},
      {"pon", "2.5,2.50", "pon: listed twice: '2.50'", false},
      {"pon", "1.", "1.", true},
      {"pon", "", "pon: an empty value: ''", false},
      {"bitrate", "250kbps, 1 Mbit/s", "250kbps, 1 Mbit/s", true},
      {"bitrate", "a\tb", "bitrate: not one line of UTF-8 text: 'a\\x09b'",
       false},
      {"bitrate", "\xff", "bitrate: not one line of UTF-8 text: '\\xFF'",
       false},
  };
  for (const auto& row : kRows) {
    // Made afresh for each row, so no message or value of an earlier row can satisfy a later one.
    std::vector<ParameterValue> values;
    std::string err;
    const bool ok =
        parse_values(parameter_named(row.name), row.values, &values, &err);
    EXPECT_EQ(ok, row.ok) << row.name << "=" << row.values << ": " << err;
    // When ok differs from the row, this compares the other kind of text and fails as well, which
    // shows in the output what was really read or said.
    EXPECT_EQ(ok ? values_text(parameter_named(row.name), values) : err,
              row.expected)
        << row.name << "=" << row.values;
  }
}

TEST(ParseValues, IntegersCarryTheirExactValue) {
  std::vector<ParameterValue> values;
  std::string err;
  // ASSERT rather than EXPECT, because values[0] does not exist when the reading fails.
  ASSERT_TRUE(
      parse_values(parameter_named("n_nodes"), "4294967295", &values, &err));
  // A float would round this to 4294967296, so the test fails if the number is ever narrowed.
  EXPECT_EQ(values[0].number, 4294967295.0);
  // The same vector serves again: parse_values clears it first, so values[0] is the new value and
  // not the one before.
  ASSERT_TRUE(
      parse_values(parameter_named("seed"), "-2147483648", &values, &err));
  EXPECT_EQ(values[0].number, -2147483648.0);
}

// Blanks are spaces and tabs; a '\r' is a value's own byte, which the
// reading of a value then refuses where it does not belong.
TEST(TrimBlanks, CutsSpacesAndTabsAlone) {
  // A '\r' also shields the blanks behind it: "\r a \r" stays whole, and "a \r " loses only its
  // last space. A text of blanks alone ends up empty.
  const struct {
    const char* text;
    const char* trimmed;
  } kRows[] = {
      {" \ta b\t ", "a b"},   {"", ""},          {" \t ", ""}, {"a\r", "a\r"},
      {"\r a \r", "\r a \r"}, {"a \r ", "a \r"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(trim_blanks(row.text), row.trimmed);
  }
  std::vector<ParameterValue> values;
  std::string err;
  // The '\r' survives the trimming and is then refused by read_integer, as it is no digit.
  EXPECT_FALSE(parse_values(parameter_named("n_nodes"), "1\r", &values, &err));
  // The blanks before the comma and the tab after it are cut from their items, so both numbers are
  // read.
  EXPECT_TRUE(
      parse_values(parameter_named("n_nodes"), " 1 ,\t2", &values, &err));
  EXPECT_EQ(values.size(), 2u);
}
