/*
 * Keeps the stop signals blocked for the object's lifetime, so that one stays pending until wait
 * or poll takes it with sigtimedwait.
 */
#include "run/stop_signals.h"

#include <pthread.h>

#include <initializer_list>

StopSignals::StopSignals() {
  sigemptyset(&stops_);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops_, sig);
  pthread_sigmask(SIG_BLOCK, &stops_, &previous_);
}

StopSignals::~StopSignals() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int StopSignals::wait(const struct timespec& timeout) {
  const int sig = sigtimedwait(&stops_, nullptr, &timeout);
  // sigtimedwait gives -1 on a timeout and also when another signal's handler interrupts it; both
  // become 0.
  return sig > 0 ? sig : 0;
}

int StopSignals::poll() {
  const struct timespec now = {0, 0};
  return wait(now);
}
