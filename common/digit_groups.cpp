/*
 * Commas go in from the right, so positions still to come stay valid.
 */
#include "common/digit_groups.h"

std::string group_digits(uint64_t value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<size_t>(i), ",");
  }
  return digits;
}
