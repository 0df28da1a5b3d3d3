/*
 * Checks the JSON renderer in two ways: small documents against texts spelled out by hand, and
 * large ones against render_with_pretty_writer, which serves as the reference. The hand-written
 * cases go through text_of, which wraps one value in an object and returns its text. For the
 * comparisons one document is rendered by both routes and the results must agree byte for byte, so
 * its content need not be known, only varied. The consuming renderer is compared too, and
 * non-finite reals must be refused.
 */
#include "generator/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "generator/scenario_document.h"

namespace {

using rapidjson::SizeType;
using rapidjson::StringRef;

// The text of the document {"x": value}.
std::string text_of(ScenarioValue value) {
  ScenarioDocument d;
  d.SetObject();
  // AddMember moves the value into the document. The key is only referenced, which is enough for a
  // literal.
  d.AddMember(StringRef("x"), value, d.GetAllocator());
  ScenarioText text;
  // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(render_scenario(d, &text));
  return std::string(text.view());
}

TEST(RenderScenario, Reals) {
  // The rows sit on both sides of each change of form: 1e-6 is still written out while 1e-7 takes
  // an exponent, and 1e20 still ends in ".0" while 1e21 does not. The row for 4.91e-6 pins the
  // library's own long digits, so a formatter that gives the shortest text would fail here.
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2, "2.0"},
      {-1.5, "-1.5"},
      {12.34, "12.34"},
      {0.001234, "0.001234"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {4.91e-6, "0.0000049099999999999999"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e21"},
      {4294967295.0, "4294967295.0"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text_of(ScenarioValue(row.value)),
              std::string("{\n    \"x\": ") + row.text + "\n}")
        << row.text;
  }
}

TEST(RenderScenario, StringEscapes) {
  // Bytes from 0x7F up pass unchanged; control bytes, quote and backslash
  // are escaped as the library's writer escapes them.
  const std::string bytes =
      std::string("\x08\x09\x0a\x0c\x0d\x01\x1b\x1f\"\\/\x7f\x80\xff", 14) +
      std::string(1, '\0');
  ScenarioDocument d;
  // The size is passed because the last byte is a NUL that belongs to the string.
  const ScenarioValue value(bytes.data(), static_cast<SizeType>(bytes.size()),
                            d.GetAllocator());
  // text_of puts the value into another document, while the bytes may still lie in the memory of
  // d, so d has to outlive the call.
  EXPECT_EQ(text_of(ScenarioValue(value, d.GetAllocator())),
            "{\n    \"x\": \"\\b\\t\\n\\f\\r\\u0001\\u001B\\u001F"
            "\\\"\\\\/\x7f\x80\xff\\u0000\"\n}");
}

TEST(DecimalDigits, CountsEveryPowerOfTen) {
  EXPECT_EQ(decimal_digits(0), 1);
  // The power is 10^(digits - 1), the smallest number with that many digits; the number just below
  // it has one digit fewer, as with 1000 and 999.
  uint64_t power = 1;
  for (int digits = 1; digits <= 20; ++digits) {
    EXPECT_EQ(decimal_digits(power), digits) << power;
    // Left out for the power 1: the number below it is 0, which counts as one digit, not none.
    if (digits > 1) {
      EXPECT_EQ(decimal_digits(power - 1), digits - 1) << power;
    }
    // 10^19 is the last power that fits in 64 bits; one more step would wrap.
    if (digits < 20) power *= 10;
  }
  EXPECT_EQ(decimal_digits(UINT64_MAX), 20);
}

// A document of every kind of value, reals at the edges of each text form,
// whole numbers up to 2^53 and random bit patterns among them.
ScenarioDocument edge_case_document() {
  ScenarioDocument d;
  DocumentAllocator& a = d.GetAllocator();
  d.SetObject();
  ScenarioValue reals(rapidjson::kArrayType);
  const double edges[] = {0.0,
                          -0.0,
                          0.5,
                          3.3,
                          0.001,
                          4.43045,
                          4.91e-6,
                          1e-6,
                          1e-7,
                          1.5e-7,
                          12.34,
                          0.001234,
                          1e20,
                          1e21,
                          1e22,
                          9007199254740991.0,
                          9007199254740992.0,
                          9007199254740993.0,
                          18446744073709551616.0,
                          1.7976931348623157e308,
                          5e-324,
                          2.2250738585072014e-308,
                          4294967295.0,
                          4294967296.0,
                          4294967295.5,
                          -4294967295.0,
                          0.1,
                          0.2,
                          0.3,
                          1.0 / 3,
                          2.0 / 3,
                          123456789.125};
  // Three rounds: the renderer keeps the digits of the last few reals.
  for (int round = 0; round < 3; ++round) {
    for (double value : edges) {
      reals.PushBack(value, a);
      reals.PushBack(-value, a);
    }
  }
  for (uint64_t v = 0; v <= 1000; ++v) reals.PushBack(double(v), a);
  // Both neighbours of each power of two, up to the 2^53 where real_text stops writing whole
  // numbers as plain digits. At bit 53, power + 1 has no double of its own and rounds to 2^53.
  for (int bit = 1; bit <= 53; ++bit) {
    const uint64_t power = uint64_t{1} << bit;
    for (uint64_t v : {power - 1, power, power + 1}) {
      reals.PushBack(double(v), a);
      // Converted before the sign is changed: negating the unsigned v would wrap round.
      reals.PushBack(-double(v), a);
    }
  }
  uint64_t state = 0x9E3779B97F4A7C15u;  // xorshift: a fixed sequence
  // The state starts nonzero and so never becomes zero, where xorshift would stay for good. The
  // fixed start makes a failure repeat on every run.
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    reals.PushBack(double(uint32_t(next())), a);  // whole, below 2^32
    reals.PushBack(double(next() >> 11), a);      // whole, below 2^53
    double bits;
    uint64_t pattern = next();
    // Copying the bytes gives any bit pattern as a double without breaking the aliasing rules.
    std::memcpy(&bits, &pattern, sizeof bits);
    // About one pattern in 2048 is infinite or not a number, and a single one would make the
    // renderer refuse the whole document.
    if (std::isfinite(bits)) reals.PushBack(bits, a);
    // Up to three decimals, such as 12.345 from 12345.
    reals.PushBack(double(next() % 100000) / 1000, a);
  }
  d.AddMember(StringRef("reals"), reals, a);
  // Values stored as integers, not doubles, at the limits of each width.
  ScenarioValue whole(rapidjson::kArrayType);
  whole.PushBack(ScenarioValue(INT32_MIN), a).PushBack(ScenarioValue(0u), a);
  whole.PushBack(ScenarioValue(4294967295u), a);
  whole.PushBack(ScenarioValue(int64_t{INT64_MIN}), a);
  whole.PushBack(ScenarioValue(uint64_t{UINT64_MAX}), a);
  d.AddMember(StringRef("integers"), whole, a);
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  ScenarioValue text;
  // Copied into the document's allocator, because `bytes` is gone once the function returns. The
  // same 256 bytes serve as key and as value, so escaping is compared in both places.
  text.SetString(bytes.data(), static_cast<SizeType>(bytes.size()), a);
  d.AddMember(
      ScenarioValue(bytes.data(), static_cast<SizeType>(bytes.size()), a), text,
      a);
  ScenarioValue nested(rapidjson::kObjectType);
  nested.AddMember(StringRef("empty_object"),
                   ScenarioValue(rapidjson::kObjectType), a);
  nested.AddMember(StringRef("empty_array"),
                   ScenarioValue(rapidjson::kArrayType), a);
  ScenarioValue deep(rapidjson::kArrayType);
  ScenarioValue inner(rapidjson::kArrayType);
  inner.PushBack(ScenarioValue(true), a).PushBack(ScenarioValue(), a);
  deep.PushBack(inner, a).PushBack(ScenarioValue(rapidjson::kObjectType), a);
  nested.AddMember(StringRef("deep"), deep, a);
  // Twelve levels: indents longer than the renderer copies in one block.
  ScenarioValue level(rapidjson::kArrayType);
  level.PushBack(1.0, a).PushBack(2.5, a).PushBack(-3.0, a);
  for (int i = 0; i < 12; ++i) {
    ScenarioValue outer(rapidjson::kArrayType);
    // PushBack moves `level` into the new array and leaves it null until it is assigned again
    // below.
    outer.PushBack(7.0, a).PushBack(level, a);
    // Rounds 0, 3, 6 and 9 add an object around the array, so the innermost entries end up 19
    // levels deep, behind 76 blanks.
    if (i % 3 == 0) {
      ScenarioValue object(rapidjson::kObjectType);
      object.AddMember(StringRef("k"), outer, a);
      level = object;
    } else {
      level = outer;
    }
  }
  nested.AddMember(StringRef("deeper"), level, a);
  d.AddMember(StringRef("nested"), nested, a);
  return d;
}

