// UTF-8 as every part of the three programs reads it: overlong forms,
// surrogates and code points above U+10FFFF are not valid.
#ifndef SCENARIOS_COMMON_UTF8_TEXT_H_
#define SCENARIOS_COMMON_UTF8_TEXT_H_

#include <cstddef>
#include <string_view>

// For a byte that leads a multi-byte character: fills *continuations with
// how many continuation bytes follow, and *low and *high with the range of
// the first of them (the others range from 0x80 to 0xBF). Returns false for
// any other byte.
bool utf8_lead(unsigned char byte, int* continuations, unsigned char* low,
               unsigned char* high);

// Returns the length, from 1 to 4, of the UTF-8 character that begins at
// text[at] and fills *code_point with it; returns 0 when the bytes there are
// no valid UTF-8 (or are cut short by the end of `text`). REQUIRES: at <
// text.size().
size_t utf8_decode(std::string_view text, size_t at, char32_t* code_point);

// Returns whether all of `text` is valid UTF-8.
bool is_utf8(std::string_view text);

#endif  // SCENARIOS_COMMON_UTF8_TEXT_H_
