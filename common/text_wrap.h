// Text broken into lines of at most a number of characters, for captions and
// labels that must fit a picture and never be cut.
#ifndef SCENARIOS_COMMON_TEXT_WRAP_H_
#define SCENARIOS_COMMON_TEXT_WRAP_H_

#include <cstddef>
#include <string>
#include <vector>

// Returns `text` in lines of at most `columns` characters (code points of
// UTF-8), broken at blanks; a word longer than a line is broken where it
// must be. Every character is kept but blanks: a run of them is one, and
// none is kept at a break; "" gives one empty line. REQUIRES: columns >= 1.
std::vector<std::string> wrap_text(const std::string& text, size_t columns);

#endif  // SCENARIOS_COMMON_TEXT_WRAP_H_
