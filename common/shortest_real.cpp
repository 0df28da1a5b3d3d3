#include "common/shortest_real.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

std::string shortest_real(double value) {
  // The fewest significant digits that read back as the value (the C++
  // library's own search), then without an exponent where that stays
  // readable.
  if (!std::isfinite(value))
    return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
  char text[400];  // the digits of the smallest subnormal, without exponent
  const auto scientific = std::to_chars(text, text + sizeof text, value,
                                        std::chars_format::scientific);
  *scientific.ptr = '\0';  // for atoi
  const char* e = std::find(text, scientific.ptr, 'e');
  const int exponent = e != scientific.ptr ? std::atoi(e + 1) : 0;
  if (exponent >= -5 && exponent < 17) {
    const auto fixed = std::to_chars(text, text + sizeof text, value,
                                     std::chars_format::fixed);
    return std::string(text, fixed.ptr);
  }
  return std::string(text, scientific.ptr);
}
