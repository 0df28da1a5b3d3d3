/*
 * Pins down the scenario text byte for byte. The ScenarioDocument tests go through generate, which
 * checks the parameters, seeds std::rand, builds and renders, in that order, as the build draws
 * its offsets from the global generator. The CheckScenario tests call the check alone with a
 * memory limit of their own, so the machine does not sway their verdicts. The RenderScenario tests
 * skip the check, and two of them compare the renderer with render_with_pretty_writer on one
 * document. The last test starves a child process of memory.
 */
#include "scenario_document.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "sanitizer.h"

namespace {

using rapidjson::SizeType;
using rapidjson::StringRef;

// The example command line with the given arguments in place of positions 1
// to 15, where a row gives them.
ScenarioParameters parameters(std::vector<const char*> args) {
  // The name takes argv[0], so that args[0] is position 1. Nothing is filled in for a short list.
  std::vector<const char*> argv = {"scenarios"};
  argv.insert(argv.end(), args.begin(), args.end());
  ScenarioParameters params;
  std::string err;
  EXPECT_TRUE(parse_scenario_parameters(static_cast<int>(argv.size()),
                                        argv.data(), &params, &err))
      << err;
  return params;
}

std::string generate(const ScenarioParameters& params) {
  std::string err;
  EXPECT_EQ(check_scenario(params, memory_limit(), &err), Verdict::kAccepted)
      << err;
  // Seeded right before the build: a draw in between would shift the wake-up offsets. A negative
  // seed converts modulo 2^32.
  std::srand(static_cast<unsigned>(params.seed));
  const ScenarioDocument document = build_scenario_document(params);
  ScenarioText text;
  EXPECT_TRUE(render_scenario(document, &text));
  return std::string(text.view());
}

// The powers, use_hint and data size belong to the nodes, so with n_nodes 0 they appear nowhere;
// an empty bitrate still does.
TEST(ScenarioDocument, NoNode) {
  EXPECT_EQ(
      generate(parameters({"7", "25", "10", "4", "0", "true", "false", "0",
                           "2.5", "0.00002", "1.5e-7", "32", "", "16", "0.5"})),
      R"({
    "seed": 7,
    "bitrate": "",
    "latency": 0.5,
    "extended": true,
    "hint_size": 16,
    "nodes": {}
})");
}

// Offsets are draws modulo wakeupevery + 1 - wakeupfor, here 100 + 1 - 10 = 91, so the latest, 90,
// still ends with its period. Periods start at 0 and 100, below simtime 200, which gives 0 + 3 and
// 100 + 5. The draws rest on the C library's rand sequence.
TEST(ScenarioDocument, OneNodeWithTwoWakeUps) {
  // Seed 1904 draws 3 and 5 modulo 91 first, so the starts are 3 and 105.
  EXPECT_EQ(generate(parameters({"1904", "200", "100", "10", "1", "false",
                                 "false", "0", "2.5", "0.00002", "1.5e-7", "32",
                                 "250kbps", "16", "0.5"})),
            R"({
    "seed": 1904,
    "bitrate": "250kbps",
    "latency": 0.5,
    "extended": false,
    "hint_size": 16,
    "nodes": {
        "on0": {
            "use_hint": false,
            "power_off": 0.0,
            "power_on": 2.5,
            "power_rx": 0.00002,
            "power_tx": 1.5e-7,
            "is_sender": true,
            "data_size": 32,
            "wake_ts": [
                3.0,
                105.0
            ],
            "wake_duration": [
                10.0,
                10.0
            ]
        }
    }
})");
}

