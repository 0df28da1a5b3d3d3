/*
 * Sends real signals to the test's own process and checks which ones StopSignals takes, and that
 * the thread's mask is restored afterwards.
 */
#include "run/stop_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

namespace {

bool blocked(int sig) {
  sigset_t mask;
  // With no new set given, the mask is only read and SIG_SETMASK has no effect.
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, sig) == 1;
}

}  // namespace

TEST(StopSignals, TakesEachOfTheThreeAndGivesTheMaskBack) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    {
      StopSignals signals;
      EXPECT_TRUE(blocked(sig)) << sig;
      EXPECT_EQ(signals.poll(), 0) << sig;
      kill(getpid(), sig);
      EXPECT_EQ(signals.wait({1, 0}), sig) << sig;
      EXPECT_EQ(signals.wait({0, 1000000}), 0) << sig;  // taken once
    }
    EXPECT_FALSE(blocked(sig)) << sig;
  }
}

TEST(StopSignals, LeavesOtherSignalsAndAMaskOfBeforeAlone) {
  sigset_t usr1, before;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigaddset(&usr1, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &usr1, &before);
  {
    StopSignals signals;
    kill(getpid(), SIGUSR1);
    EXPECT_EQ(signals.poll(), 0);
  }
  EXPECT_TRUE(blocked(SIGHUP));  // blocked before, so still
  // SIGUSR1 is still pending here. It has to be taken before the old mask returns, or its default
  // action would end the test process.
  const struct timespec now = {0, 0};
  sigset_t just_usr1;
  sigemptyset(&just_usr1);
  sigaddset(&just_usr1, SIGUSR1);
  EXPECT_EQ(sigtimedwait(&just_usr1, nullptr, &now), SIGUSR1);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
