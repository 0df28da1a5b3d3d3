// The JSON text of a document: laid out as the JSON library's PrettyWriter
// lays it out, measured first and written into one block allocated once.
#ifndef SCENARIOS_JSON_TEXT_H_
#define SCENARIOS_JSON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document_memory.h"

// Bytes past a rendered text's end that its block holds to spare.
constexpr size_t kTextSlack = 32;

// A rendered text in one block of memory: its size and kTextSlack bytes.
struct ScenarioText {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Renders the document as indented JSON text into *text: four blanks of
// indent per level, every array entry on its own line, reals in the JSON
// library's own digits. The text is measured first and allocated once.
// Returns false when a real has no text form (not a number, or infinite).
// With `releaser`, the memory of each value inside an object inside the root
// (each node of a scenario: its members and its arrays' entries) is handed
// to it once its text is written, and the document must not be read again.
// Throws std::bad_alloc.
bool render_scenario(const ScenarioDocument& document, ScenarioText* text,
                     MemoryReleaser* releaser = nullptr);

// Renders the document the same way through the JSON library's PrettyWriter
// over a StringBuffer: slower, and the reference for render_scenario.
bool render_with_pretty_writer(const ScenarioDocument& document,
                               std::string* text);

// Returns the number of decimal digits of value (1 for 0).
int decimal_digits(uint64_t value);

#endif  // SCENARIOS_JSON_TEXT_H_