// Simtime 0 begins no period, so the arrays are empty and wakeupfor 11 against wakeupevery 10, an
// empty offset range, is accepted. -1 wraps to 4294967295, -0 keeps its sign, and "1" for extended
// reads as false.
TEST(ScenarioDocument, EmptySchedulesAndWrappedSizes) {
  EXPECT_EQ(generate(parameters({"-5", "0", "10", "11", "2", "1", "true", "-0",
                                 "1e20", "1e21", "4.43045", "-1", "12345", "-1",
                                 "-1e-7"})),
            R"({
    "seed": -5,
    "bitrate": "12345",
    "latency": -1e-7,
    "extended": false,
    "hint_size": 4294967295,
    "nodes": {
        "on0": {
            "use_hint": true,
            "power_off": -0.0,
            "power_on": 100000000000000000000.0,
            "power_rx": 1e21,
            "power_tx": 4.4304500000000008,
            "is_sender": true,
            "data_size": 4294967295,
            "wake_ts": [],
            "wake_duration": []
        },
        "on1": {
            "use_hint": true,
            "power_off": -0.0,
            "power_on": 100000000000000000000.0,
            "power_rx": 1e21,
            "power_tx": 4.4304500000000008,
            "is_sender": false,
            "data_size": 4294967295,
            "wake_ts": [],
            "wake_duration": []
        }
    }
})");
}

TEST(ScenarioDocument, NegativeSeedSeedsItsUnsignedBits) {
  // Seed -5 seeds the generator as 2^32 - 5; durations wrap to 2^32 - 5 too.
  std::srand(4294967291u);
  const uint32_t r1 = static_cast<uint32_t>(std::rand());
  const std::string text =
      generate(parameters({"-5", "1", "10", "-5", "1", "true", "true", "0", "0",
                           "0", "0", "0", "", "0", "0"}));
  std::ostringstream expected;
  // Simtime 1 leaves one period, starting at 0, so the wake-up is the first offset alone. The
  // range is 10 + 1 - (2^32 - 5), which wraps to 16, hence r1 % 16.
  expected << "            \"wake_ts\": [\n                " << r1 % 16
           << ".0\n            ],\n            \"wake_duration\": [\n"
           << "                4294967291.0\n            ]\n";
  EXPECT_NE(text.find(expected.str()), std::string::npos) << text;
}

// Eleven nodes are the fewest with a two-digit index: sorted as text, on10 would come before on2.
TEST(ScenarioDocument, NodeKeysInIndexOrder) {
  const std::string text =
      generate(parameters({"1", "0", "10", "4", "11", "true", "true", "0", "0",
                           "0", "0", "0", "", "0", "0"}));
  std::vector<std::string> keys;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Eight blanks and a quote pick the node keys: top-level keys have four blanks, node members
    // twelve, and closing braces no quote.
    if (line.rfind("        \"", 0) == 0) keys.push_back(line);
  }
  std::vector<std::string> expected;
  for (int i = 0; i <= 10; ++i) {
    expected.push_back("        \"on" + std::to_string(i) + "\": {");
  }
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(text.back(), '}');
}

// The text of the "latency" line for one real.
std::string latency_line(double latency) {
  ScenarioParameters params;
  params.latency = latency;
  std::string text = generate(params);
  const size_t begin = text.find("\"latency\": ");
  // The key with its colon and blank is 11 characters; the value runs from there to the comma.
  return text.substr(begin + 11, text.find(',', begin) - begin - 11);
}

TEST(ScenarioDocument, Reals) {
  // Rows stand on both sides of each change of form: 1e-6 and 1e20 are written out, 1e-7 and 1e21
  // are not. The last two are the largest finite double and the smallest above zero.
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
    EXPECT_EQ(latency_line(row.value), row.text) << row.text;
  }
}

TEST(ScenarioDocument, StringEscapes) {
  ScenarioParameters params;
  params.bitrate =
      std::string("\x08\x09\x0a\x0c\x0d\x01\x1b\x1f\"\\/\x7f\x80\xff", 14) +
      std::string(1, '\0');
  const std::string text = generate(params);
  EXPECT_NE(text.find("\"bitrate\": \"\\b\\t\\n\\f\\r\\u0001\\u001B\\u001F"
                      "\\\"\\\\/\x7f\x80\xff\\u0000\",\n"),
            std::string::npos)
      << text;
}

// Plain arguments with the given positions (1 to 15) set to other texts.
ScenarioParameters changed(
    const std::vector<std::pair<int, const char*>>& changes) {
  std::vector<const char*> args = {"7", "25", "10", "4", "2", "",  "", "0",
                                   "0", "0",  "0",  "0", "",  "0", "0"};
  // Positions count from 1 and are not checked, so a row must stay within 1 to 15.
  for (const auto& [position, text] : changes) args[position - 1] = text;
  return parameters(args);
}

