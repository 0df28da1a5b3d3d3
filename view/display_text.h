// Text from a document made safe to show on one line of a terminal.
#ifndef SCENARIOS_VIEW_DISPLAY_TEXT_H_
#define SCENARIOS_VIEW_DISPLAY_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

// Returns `text` with its control bytes (below 0x20, and 0x7F) as \xHH, so
// that it stays on one line and cannot drive the terminal.
std::string escape_control_bytes(const std::string& text);

// Returns the columns `text` takes on a terminal: its UTF-8 characters by the
// C library's widths (2 for wide East Asian ones, 0 for combining marks), and
// one for each byte that is not part of a UTF-8 character. Where the C
// library has no UTF-8 locale, each character counts one.
size_t display_width(std::string_view text);

#endif  // SCENARIOS_VIEW_DISPLAY_TEXT_H_
