/*
 * Checks the scenario reader from both sides: what it hands over for good documents, and the exact
 * error it gives for bad ones. Document tests go through one helper, which turns a text into a
 * stream, runs read_scenario() over it and collects the visited nodes; the last test calls
 * read_number_text() directly. Cases that differ only in their data sit in tables, and a loop
 * below each table runs them with fresh result variables. Error texts are compared whole, so a
 * change of wording, byte offset or JSON Pointer in the reader shows up here.
 */
#include "view/scenario_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/test_kit.h"

namespace {

// Reads `text` as a document; returns the nodes, or the error in *err.
std::vector<NodeWakeups> read_text(const std::string& text, std::string* err,
                                   bool* ok) {
  const DocumentStream in(text);
  std::vector<NodeWakeups> nodes;
  *ok = read_scenario(
      in.get(),
      [&](NodeWakeups& node) {
        // This has to be a copy: the reader clears and refills the same NodeWakeups for the next
        // node. The copied kept_key is not to be followed after the call, because no NodeKeys is
        // passed and the reader's own set ends with it; compare `key` instead.
        nodes.push_back(node);
        // Returning false would end the reading early and still count as success, so bad input
        // further on would go unnoticed.
        return true;
      },
      err);
  // After a failure this holds the nodes that were completed before the bad input, so it need not
  // be empty.
  return nodes;
}

// The "nodes" inside "other" must not be taken for the root's: the whole object is skipped, and
// keys at a skipped depth are not looked at. The second node gives its lengths before its starts,
// since members may come in any order, and its "deep" value nests arrays and an object to check
// that the skip ends at the right bracket.
TEST(ReadScenario, ReadsNodesInOrderAndSkipsTheRest) {
  std::string err;
  bool ok = false;
  const std::vector<NodeWakeups> nodes = read_text(
      R"({"seed": 1, "other": {"nodes": 5}, "nodes": {
           "on0": {"power_on": 2.5, "is_sender": true, "wake_ts": [3.0, 105],
                   "wake_duration": [10.0, 10]},
           "x/y~": {"wake_duration": [], "wake_ts": [], "is_sender": false,
                    "deep": [[{"a": [1]}]]}}})",
      &err, &ok);
  // Fatal, as is the count below: the lines after them index into nodes, which would be out of
  // bounds if the read had failed.
  ASSERT_TRUE(ok) << err;
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].key, "on0");
  EXPECT_TRUE(nodes[0].is_sender);
  EXPECT_EQ(nodes[0].starts, (std::vector<double>{3, 105}));
  EXPECT_EQ(nodes[0].lengths, (std::vector<double>{10, 10}));
  // The key arrives as written in the document; the "~0" and "~1" escapes are applied only to
  // places in error messages.
  EXPECT_EQ(nodes[1].key, "x/y~");
  EXPECT_FALSE(nodes[1].is_sender);
  // Empty schedules are valid as long as both are empty, since only their sizes are compared.
  EXPECT_TRUE(nodes[1].starts.empty());
}

// A key is as long as its bytes once decoded, whatever its escapes.
TEST(ReadScenario, NodeKeysUpToTheLimitAsDecoded) {
  // Each escape takes 6 bytes, so the key is written in 6 * 4096 = 24576 bytes but decodes to
  // exactly the limit of 4096. That is the longest spelling the reader must keep uncut, the bound
  // its static_assert on kKeptStringBytes states.
  std::string escaped;
  for (int i = 0; i < 4096; ++i) escaped += "\\u0061";  // 4,096 bytes "a"
  const struct {
    std::string written;
    std::string key;
  } rows[] = {
      {std::string(4090, 'k') + "\\u00e9", std::string(4090, 'k') + "\xc3\xa9"},
      {std::string(4096, 'k'), std::string(4096, 'k')},
      {escaped, std::string(4096, 'a')},
      {"\\uD83D\\uDCE1", "\xf0\x9f\x93\xa1"},  // a surrogate pair is text
  };
  for (const auto& row : rows) {
    std::string err;
    bool ok = false;
    const std::vector<NodeWakeups> nodes =
        read_text("{\"nodes\": {\"" + row.written +
                      "\": {\"is_sender\": true, \"wake_ts\": [], "
                      "\"wake_duration\": []}}}",
                  &err, &ok);
    EXPECT_TRUE(ok) << err;
    // Fatal, so that nodes[0] exists below; it also ends the loop, leaving later rows unrun.
    ASSERT_EQ(nodes.size(), 1u) << err;
    EXPECT_EQ(nodes[0].key, row.key);
  }
}

