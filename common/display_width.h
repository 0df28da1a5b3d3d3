// How many columns text takes on a terminal.
#ifndef SCENARIOS_COMMON_DISPLAY_WIDTH_H_
#define SCENARIOS_COMMON_DISPLAY_WIDTH_H_

#include <cstddef>
#include <string_view>

// Returns the columns `text` takes on a terminal: its UTF-8 characters by the
// C library's widths (2 for wide East Asian ones, 0 for combining marks), and
// one for each byte that is not part of a UTF-8 character. Where the C
// library has no UTF-8 locale, each character counts one.
size_t display_width(std::string_view text);

#endif  // SCENARIOS_COMMON_DISPLAY_WIDTH_H_
