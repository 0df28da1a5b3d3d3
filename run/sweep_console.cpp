/*
 * Writes whole message lines and a progress line redrawn in place to one descriptor, and composes
 * the progress text. The mutex keeps the threads' output apart and guards drawn_, which tells
 * message and erase whether a progress line must be cleared first.
 */
#include "run/sweep_console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "common/digit_groups.h"

namespace {

void write_text(int fd, const std::string& text) {
  // Standard error that cannot take it loses the line; nothing else can be
  // told.
  size_t at = 0;
  // write may take only part of the text; the loop goes on from the first byte not yet written.
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

}  // namespace

// The caller holds mutex_, which is not recursive: message would deadlock if it called erase
// instead.
void SweepConsole::erase_locked() {
  if (!drawn_) return;
  write_text(fd_, "\r\033[K");
  drawn_ = false;
}

void SweepConsole::erase() {
  std::lock_guard<std::mutex> lock(mutex_);
  erase_locked();
}

void SweepConsole::message(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  erase_locked();
  write_text(fd_, "scenario-sweep: " + text + "\n");
}

void SweepConsole::progress(const std::string& text) {
  if (!terminal_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::string line = "scenario-sweep: " + text;
  struct winsize size {};
  // One column stays free so that the line does not wrap, since "\r" goes back only to the start
  // of the current row. At 80 columns, 79 bytes are kept.
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
      line.size() >= size.ws_col) {
    line.resize(size.ws_col - 1u);
  }
  write_text(fd_, "\r" + line + "\033[K");
  drawn_ = true;
}

std::string progress_text(uint64_t done, uint64_t total, double seconds) {
  std::string text =
      group_digits(done) + " of " + group_digits(total) + " done";
  if (done == 0 || seconds <= 0) return text;
  const double rate = done / seconds;
  char figures[64];
  std::snprintf(figures, sizeof figures, ", %.1f a second", rate);
  text += figures;
  // 100 of 400 done in 50 seconds is a rate of 2.0, so 150 seconds or "2:30 left". REQUIRES: done
  // at most total, as the difference is unsigned.
  const double left = std::ceil((total - done) / rate);
  const unsigned long long whole = static_cast<unsigned long long>(left);
  if (whole >= 3600) {
    std::snprintf(figures, sizeof figures, ", %llu:%02llu:%02llu left",
                  whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(figures, sizeof figures, ", %llu:%02llu left", whole / 60,
                  whole % 60);
  }
  return text + figures;
}