TEST(RenderScenario, MatchesThePrettyWriter) {
  const ScenarioDocument d = edge_case_document();
  ScenarioText fast;
  ASSERT_TRUE(render_scenario(d, &fast));
  std::string stock;
  ASSERT_TRUE(render_with_pretty_writer(d, &stock));
  ASSERT_EQ(fast.size, stock.size());
  // Compared as a plain truth value, so that a mismatch does not print two huge texts.
  EXPECT_TRUE(fast.view() == stock);
}

TEST(RenderScenario, MatchesThePrettyWriterOnAScenario) {
  ScenarioParameters p;
  p.simtime = 5e5;
  p.wakeupevery = 7;
  p.wakeupfor = 4294967295u;  // offsets are the draws themselves
  p.n_nodes = 3;
  p.poff = 4.91e-6;
  // Fixes the sequence of rand(), so that draws taken from it repeat from run to run.
  std::srand(11);
  const ScenarioDocument d = build_scenario_document(p);
  ScenarioText fast;
  ASSERT_TRUE(render_scenario(d, &fast));
  std::string stock;
  ASSERT_TRUE(render_with_pretty_writer(d, &stock));
  EXPECT_TRUE(fast.view() == stock);
}

TEST(RenderScenario, ReleasingNodesAsTheyAreWrittenKeepsTheText) {
  ScenarioParameters p;
  p.simtime = 2e6;
  p.wakeupevery = 10;
  p.wakeupfor = 4;
  p.n_nodes = 5;  // arrays of 200,000 entries: whole pages to give back
  std::srand(3);
  ScenarioDocument d = build_scenario_document(p);
  std::string stock;
  // The reference has to be rendered first: the consuming render leaves a document that can only
  // be destroyed.
  ASSERT_TRUE(render_with_pretty_writer(d, &stock));
  ScenarioText released;
  ASSERT_TRUE(render_consuming_scenario(std::move(d), &released));
  EXPECT_TRUE(released.view() == stock);
}

TEST(RenderScenario, RefusesNonFiniteReals) {
  for (double bad : {std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    // A fresh document for each value, so that each refusal is due to that value alone.
    ScenarioDocument d;
    d.SetObject();
    d.AddMember(StringRef("x"), ScenarioValue(bad), d.GetAllocator());
    ScenarioText text;
    EXPECT_FALSE(render_scenario(d, &text)) << bad;
  }
}

}  // namespace
