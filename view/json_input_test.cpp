#include "view/json_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/test_kit.h"

namespace {

// Every byte of a text taken through a JsonInput as the reader would take
// it, up to the end or a fault: `seen` is what the reader got.
struct Reading {
  explicit Reading(const std::string& content) : in(content) {
    source = open_byte_source(in.get());
    input = std::make_unique<JsonInput>(source.get());
    while (input->Peek() != '\0' && input->Peek() != '\x01') {
      seen += input->Take();
    }
  }
  ~Reading() {
    input.reset();
    source.reset();
  }
  DocumentStream in;
  std::unique_ptr<ByteSource> source;
  std::unique_ptr<JsonInput> input;
  std::string seen;
};

TEST(JsonInput, PassesShortTextUnchanged) {
  const std::string text = R"({"a": "b\"c\u00e9", "n": [1, 2.5e3]})";
  const Reading r(text);
  EXPECT_EQ(r.seen, text);
  EXPECT_EQ(r.input->Tell(), text.size());
  EXPECT_TRUE(r.input->fault().empty());
  EXPECT_FALSE(r.input->last_string_cut());
}

TEST(JsonInput, CutsLongStringsAndCountsEveryByte) {
  // A long string keeps its first kKeptStringBytes bytes; escapes and
  // multi-byte characters in the rest are checked and dropped.
  const std::string rest = std::string(10000, 'x') + "\\\" \\u00e9 \xc3\xa9";
  const std::string text =
      "[\"" + std::string(kKeptStringBytes, 'k') + rest + "\", \"short\"]";
  const Reading r(text);
  EXPECT_EQ(r.seen,
            "[\"" + std::string(kKeptStringBytes, 'k') + "\", \"short\"]");
  EXPECT_EQ(r.input->Tell(), text.size());
  EXPECT_TRUE(r.input->fault().empty()) << r.input->fault();
  EXPECT_FALSE(r.input->last_string_cut());  // "short" was the last string
  const Reading cut("\"" + std::string(kKeptStringBytes + 1, 'k') + "\"");
  EXPECT_TRUE(cut.input->last_string_cut());
}

TEST(JsonInput, Faults) {
  const std::string cut(kKeptStringBytes + 10, 'k');
  const struct {
    std::string text;
    const char* fault;
    size_t offset;
  } rows[] = {
      {std::string("{}\0x", 4), "A NUL byte is not JSON.", 2},
      {std::string("\0", 1), "A NUL byte is not JSON.", 0},
      {"\"" + cut + "\xff\"", "Invalid encoding in string.", 1 + cut.size()},
      {"\"" + cut + "\xc3(\"", "Invalid encoding in string.", 2 + cut.size()},
      {"\"" + cut + "\xed\xa0\x80\"", "Invalid encoding in string.",
       2 + cut.size()},  // a surrogate
      {"\"" + cut + "\\q\"", "Invalid escape character in string.",
       2 + cut.size()},
      {"\"" + cut + "\\u12g4\"", "Invalid escape character in string.",
       5 + cut.size()},
  };
  for (const auto& row : rows) {
    const Reading r(row.text);
    EXPECT_EQ(r.input->fault(), row.fault) << row.offset;
    EXPECT_EQ(r.input->fault_offset(), row.offset) << row.fault;
  }
}

TEST(JsonInput, AControlByteInADroppedPartIsLeftToTheReader) {
  const std::string text =
      "\"" + std::string(kKeptStringBytes + 5, 'k') + "\nzz\"";
  const Reading r(text);
  // The control byte is handed over, and the reader refuses it.
  EXPECT_EQ(r.seen, "\"" + std::string(kKeptStringBytes, 'k') + "\n\"");
  EXPECT_TRUE(r.input->fault().empty());
}

}  // namespace
