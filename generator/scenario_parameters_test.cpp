/*
 * The conversions are tested first, each against a table of texts with the value or the exact
 * message expected. The parser is then tested on complete argument lists, where the example
 * arguments stand in for whatever a case does not override. Since the tables already pin the
 * wording, the parser tests check what it adds: which field each argument fills, the name put
 * before a message, and the stop at the first refusal. The argument count of 16 passed to it is
 * the program name plus fifteen.
 */
#include "generator/scenario_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/example_arguments.h"

namespace {

// Reading stops at the first character that is not a decimal digit, so "3.9" gives 3 and "0x10"
// gives the 0 before the x. A text with no number gives 0, the same as a real zero.
TEST(Conversions, LenientInteger) {
  const struct {
    const char* text;
    int32_t value;
  } rows[] = {
      {"12abc", 12},
      {" +7", 7},
      {"3.9", 3},
      {"0x10", 0},
      {"abc", 0},
      {"-", 0},
      {"", 0},
      {"-5", -5},
      {"\t\n 42", 42},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(convert_lenient_integer(row.text), row.value) << row.text;
  }
}

// Trailing text is accepted as in the lenient conversion; what differs is that a text without
// digits is refused. 2147483648 is INT32_MAX + 1 and falls to the range comparison where long has
// 64 bits, while 99999999999999999999 exceeds even such a long and is caught through ERANGE. The
// last row shows that a control byte is escaped in the message.
TEST(Conversions, StrictInteger) {
  const struct {
    const char* text;
    bool accepted;
    int32_t value;
    const char* err;
  } rows[] = {
      {"12abc", true, 12, ""},
      {"0x10", true, 0, ""},
      {"-1", true, -1, ""},
      {" 4", true, 4, ""},
      {"2147483647", true, INT32_MAX, ""},
      {"-2147483648", true, INT32_MIN, ""},
      {"2147483648", false, 0,
       "not an integer in the signed 32-bit range: '2147483648'"},
      {"-2147483649", false, 0,
       "not an integer in the signed 32-bit range: '-2147483649'"},
      {"99999999999999999999", false, 0,
       "not an integer in the signed 32-bit range: '99999999999999999999'"},
      {"", false, 0, "not an integer: ''"},
      {" ", false, 0, "not an integer: ' '"},
      {"+", false, 0, "not an integer: '+'"},
      {"abc", false, 0, "not an integer: 'abc'"},
      {"\x1b[2J", false, 0, "not an integer: '\\x1B[2J'"},
  };
  for (const auto& row : rows) {
    int32_t value = 0;
    std::string err;
    EXPECT_EQ(convert_strict_integer(row.text, &value, &err), row.accepted)
        << row.text;
    // A refusal leaves the value untouched, so only the message is compared then.
    if (row.accepted) {
      EXPECT_EQ(value, row.value) << row.text;
    } else {
      EXPECT_EQ(err, row.err) << row.text;
    }
  }
}

// 2.2250738585072014e-308 is the smallest normal double and is accepted; 4e-320 lies below it,
// where a double loses precision, and is refused as an underflow. The -1e400 row needs the
// magnitude, not the sign, to decide that it overflows.
TEST(Conversions, StrictReal) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    bool accepted;
    double value;
    const char* err;
  } rows[] = {
      {"2.5s", true, 2.5, ""},
      {"1e2", true, 100, ""},
      {"0x1p4", true, 16, ""},
      {" -0.5", true, -0.5, ""},
      {".5", true, 0.5, ""},
      {"-INFINITY", true, -inf, ""},
      {"inf", true, inf, ""},
      {"2.2250738585072014e-308", true, 2.2250738585072014e-308, ""},
      {"", false, 0, "not a number: ''"},
      {".", false, 0, "not a number: '.'"},
      {"-", false, 0, "not a number: '-'"},
      {"abc", false, 0, "not a number: 'abc'"},
      {"1e400", false, 0, "overflows the range of a double: '1e400'"},
      {"-1e400", false, 0, "overflows the range of a double: '-1e400'"},
      {"1e-400", false, 0, "underflows the range of a double: '1e-400'"},
      {"4e-320", false, 0, "underflows the range of a double: '4e-320'"},
  };
  for (const auto& row : rows) {
    double value = 0;
    std::string err;
    EXPECT_EQ(convert_strict_real(row.text, &value, &err), row.accepted)
        << row.text;
    if (row.accepted) {
      EXPECT_EQ(value, row.value) << row.text;
    } else {
      EXPECT_EQ(err, row.err) << row.text;
    }
  }
  // NaN is kept out of the table because it compares unequal even to itself, so EXPECT_EQ could
  // not pass.
  double value = 0;
  std::string err;
  ASSERT_TRUE(convert_strict_real("nan", &value, &err));
  EXPECT_TRUE(std::isnan(value));
}

