/*
 * Decodes UTF-8 one character at a time. utf8_lead sorts the first byte and bounds the second,
 * utf8_decode checks the bytes and builds the value, and is_utf8 steps through a text by the
 * lengths returned.
 */
#include "common/utf8_text.h"

bool utf8_lead(unsigned char byte, int* continuations, unsigned char* low,
               unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
  if (byte >= 0xC2 && byte <= 0xDF) {
    *continuations = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    *continuations = 2;
    if (byte == 0xE0) *low = 0xA0;
    // A higher second byte would give a surrogate, U+D800 to U+DFFF.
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

size_t utf8_decode(std::string_view text, size_t at, char32_t* code_point) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  int continuations = 0;
  unsigned char low = 0;
  unsigned char high = 0;
  if (!utf8_lead(lead, &continuations, &low, &high)) return 0;
  if (text.size() - at <= static_cast<size_t>(continuations)) return 0;
  // The lead's own bits: 5, 4 or 3 of them.
  char32_t value = lead & (0x7F >> (continuations + 1));
  for (int k = 1; k <= continuations; ++k) {
    const unsigned char byte = static_cast<unsigned char>(text[at + k]);
    if (byte < low || byte > high) return 0;
    // For C3 A9 the lead gives 3, and 3 * 64 + 0x29 is 0xE9.
    value = (value << 6) | (byte & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  *code_point = value;
  return static_cast<size_t>(continuations) + 1;
}

bool is_utf8(std::string_view text) {
  char32_t code_point;
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8_decode(text, at, &code_point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}
