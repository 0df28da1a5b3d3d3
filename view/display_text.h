// Text from a document made safe to show on one line of a terminal.
#ifndef SCENARIOS_VIEW_DISPLAY_TEXT_H_
#define SCENARIOS_VIEW_DISPLAY_TEXT_H_

#include <string>

// Returns `text` with its control bytes (below 0x20, and 0x7F) as \xHH, so
// that it stays on one line and cannot drive the terminal.
std::string escape_control_bytes(const std::string& text);

#endif  // SCENARIOS_VIEW_DISPLAY_TEXT_H_
