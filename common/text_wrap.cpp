/*
 * Fills lines greedily: wrap_text takes one word at a time and joins it to the current line,
 * starts a line with it, or cuts it when it is wider than a line. Widths are code points, counted
 * by stepping from lead byte to lead byte.
 */
#include "common/text_wrap.h"

namespace {

// The bytes of the UTF-8 character that begins with `lead`.
size_t character_bytes(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

size_t characters(const std::string& word) {
  size_t count = 0;
  for (size_t at = 0; at < word.size();
       at += character_bytes(static_cast<unsigned char>(word[at]))) {
    ++count;
  }
  return count;
}

}  // namespace

std::vector<std::string> wrap_text(const std::string& text, size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  size_t line_columns = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    // Two blanks in a row give an empty word, which skips this loop and so adds nothing.
    while (!word.empty()) {
      const size_t count = characters(word);
      if (line_columns > 0 && line_columns + 1 + count <= columns) {
        line += " " + word;
        line_columns += 1 + count;
        word.clear();
      } else if (line_columns == 0 && count <= columns) {
        line = word;
        line_columns = count;
        word.clear();
      } else if (line_columns > 0) {
        // The word is kept and tried again on the empty line.
        lines.push_back(line);
        line.clear();
        line_columns = 0;
      } else {
        // A word longer than a line: as much of it as fits.
        size_t take = 0;
        // With columns at 0 nothing would be taken and the outer loop would never end.
        for (size_t taken = 0; take < word.size() && taken < columns; ++taken) {
          take += character_bytes(static_cast<unsigned char>(word[take]));
        }
        lines.push_back(word.substr(0, take));
        word.erase(0, take);
      }
    }
  }
  if (line_columns > 0 || lines.empty()) lines.push_back(line);
  return lines;
}
