#include "generator/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/digit_groups.h"

namespace {

constexpr char kErase[] = "\r\033[K";

// The descriptor of the line that SIGPIPE erases; -1 when there is none.
volatile sig_atomic_t erase_fd = -1;

// Erases the line, then ends the process by SIGPIPE as the default action
// would. Only async-signal-safe calls.
extern "C" void erase_and_end(int) {
  const int fd = erase_fd;
  if (fd >= 0) (void)!write(fd, kErase, sizeof kErase - 1);
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
}

}  // namespace

ProgressLine::ProgressLine(int fd, bool enabled) : fd_(fd), enabled_(enabled) {
  if (!enabled_) return;
  erase_fd = fd_;
  std::signal(SIGPIPE, erase_and_end);
}

ProgressLine::~ProgressLine() {
  erase();
  if (!enabled_) return;
  std::signal(SIGPIPE, SIG_DFL);
  erase_fd = -1;
}

std::string fit_to_width(const std::string& text, unsigned columns) {
  if (columns == 0 || text.size() < columns) return text;
  return text.substr(0, columns - 1);
}

bool progress_wanted(double estimated_text_bytes) {
  return estimated_text_bytes > 64.0 * 1024 * 1024 && isatty(STDERR_FILENO);
}

bool ProgressLine::due() {
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(250)) return false;
  last_ = now;
  return true;
}

void ProgressLine::draw(const char* text) {
  // Back to the line's start, the text cut to the terminal's width (a line
  // that wraps cannot be redrawn in place), and the rest of the line cleared.
  struct winsize size {};
  const unsigned columns = ioctl(fd_, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  const std::string line = "\r" + fit_to_width(text, columns) + "\033[K";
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
  (void)!write(fd_, kErase, sizeof kErase - 1);
  drawn_ = false;
}