// Refused are the byte sequences that UTF-8 forbids, each kind once or more. In the last row the
// message keeps the valid two-byte character as it is and escapes only the stray byte and the
// control byte after it.
TEST(Conversions, Text) {
  const struct {
    const char* text;
    bool accepted;
    const char* err;
  } rows[] = {
      {"250kbps", true, ""},
      {"", true, ""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1", true, ""},  // 2, 3, 4 bytes
      {"\x01\t", true, ""},  // control bytes are JSON's to escape
      {"\xff", false, "not valid UTF-8: '\\xFF'"},
      {"ab\xc3", false, "not valid UTF-8: 'ab\\xC3'"},       // cut short
      {"\xc0\xaf", false, "not valid UTF-8: '\\xC0\\xAF'"},  // overlong
      {"\xed\xa0\x80", false,
       "not valid UTF-8: '\\xED\\xA0\\x80'"},  // surrogate
      {"\xf4\x90\x80\x80", false,
       "not valid UTF-8: '\\xF4\\x90\\x80\\x80'"},  // above U+10FFFF
      {"\xc3\xa9\x80\x1b", false, "not valid UTF-8: '\xc3\xa9\\x80\\x1B'"},
  };
  for (const auto& row : rows) {
    std::string value;
    std::string err;
    EXPECT_EQ(convert_text(row.text, &value, &err), row.accepted) << row.text;
    // An accepted text must come back byte for byte, control bytes included.
    if (row.accepted) {
      EXPECT_EQ(value, row.text);
    } else {
      EXPECT_EQ(err, row.err);
    }
  }
}

// Unlike the numbers, a flag tolerates no trailing text: "true " and "truex" are false. No text is
// refused, so a misspelt flag reads as false.
TEST(Conversions, Flag) {
  EXPECT_TRUE(convert_flag("true"));
  for (const char* text : {"True", "TRUE", "1", "yes", "true ", "", "truex"}) {
    EXPECT_FALSE(convert_flag(text)) << text;
  }
}

// The seed is the signed field and stays -5, while n_nodes and datasize are unsigned and turn -1
// into 2^32 - 1. The quotes and the backslash of the bitrate are stored raw; escaping them belongs
// to the rendering of the JSON.
TEST(ParseScenarioParameters, FillsEveryField) {
  const std::vector<std::string> args =
      example_arguments({{param::kSeed, "-5"},
                         {param::kNodes, "-1"},
                         {param::kDatasize, "-1"},
                         {param::kBitrate, "a \"b\"\\"}});
  const std::vector<const char*> argv = argument_vector(args);
  ScenarioParameters p;
  std::string err;
  ASSERT_TRUE(parse_scenario_parameters(16, argv.data(), &p, &err)) << err;
  EXPECT_EQ(p.seed, -5);
  EXPECT_EQ(p.simtime, 25);
  EXPECT_EQ(p.wakeupevery, 10u);
  EXPECT_EQ(p.wakeupfor, 4u);
  EXPECT_EQ(p.n_nodes, 4294967295u);
  EXPECT_TRUE(p.extended);
  EXPECT_FALSE(p.hint);
  EXPECT_EQ(p.poff, 0);
  EXPECT_EQ(p.pon, 2.5);
  EXPECT_EQ(p.prx, 2e-5);
  EXPECT_EQ(p.ptx, 1.5e-7);
  EXPECT_EQ(p.datasize, 4294967295u);
  EXPECT_EQ(p.bitrate, "a \"b\"\\");
  EXPECT_EQ(p.hintsize, 16u);
  EXPECT_EQ(p.latency, 0.5);
}

// wakeupfor is checked as a signed number and only then cast to unsigned. The upper half of its
// range is thus reached through negative texts: "-2147483648" gives 2147483648, although the text
// "2147483648" itself is refused.
TEST(ParseScenarioParameters, NegativeWakeupforWraps) {
  const struct {
    const char* text;
    uint32_t value;
  } rows[] = {{"-1", 4294967295u}, {"-2147483648", 2147483648u}, {"0", 0}};
  for (const auto& row : rows) {
    const std::vector<std::string> args =
        example_arguments({{param::kWakeupFor, row.text}});
    const std::vector<const char*> argv = argument_vector(args);
    ScenarioParameters p;
    std::string err;
    ASSERT_TRUE(parse_scenario_parameters(16, argv.data(), &p, &err));
    EXPECT_EQ(p.wakeupfor, row.value) << row.text;
  }
}

// Each strict position refuses with its own name and its conversion's
// message, whose wording the conversion tables above pin.
TEST(ParseScenarioParameters, RefusesAtEachStrictPosition) {
  // Tells which conversion to run again below for the expected message.
  enum Kind { kReal, kInteger, kText };
  const struct {
    param::Index parameter;
    const char* text;
    Kind kind;
  } rows[] = {
      {param::kSimtime, "", kReal},
      {param::kWakeupFor, "2147483648", kInteger},
      {param::kPoff, "x", kReal},
      {param::kPon, "1e999", kReal},
      {param::kPrx, ".", kReal},
      {param::kPtx, "-", kReal},
      {param::kBitrate, "\xff", kText},
      {param::kLatency, "abc", kReal},
  };
  // One argument is bad in each row and the rest keep their example values, so the parser gets as
  // far as that position. The eight rows are its strict positions; the other seven arguments are
  // lenient or flags and cannot be refused.
  for (const auto& row : rows) {
    const std::vector<std::string> args =
        example_arguments({{row.parameter, row.text}});
    const std::vector<const char*> argv = argument_vector(args);
    ScenarioParameters p;
    std::string err;
    EXPECT_FALSE(parse_scenario_parameters(16, argv.data(), &p, &err));
    // The expected reason is taken from a direct call of the conversion, whose value is not used.
    // A change of wording therefore needs an edit in the tables above and none here.
    std::string conversion;
    double real = 0;
    int32_t integer = 0;
    std::string text;
    if (row.kind == kReal) convert_strict_real(row.text, &real, &conversion);
    if (row.kind == kInteger) {
      convert_strict_integer(row.text, &integer, &conversion);
    }
    if (row.kind == kText) convert_text(row.text, &text, &conversion);
    // For the first row this is "simtime: " followed by the reason for an empty text.
    EXPECT_EQ(err,
              std::string(kPlaceholders[row.parameter]) + ": " + conversion)
        << kPlaceholders[row.parameter];
  }
}

// simtime stands before both others. The message must name it rather than latency, which is bad
// too, and the good datasize behind it must not be read.
TEST(ParseScenarioParameters, StopsAtTheFirstRefusal) {
  const std::vector<std::string> args =
      example_arguments({{param::kSimtime, "bad"},
                         {param::kLatency, "also bad"},
                         {param::kDatasize, "99"}});
  const std::vector<const char*> argv = argument_vector(args);
  ScenarioParameters p;
  std::string err;
  EXPECT_FALSE(parse_scenario_parameters(16, argv.data(), &p, &err));
  EXPECT_EQ(err, "simtime: not a number: 'bad'");
  // Still the default of the record, not the 99 given.
  EXPECT_EQ(p.datasize, 0u);  // never converted
}

// The argument list is complete; only the count passed is one short. 15 less the program name
// makes the 14 of the message.
TEST(ParseScenarioParameters, RefusesAWrongCount) {
  const std::vector<std::string> args = example_arguments();
  const std::vector<const char*> argv = argument_vector(args);
  ScenarioParameters p;
  std::string err;
  EXPECT_FALSE(parse_scenario_parameters(15, argv.data(), &p, &err));
  EXPECT_EQ(err, "expected 15 arguments, got 14");
}

// The program name goes in as given, path included. The whole line is spelled out, so a renamed or
// reordered argument has to be changed here as well.
TEST(Usage, NamesTheProgramAsInvoked) {
  EXPECT_EQ(usage_line("./build/scenarios"),
            "Usage: ./build/scenarios <seed> <simtime> <wakeupevery> "
            "<wakeupfor> <n_nodes> <extended> <hint> <poff> <pon> <prx> "
            "<ptx> <datasize> <bitrate> <hintsize> <latency>\n");
}

}  // namespace
