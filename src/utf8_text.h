// UTF-8 as both programs check it: overlong forms, surrogates and code points
// above U+10FFFF are not valid.
#ifndef SCENARIOS_UTF8_TEXT_H_
#define SCENARIOS_UTF8_TEXT_H_

#include <cstddef>

// For a byte that leads a multi-byte character: fills *continuations with
// how many continuation bytes follow, and *low and *high with the range of
// the first of them (the others range from 0x80 to 0xBF). Returns false for
// any other byte.
bool utf8_lead(unsigned char byte, int* continuations, unsigned char* low,
               unsigned char* high);

// Returns the length of the UTF-8 character that `text` starts with, from 1
// to 4, or 0 when its bytes are no valid UTF-8. REQUIRES: text ends in NUL.
size_t utf8_character_length(const char* text);

#endif  // SCENARIOS_UTF8_TEXT_H_
