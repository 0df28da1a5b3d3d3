/*
 * Sums the time of intervals into bins, turns each sum into a two-byte share, and sizes a row's
 * bins to fit a common budget.
 */
#include "view/occupancy_bins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

void add_to_bins(double begin, double end, double from, double width,
                 std::vector<double>* bins) {
  // Written as a negation so that a NaN width is turned away too.
  if (!(width > 0)) return;
  const double last = static_cast<double>(bins->size());
  double bin = std::floor((begin - from) / width);
  // Clamped before the cast, as a negative double has no size_t value.
  bin = std::max(0.0, std::min(bin, last - 1));
  for (auto b = static_cast<size_t>(bin); b < bins->size(); ++b) {
    const double lo = std::max(begin, from + width * static_cast<double>(b));
    const double hi = std::min(end, from + width * static_cast<double>(b + 1));
    if (hi <= lo && lo >= end) break;
    if (hi > lo) (*bins)[b] += hi - lo;
  }
}

void append_bins(const std::vector<double>& bins, double width,
                 std::string* out) {
  for (double covered : bins) {
    // Overlapping intervals can cover more than the bin: 3 of width 2 counts as 1.
    const double share = width > 0 ? std::min(1.0, covered / width) : 0;
    const auto q = static_cast<uint16_t>(std::lround(share * 65535));
    out->push_back(static_cast<char>(q & 0xFF));
    out->push_back(static_cast<char>(q >> 8));
  }
}

size_t row_bins(uint64_t wakeups, uint64_t nodes, uint64_t budget,
                size_t most) {
  if (nodes == 0) return 0;
  return static_cast<size_t>(
      std::min<uint64_t>({wakeups, budget / nodes, uint64_t{most}}));
}
