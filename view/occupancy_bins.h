// A row's occupancy over a span in bins of equal width, as the page holds
// it for a document beyond its budget: the time covered in each bin, and
// that time as 16-bit shares of the bin.
#ifndef SCENARIOS_VIEW_OCCUPANCY_BINS_H_
#define SCENARIOS_VIEW_OCCUPANCY_BINS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Adds to each of the bins of [from, from + width * bins->size()) the time
// of [begin, end) that falls in it; time outside the bins' span is dropped,
// and so is all of it when width is not positive or the interval is empty.
// REQUIRES: bins != nullptr.
void add_to_bins(double begin, double end, double from, double width,
                 std::vector<double>* bins);

// Appends to *out each bin's time as its share of `width`, at most 1, in 16
// bits (round(share * 65535), a full bin 0xFFFF), little-endian: two bytes
// a bin. A width that is not positive makes every share 0.
// REQUIRES: out != nullptr.
void append_bins(const std::vector<double>& bins, double width,
                 std::string* out);

// Returns the bins of a row of `wakeups` wake-ups when `nodes` rows share a
// budget of `budget` bins: at most `most`, never more than its wake-ups nor
// than budget / nodes, so that the rows together stay within the budget.
// A row of no wake-ups gets none; so does every row when nodes is 0.
size_t row_bins(uint64_t wakeups, uint64_t nodes, uint64_t budget, size_t most);

#endif  // SCENARIOS_VIEW_OCCUPANCY_BINS_H_
