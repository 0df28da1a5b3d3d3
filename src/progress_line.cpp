/*
 * Keeps one status line on fd_ and redraws it in place while a scenario is built, rendered and
 * written. Each reporting method checks enabled_ first; the two that report counts also go through
 * due(), which lets a drawing pass at most every 250 ms. drawn_ ties them together: draw() sets
 * it, due() does not hold back a drawing while it is false, and erase() does nothing without it
 * and clears it.
 */
#include "progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "digit_groups.h"

namespace {}  // namespace

bool progress_wanted(double estimated_text_bytes) {
  return estimated_text_bytes > 64.0 * 1024 * 1024 && isatty(STDERR_FILENO);
}

// A true answer also restarts the 250 ms wait, so ask only when a drawing follows.
bool ProgressLine::due() {
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(250)) return false;
  last_ = now;
  return true;
}

void ProgressLine::draw(const char* text) {
  // Back to the line's start, the text, and the rest of the line cleared.
  const std::string line = std::string("\r") + text + "\033[K";
  (void)!write(fd_, line.data(), line.size());
  drawn_ = true;
}

void ProgressLine::nodes_built(uint64_t done, uint64_t total) {
  if (!enabled_ || !due()) return;
  const std::string text = "scenarios: building nodes: " + group_digits(done) +
                           " of " + group_digits(total);
  draw(text.c_str());
}

void ProgressLine::rendering() {
  if (!enabled_) return;
  draw("scenarios: rendering the text");
}

void ProgressLine::bytes_written(uint64_t done, uint64_t total) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first call only starts the clock, so the rate leaves out building and rendering.
  if (!writing_) {
    writing_ = true;
    writing_since_ = now;
    return;
  }
  if (!due()) return;
  const double seconds =
      std::chrono::duration<double>(now - writing_since_).count();
  char text[160];
  std::snprintf(text, sizeof text,
                "scenarios: writing the text: %.0f of %.0f MB (%.0f MB/s)",
                static_cast<double>(done) / 1e6,
                static_cast<double>(total) / 1e6,
                seconds > 0 ? static_cast<double>(done) / 1e6 / seconds : 0.0);
  draw(text);
}

void ProgressLine::erase() {
  if (!drawn_) return;
  static const char kErase[] = "\r\033[K";
  (void)!write(fd_, kErase, sizeof kErase - 1);
  drawn_ = false;
}
