// The signals that stop a sweep, SIGINT, SIGTERM and SIGHUP, held for one
// thread to take: blocked in the thread that makes the object, and so in
// every thread it starts afterwards, until the object goes.
#ifndef SCENARIOS_RUN_STOP_SIGNALS_H_
#define SCENARIOS_RUN_STOP_SIGNALS_H_

#include <signal.h>
#include <time.h>

class StopSignals {
 public:
  // Blocks the three signals in the calling thread.
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  // Gives the calling thread its mask of before back. REQUIRES: the thread
  // that made the object.
  ~StopSignals();

  // Waits up to `timeout` for one of the three; returns it, or 0 when none
  // came.
  int wait(const struct timespec& timeout);
  // Returns one of the three that is pending, or 0; does not wait.
  int poll();

 private:
  sigset_t stops_;
  sigset_t previous_;
};

#endif  // SCENARIOS_RUN_STOP_SIGNALS_H_
