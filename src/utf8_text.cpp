/*
 * Takes a character's length from its lead byte, then checks the bytes behind it, the first
 * against a range that the lead byte may narrow.
 */
#include "utf8_text.h"

bool utf8_lead(unsigned char byte, int* continuations, unsigned char* low,
               unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    *continuations = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    *continuations = 2;
    // After E0, a second byte below A0 would encode a code point under U+0800, which fits in two
    // bytes: E0 80 AF is refused here.
    if (byte == 0xE0) *low = 0xA0;
    if (byte == 0xED) *high = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    *continuations = 3;
    if (byte == 0xF0) *low = 0x90;
    if (byte == 0xF4) *high = 0x8F;
  } else {
    return false;
  }
  return true;
}

size_t utf8_character_length(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] < 0x80) return 1;
  int continuations = 0;
  unsigned char low = 0;
  unsigned char high = 0;
  if (!utf8_lead(p[0], &continuations, &low, &high)) return 0;
  for (int k = 1; k <= continuations; ++k) {
    if (p[k] < low || p[k] > high) return 0;  // the NUL at the end included
    low = 0x80;
    high = 0xBF;
  }
  return static_cast<size_t>(continuations) + 1;
}