TEST(CheckScenario, Refusals) {
  const MemoryLimit plenty{uint64_t{1} << 40, "physical memory"};
  // The offset range is empty for 10 + 1 - 11, and for 4294967295 + 1, which wraps to 0, minus 0.
  // With both 0 the range is 1, so the third row gets as far as the endless schedule. For simtime
  // inf, steps of 10 wrap at 2^32 and so reach every even number, up to 4294967294. Latency is
  // refused even without nodes.
  const struct {
    ScenarioParameters params;
    Verdict verdict;
    const char* err;
  } rows[] = {
      {changed({{4, "11"}}), Verdict::kInvalid,
       "wakeupfor: the offset range is empty: wakeupfor 11 is wakeupevery 10 "
       "+ 1 modulo 2^32"},
      {changed({{3, "-1"}, {4, "0"}}), Verdict::kInvalid,
       "wakeupfor: the offset range is empty: wakeupfor 0 is wakeupevery "
       "4294967295 + 1 modulo 2^32"},
      {changed({{3, "0"}, {4, "0"}}), Verdict::kInvalid,
       "simtime: the wake-up schedule never ends: with wakeupevery 0 the "
       "period starts never reach simtime 25 (the highest is 0)"},
      {changed({{2, "inf"}}), Verdict::kInvalid,
       "simtime: the wake-up schedule never ends: with wakeupevery 10 the "
       "period starts never reach simtime inf (the highest is 4294967294)"},
      {changed({{11, "-inf"}}), Verdict::kInvalid,
       "ptx: not a finite number: -inf"},
      {changed({{5, "0"}, {15, "nan"}}), Verdict::kInvalid,
       "latency: not a finite number: nan"},
      {changed({{2, "1e9"}, {3, "1"}, {4, "0"}, {5, "-1"}}), Verdict::kTooLarge,
       "n_nodes: the scenario does not fit in memory: 4294967295 nodes x "
       "1000000000 "
       "periods need about"},
  };
  for (const auto& row : rows) {
    std::string err;
    EXPECT_EQ(check_scenario(row.params, plenty, &err), row.verdict) << row.err;
    // Compares the beginning alone, so the figures that follow "about" in the size message are
    // left unchecked.
    EXPECT_EQ(err.substr(0, std::string(row.err).size()), row.err);
  }
}

TEST(CheckScenario, WithoutNodesOnlyLatencyMatters) {
  // An endless schedule, an empty offset range and infinite powers are never
  // reached when there is no node.
  std::string err;
  EXPECT_EQ(
      check_scenario(parameters({"7", "inf", "0", "1", "0", "", "", "nan",
                                 "inf", "-inf", "nan", "0", "", "0", "0"}),
                     MemoryLimit{1 << 30, "physical memory"}, &err),
      Verdict::kAccepted)
      << err;
}

TEST(CheckScenario, ComparesTheEstimateWithTheLimit) {
  const ScenarioParameters p =
      parameters({"7", "1000000", "10", "4", "100", "", "", "0", "0", "0", "0",
                  "0", "", "0", "0"});
  // 1000000 / 10 gives the 100000 periods. The estimate may have a fraction, so its whole part
  // plus 1 is surely above it, and 1024 less is below.
  const double bytes = estimate_scenario_bytes(p, 100000);
  std::string err;
  EXPECT_EQ(check_scenario(p, MemoryLimit{uint64_t(bytes) + 1, "x"}, &err),
            Verdict::kAccepted);
  EXPECT_EQ(check_scenario(p, MemoryLimit{uint64_t(bytes) - 1024, "x"}, &err),
            Verdict::kTooLarge);
}

}  // namespace