// Errors come in two forms. The handler's own start with the place, while syntax errors start with
// "not JSON at byte". In "[1, 2" cut short, two entries were read and the index stands at 2, so
// the place is entry 1, the last one read whole; a bad sixth entry is named itself, as entry 5.
// Likewise 1.8e308 reaches the handler as infinity and is refused there, even under the unused
// "seed", whereas 1e400 is refused by the parser.
TEST(ReadScenario, NamesThePlaceOfBadInput) {
  const struct {
    // A std::string rather than a C string, because some rows hold NUL bytes and need an explicit
    // length.
    std::string text;
    const char* err;
  } rows[] = {
      {"", "not JSON at byte 0: The document is empty."},
      {"not json", "not JSON at byte 1: Invalid value."},
      {"[1]", "the document is an array, expected an object"},
      {"7", "the document is a number, expected an object"},
      {"{}", "no member \"nodes\""},
      {R"({"nodes": []})", "/nodes: an array, expected an object"},
      {R"({"nodes": {"on0": 3}})", "/nodes/on0: a number, expected an object"},
      {R"({"nodes": {"a/b": {"wake_ts": [], "wake_duration": []}}})",
       "/nodes/a~1b: no member \"is_sender\""},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [1]}}})",
       "/nodes/on0: no member \"wake_duration\""},
      {R"({"nodes": {"on0": {"is_sender": 1}}})",
       "/nodes/on0/is_sender: a number, expected a boolean"},
      {R"({"nodes": {"on3": {"is_sender": true, "wake_ts": [1, "7"]}}})",
       "/nodes/on3/wake_ts/1: a string, expected a number"},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": {}}}})",
       "/nodes/on0/wake_ts: an object, expected an array"},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [[1]]}}})",
       "/nodes/on0/wake_ts/0: an array, expected a number"},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [1, 2],
                             "wake_duration": [4]}}})",
       "/nodes/on0/wake_duration: 1 entries, but wake_ts has 2"},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [1],
                             "wake_duration": [-4]}}})",
       "/nodes/on0/wake_duration/0: a negative wake-up length"},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [1, 2)",
       "not JSON at byte 54 (/nodes/on0/wake_ts/1): Missing a comma or ']' "
       "after an array element."},
      // Syntax errors name the last place read, which exists.
      {R"({"nodes":{"on0":{"is_sender":true,"wake_ts":[0],"wake_duration":[1]}} 5})",
       "not JSON at byte 70 (/nodes): Missing a comma or '}' after an object "
       "member."},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [], "wake_duration": []},
                     "on1": {"is_sender": false, "wake_ts": [], "wake_duration": []}})",
       "not JSON at byte 160 (/nodes): Missing a comma or '}' after an object "
       "member."},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [], "wake_duration": []},
                     "on1": {"is_sender": false, "wake_ts": [], "wake_duration": []})",
       "not JSON at byte 159 (/nodes/on1): Missing a comma or '}' after an "
       "object member."},
      // Members of the wrong kind are named as such.
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [0, 10],
                             "is_sender": [4, 4]}}})",
       "/nodes/on0: the key \"is_sender\" is repeated"},
      {R"({"nodes": {"on0": {"is_sender": [1], "wake_ts": [0]}}})",
       "/nodes/on0/is_sender: an array, expected a boolean"},
      {R"({"nodes": {"on0": {"is_sender": {}}}})",
       "/nodes/on0/is_sender: an object, expected a boolean"},
      // Repeated keys where the view reads them.
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [1], "wake_ts": [2],
                             "wake_duration": [1]}}})",
       "/nodes/on0: the key \"wake_ts\" is repeated"},
      {R"({"nodes": {"a": {"is_sender": true, "wake_ts": [], "wake_duration": []},
                     "a": {}}})",
       "/nodes: the key \"a\" is repeated"},
      {R"({"nodes": {}, "nodes": {}})", "the key \"nodes\" is repeated"},
      // Numbers and ends beyond the range of a double.
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [0],
                             "wake_duration": [1.8e308]}}})",
       "/nodes/on0/wake_duration/0: a number beyond the range of a double"},
      {R"({"seed": -1.8e308, "nodes": {}})",
       "/seed: a number beyond the range of a double"},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [0, 1e308],
                             "wake_duration": [1, 1e308]}}})",
       "/nodes/on0/wake_duration/1: the wake-up ends beyond the range of a "
       "double"},
      {"{\"nodes\": {}, \"x\": 1e400}",
       "not JSON at byte 19 (/x): Number too big to be stored in double."},
      // A value at fault is named itself, not the one before it.
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [0, 1, 2, 3, 4, 1e400]}}})",
       "not JSON at byte 65 (/nodes/on0/wake_ts/5): Number too big to be "
       "stored in double."},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [1e400]}}})",
       "not JSON at byte 50 (/nodes/on0/wake_ts/0): Number too big to be "
       "stored in double."},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [0, 1, -]}}})",
       "not JSON at byte 57 (/nodes/on0/wake_ts/2): Invalid value."},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [0, 1.]}}})",
       "not JSON at byte 55 (/nodes/on0/wake_ts/1): Miss fraction part in "
       "number."},
      {R"({"nodes": {"on0": {"is_sender": true, "wake_ts": [0, "\x"]}}})",
       "not JSON at byte 54 (/nodes/on0/wake_ts/1): Invalid escape character "
       "in string."},
      // What follows the document, NUL bytes and encodings.
      {std::string("{\"nodes\":{}}\0garbage", 20),
       "not JSON at byte 12: A NUL byte is not JSON."},
      {std::string("\0\0\0", 3), "not JSON at byte 0: A NUL byte is not JSON."},
      {"{\"nodes\":{}} x",
       "not JSON at byte 13: The document root must not be followed by other "
       "values."},
      {"{\"nodes\": {\"a\xff\": 1}}",
       "not JSON at byte 13 (/nodes): Invalid encoding in string."},
      {R"({"nodes": {"s": {"is_sender": true, "wake_ts": [], "wake_duration": []},
                     "t": {"is_sender": true, "wake_ts": [], "wake_duration": []}}})",
       "/nodes/t: a second node marked as sender (the first is 's')"},
      {R"({"nodes": {"s": {"is_sender": true, "wake_ts": [], "wake_duration": [],
                           "power_on": "2.5"}}})",
       "/nodes/s/power_on: a string, expected a number"},
      {R"({"nodes": {"s": {"power_off": 1, "power_off": 2}}})",
       "/nodes/s: the key \"power_off\" is repeated"},
      {R"({"nodes": {"a\uDC00": 1}})",
       "/nodes: a node key with a lone surrogate escape (\\uD800 to \\uDFFF), "
       "which is not text"},
      {R"({"nodes": {"\uDFFF": 1}})",
       "/nodes: a node key with a lone surrogate escape (\\uD800 to \\uDFFF), "
       "which is not text"},
      // Node keys are counted as decoded.
      {"{\"nodes\": {\"" + std::string(4097, 'k') + "\": 1}}",
       "/nodes: a node key longer than 4096 bytes"},
      {"{\"nodes\": {\"" + std::string(4095, 'k') + "\\u00e9\": 1}}",
       "/nodes: a node key longer than 4096 bytes"},
  };
  for (const auto& row : rows) {
    std::string err;
    // Starts as the opposite of what is expected, so the check below passes only if the reader's
    // result was stored.
    bool ok = true;
    read_text(row.text, &err, &ok);
    EXPECT_FALSE(ok) << row.text;
    // The syntax messages include RapidJSON's own English wording, so this comparison depends on
    // the library's texts as well.
    EXPECT_EQ(err, row.err) << row.text;
  }
}

// The numbers of a power figure or a schedule, as the document's reader
// takes them, in its own conversion: 0.30000000000000007 is not the nearest
// real's text.
TEST(ScenarioReader, ReadsANumberTextAsItReadsADocumentsNumbers) {
  // 18446744073709551615 is the largest uint64_t and becomes 2^64 when converted to double. The
  // row 0.30000000000000007 would give 0.30000000000000004 under full-precision parsing, so it
  // fails if that flag is added to the shared parse flags. "1 2" is refused because nothing but
  // white space may follow the number.
  const struct {
    const char* text;
    bool read;
    double value;
  } cases[] = {
      {"12", true, 12},
      {"-3", true, -3},
      {"4294967295.0", true, 4294967295.0},
      {"18446744073709551615", true, 18446744073709551615.0},
      {"0.30000000000000007", true, 0.3000000000000001},
      {"-0.0", true, -0.0},
      {"1e400", false, 0},
      {"x", false, 0},
      {"1 2", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 42, so finding it afterwards shows that a refused text leaves *value
    // untouched.
    double value = 42;
    ASSERT_EQ(read_number_text(c.text, &value), c.read) << c.text;
    EXPECT_EQ(value, c.read ? c.value : 42) << c.text;
  }
}

}  // namespace
