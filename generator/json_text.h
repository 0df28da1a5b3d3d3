// The JSON text of a document: laid out as the JSON library's PrettyWriter
// lays it out, measured first and written into one block allocated once.
#ifndef SCENARIOS_GENERATOR_JSON_TEXT_H_
#define SCENARIOS_GENERATOR_JSON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "generator/document_memory.h"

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
// Throws std::bad_alloc.
bool render_scenario(const ScenarioDocument& document, ScenarioText* text);

// Renders the document as render_scenario does while it gives the memory of
// each value inside an object inside the root (each node of a scenario: its
// members and its arrays' entries) back to the system once its text is
// written: the peak is about the text, not the tree and the text together.
// The document is consumed: it can only be destroyed afterwards. This is
// write_scenario's render; anything that reads the document again takes
// render_scenario.
bool render_consuming_scenario(ScenarioDocument&& document, ScenarioText* text);

// Renders the document the same way through the JSON library's PrettyWriter
// over a StringBuffer: slower, and the reference for render_scenario.
bool render_with_pretty_writer(const ScenarioDocument& document,
                               std::string* text);

// Room for the text of any finite real, as real_text writes it.
constexpr size_t kRealTextBytes = 32;

// Writes into `out` the text render_scenario gives the finite real `value`
// (whole numbers below 2^53 as their digits and ".0", others in the JSON
// library's digits) and returns its size, without a terminating NUL.
// REQUIRES: value is finite.
size_t real_text(double value, char (&out)[kRealTextBytes]);

// Returns the number of decimal digits of value (1 for 0).
int decimal_digits(uint64_t value);

#endif  // SCENARIOS_GENERATOR_JSON_TEXT_H_