namespace {

// A document of every kind of value, reals at the edges of each text form,
// whole numbers up to 2^53 and random bit patterns among them.
ScenarioDocument edge_case_document() {
  ScenarioDocument d;
  // Values take their memory from d's own allocator, so they live as long as the returned
  // document. PushBack and AddMember move a value in and leave null behind, so each array is
  // filled before it is added.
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
  for (double value : edges) {
    reals.PushBack(value, a);
    reals.PushBack(-value, a);
  }
  for (uint64_t v = 0; v <= 1000; ++v) reals.PushBack(double(v), a);
  for (int bit = 1; bit <= 53; ++bit) {
    const uint64_t power = uint64_t{1} << bit;
    // At the top a double runs out of odd numbers: 2^53 + 1 rounds to 2^53.
    for (uint64_t v : {power - 1, power, power + 1}) {
      reals.PushBack(double(v), a);
      reals.PushBack(-double(v), a);
    }
  }
  uint64_t state = 0x9E3779B97F4A7C15u;  // xorshift: a fixed sequence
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
    std::memcpy(&bits, &pattern, sizeof bits);
    // Patterns with all exponent bits set are infinities or NaNs; the renderer refuses them, and
    // one would fail the whole document.
    if (std::isfinite(bits)) reals.PushBack(bits, a);
    reals.PushBack(double(next() % 100000) / 1000, a);
  }
  d.AddMember(StringRef("reals"), reals, a);
  ScenarioValue whole(rapidjson::kArrayType);
  whole.PushBack(ScenarioValue(INT32_MIN), a).PushBack(ScenarioValue(0u), a);
  whole.PushBack(ScenarioValue(4294967295u), a);
  whole.PushBack(ScenarioValue(int64_t{INT64_MIN}), a);
  whole.PushBack(ScenarioValue(uint64_t{UINT64_MAX}), a);
  d.AddMember(StringRef("integers"), whole, a);
  // All 256 byte values, zero included, serve as key and as value. The explicit size carries the
  // zero byte, and passing the allocator copies the characters, as bytes ends with this function.
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  ScenarioValue text;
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
  // EXPECT_TRUE keeps a mismatch from printing two texts of over a megabyte.
  EXPECT_TRUE(fast.view() == stock);
}

TEST(RenderScenario, MatchesThePrettyWriterOnAScenario) {
  ScenarioParameters p;
  // Periods start at 0, 7, up to 499996: 71429 for each of the 3 nodes.
  p.simtime = 5e5;
  p.wakeupevery = 7;
  p.wakeupfor = 4294967295u;  // offsets are the draws themselves
  p.n_nodes = 3;
  p.poff = 4.91e-6;
  std::srand(11);
  const ScenarioDocument d = build_scenario_document(p);
  ScenarioText fast;
  ASSERT_TRUE(render_scenario(d, &fast));
  std::string stock;
  ASSERT_TRUE(render_with_pretty_writer(d, &stock));
  EXPECT_TRUE(fast.view() == stock);
}

TEST(RenderScenario, RefusesNonFiniteReals) {
  for (double bad : {std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    ScenarioDocument d;
    d.SetObject();
    d.AddMember(StringRef("x"), ScenarioValue(bad), d.GetAllocator());
    ScenarioText text;
    EXPECT_FALSE(render_scenario(d, &text)) << bad;
  }
}

TEST(BuildScenarioDocument, RunningOutOfMemoryThrows) {
  // In a child with little address space, a document that cannot fit ends in
  // std::bad_alloc, never in a fault through a null pointer.
  if (kAddressSanitizer) GTEST_SKIP() << "no small address space under ASan";
  const pid_t pid = fork();
  if (pid == 0) {
    // 256 MiB, for the child alone; set in the test's own process, the limit would stay for the
    // tests after it.
    const struct rlimit limit = {256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    ScenarioParameters p;
    p.simtime = 1e6;
    p.wakeupevery = 1;
    p.n_nodes = 200;  // 200 million entries: gigabytes
    try {
      const ScenarioDocument d = build_scenario_document(p);
      // _exit runs no exit handlers, flushes no buffers copied from the parent and does not return
      // into the test runner. 0 tells that the build fitted, 42 that it threw.
      _exit(0);
    } catch (const std::bad_alloc&) {
      _exit(42);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit status has meaning only for a child that exited; a fault shows as a signal here.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace
