/*
 * Judges a text by its start alone. take() keeps the first four bytes for matching magic numbers
 * and, separately, the first byte that is not JSON whitespace; json() reads both and can be asked
 * at any point.
 */
#include "run/document_start.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Narrower than isspace: a form feed or vertical tab is not JSON whitespace.
bool json_whitespace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// "the byte 0x41 'A'", the character only when it is printable ASCII.
std::string describe_byte(unsigned char c) {
  char text[32];
  if (c >= 0x20 && c < 0x7f) {
    std::snprintf(text, sizeof text, "the byte 0x%02x '%c'", c, c);
  } else {
    std::snprintf(text, sizeof text, "the byte 0x%02x", c);
  }
  return text;
}

}  // namespace

void DocumentStart::take(const char* data, size_t size) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  // Only what the head still lacks: with 3 bytes held, a piece of 100 adds 1.
  const size_t head = std::min(size, sizeof head_ - head_size_);
  std::memcpy(head_ + head_size_, bytes, head);
  head_size_ += head;
  for (size_t i = 0; first_ < 0 && i < size; ++i) {
    if (!json_whitespace(bytes[i])) first_ = bytes[i];
  }
}

bool DocumentStart::json(std::string* why) const {
  if (first_ < 0 || first_ == '{') return true;
  static const unsigned char kGzip[] = {0x1f, 0x8b};
  static const unsigned char kZstd[] = {0x28, 0xb5, 0x2f, 0xfd};
  static const unsigned char kSkippable[] = {0x2a, 0x4d, 0x18};
  std::string what;
  // Until a magic is whole, the first byte is named instead: 0x28 alone gives "the byte 0x28 '('".
  if (head_size_ >= 2 && std::memcmp(head_, kGzip, 2) == 0) {
    what = "the gzip magic (1f 8b)";
  } else if (head_size_ == 4 && std::memcmp(head_, kZstd, 4) == 0) {
    what = "the zstd magic (28 b5 2f fd)";
  } else if (head_size_ == 4 && (head_[0] & 0xf0) == 0x50 &&
             std::memcmp(head_ + 1, kSkippable, 3) == 0) {
    what = "a zstd skippable frame";
  } else {
    what = describe_byte(static_cast<unsigned char>(first_));
  }
  *why = "not JSON text: it begins with " + what;
  return false;
}
