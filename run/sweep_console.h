// scenario-sweep's standard error, shared by its threads: message lines,
// and on a terminal one progress line redrawn in place beneath them.
#ifndef SCENARIOS_RUN_SWEEP_CONSOLE_H_
#define SCENARIOS_RUN_SWEEP_CONSOLE_H_

#include <mutex>
#include <string>

class SweepConsole {
 public:
  // Writes to `fd`; progress only when `terminal`.
  SweepConsole(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}

  bool terminal() const { return terminal_; }
  // Writes "scenario-sweep: " and `text` as one line, above the progress
  // line, which is drawn again by the next progress().
  void message(const std::string& text);
  // Draws `text` as the progress line, cut to the terminal's width; nothing
  // when not on a terminal.
  void progress(const std::string& text);
  // Erases the progress line.
  void erase();

 private:
  void erase_locked();
  std::mutex mutex_;
  int fd_;
  bool terminal_;
  bool drawn_ = false;
};

// Returns the progress line's text: "1,234 of 3,000 done, 45.1 a second,
// 0:39 left" (no rate or time before the first is done).
std::string progress_text(uint64_t done, uint64_t total, double seconds);

#endif  // SCENARIOS_RUN_SWEEP_CONSOLE_H_
