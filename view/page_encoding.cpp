/*
 * Packs wake-ups into bytes and turns bytes into base64 text that can be cut into parts.
 * encode_wakeups first scans all values to choose one mode for the whole node, since a single
 * fraction rules out the integer form. Its output is appended, so several nodes can follow one
 * another in one string before base64 runs over it.
 */
#include "view/page_encoding.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Appends `value` as a varint: 7 bits a byte, the low first, each but
// the last with its high bit set.
void put_varint(uint64_t value, std::string* out) {
  // 600 leaves as 0xd8, its low 7 bits with the high bit set, then 0x04. Zero skips the loop and
  // still takes one byte.
  while (value >= 0x80) {
    out->push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out->push_back(static_cast<char>(value));
}

// Whether `v` is a whole number below 2^53 in size.
bool whole(double v) {
  // Infinities and NaN fail the size test.
  return std::fabs(v) < 9007199254740992.0 && v == std::floor(v);
}

}  // namespace

void encode_wakeups(const std::vector<double>& starts,
                    const std::vector<double>& lengths, std::string* out) {
  bool integers = true;
  double previous = 0;
  for (size_t i = 0; i < starts.size() && integers; ++i) {
    // The difference is tested as well because two starts of opposite sign can each pass and yet
    // lie 2^53 or more apart.
    integers = whole(starts[i]) && whole(lengths[i]) && lengths[i] >= 0 &&
               whole(starts[i] - previous);
    previous = starts[i];
  }
  out->push_back(integers ? 0 : 1);
  put_varint(starts.size(), out);
  if (!integers) {
    for (const std::vector<double>* values : {&starts, &lengths}) {
      for (double v : *values) {
        unsigned char bytes[8];
        std::memcpy(bytes, &v, 8);  // little-endian on the machines built for
        out->append(reinterpret_cast<const char*>(bytes), 8);
      }
    }
    return;
  }
  previous = 0;
  for (double start : starts) {
    const int64_t delta = static_cast<int64_t>(start - previous);
    // Zigzag keeps small steps short in both directions: 5 becomes 10 and -3 becomes 5.
    put_varint(delta >= 0 ? static_cast<uint64_t>(delta) * 2
                          : static_cast<uint64_t>(-(delta + 1)) * 2 + 1,
               out);
    previous = start;
  }
  std::vector<std::pair<double, uint64_t>> runs;
  for (double length : lengths) {
    // Only neighbours merge, which keeps the order: 4, 4, 7 gives (4, 2) and (7, 1).
    if (!runs.empty() && runs.back().first == length) {
      ++runs.back().second;
    } else {
      runs.emplace_back(length, 1);
    }
  }
  put_varint(runs.size(), out);
  for (const auto& run : runs) {
    put_varint(static_cast<uint64_t>(run.first), out);
    put_varint(run.second, out);
  }
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the unsigned casts, a byte from 0x80 up could be sign-extended and spill into the
    // other digits.
    const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes remain. "f" is 0x66, giving digits 25 and 32, so "Zg" and two pads.
  if (i < bytes.size()) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string in_parts(const std::string& text, size_t part,
                     const std::string& between) {
  // 7 becomes 4; anything below 4 would become 0 and be divided by below.
  part -= part % 4;
  std::string out;
  const size_t parts = (text.size() + part - 1) / part;
  // Empty text has 0 parts, and 0 - 1 would wrap around.
  out.reserve(text.size() + (parts > 0 ? parts - 1 : 0) * between.size());
  for (size_t at = 0; at < text.size(); at += part) {
    if (at > 0) out += between;
    out.append(text, at, part);
  }
  return out;
}
