/*
 * Runs a table of texts through DocumentStart and compares both the verdict and the exact message.
 * Cases cover plain JSON, texts with no first byte yet, compressed streams and bytes that JSON
 * does not allow at the start.
 */
#include "run/document_start.h"

#include <gtest/gtest.h>

#include <string>

// Each text is taken whole and a byte at a time: a magic cut between two
// pieces is named all the same.
TEST(DocumentStart, TellsJsonTextFromWhatIsNot) {
  const struct {
    const char* name;
    // Texts that contain a NUL are built with an explicit length, since a plain literal would end
    // at it.
    std::string text;
    std::string why;  // "": JSON text
  } kCases[] = {
      {"an object", "{\"nodes\": {}}", ""},
      {"JSON whitespace first", " \t\r\n{}", ""},
      {"nothing yet", "", ""},
      {"whitespace alone", "\n\n", ""},
      {"gzip", std::string("\x1f\x8b\x08\x00", 4),
       "not JSON text: it begins with the gzip magic (1f 8b)"},
      {"zstd", std::string("\x28\xb5\x2f\xfd\x00", 5),
       "not JSON text: it begins with the zstd magic (28 b5 2f fd)"},
      {"zstd skippable", std::string("\x5a\x2a\x4d\x18", 4),
       "not JSON text: it begins with a zstd skippable frame"},
      {"an array", "[1]", "not JSON text: it begins with the byte 0x5b '['"},
      {"a byte order mark", "\xef\xbb\xbf{}",
       "not JSON text: it begins with the byte 0xef"},
      {"whitespace, then a letter", "  x{}",
       "not JSON text: it begins with the byte 0x78 'x'"},
      {"a form feed", "\f{}", "not JSON text: it begins with the byte 0x0c"},
      {"a NUL", std::string("\0{}", 3),
       "not JSON text: it begins with the byte 0x00"},
  };
  for (const auto& c : kCases) {
    for (const bool bytewise : {false, true}) {
      // A new object for each pass, because what it has taken cannot be cleared.
      DocumentStart start;
      if (bytewise) {
        for (char byte : c.text) start.take(&byte, 1);
      } else {
        start.take(c.text.data(), c.text.size());
      }
      std::string why;
      EXPECT_EQ(start.json(&why), c.why.empty()) << c.name << bytewise;
      // For JSON text this also checks that json() leaves `why` untouched.
      EXPECT_EQ(why, c.why) << c.name << bytewise;
    }
  }
}
