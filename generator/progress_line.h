// A progress line on a terminal for long runs: nodes built, then text
// written with its rate, redrawn in place a few times a second at most and
// erased at the end.
#ifndef SCENARIOS_GENERATOR_PROGRESS_LINE_H_
#define SCENARIOS_GENERATOR_PROGRESS_LINE_H_

#include <chrono>
#include <cstdint>
#include <string>

// Draws on file descriptor `fd` only when `enabled`; otherwise every call
// returns at once and nothing is ever written. The line is cut to the
// terminal's width. While one that is enabled exists, SIGPIPE (a reader that
// closed the pipe) first erases the line, then ends the process as it would
// have.
class ProgressLine {
 public:
  ProgressLine(int fd, bool enabled);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine();

  bool enabled() const { return enabled_; }
  // `done` of `total` nodes built.
  void nodes_built(uint64_t done, uint64_t total);
  // The text is being rendered.
  void rendering();
  // `done` of `total` bytes of text written; the rate counts from done 0.
  void bytes_written(uint64_t done, uint64_t total);
  // Erases the line, if one is drawn; the next call may draw again.
  void erase();

 private:
  // Whether a quarter of a second has passed since the last drawing.
  bool due();
  void draw(const char* text);

  int fd_;
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
  std::chrono::steady_clock::time_point writing_since_{};
  bool writing_ = false;
};

// Whether a run should show progress: standard error is a terminal and the
// text will be large (over 64 MiB by the estimate of its size).
bool progress_wanted(double estimated_text_bytes);

// Returns `text` cut to fit in one line of `columns` columns without
// wrapping (columns - 1 characters); as it is when columns is 0 (unknown).
// REQUIRES: text is ASCII.
std::string fit_to_width(const std::string& text, unsigned columns);

#endif  // SCENARIOS_GENERATOR_PROGRESS_LINE_H_
