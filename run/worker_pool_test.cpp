/*
 * Checks what a WorkerPool reports when memory runs out in one thread and when no thread can
 * start. The second case needs process-wide limits, so it runs in a child whose exit status
 * carries the result.
 */
#include "run/worker_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "tests/test_kit.h"

TEST(WorkerPool, RunsTheWorkOnEachThreadAndReportsMemoryThatRunsOut) {
  std::mutex mutex;
  std::vector<std::string> faults;
  std::atomic<int> ran{0};
  {
    WorkerPool pool([&](const char* why) {
      // The callback runs on the pool's threads, so `faults` needs the lock.
      std::lock_guard<std::mutex> lock(mutex);
      faults.push_back(why);
    });
    const std::function<void()> work = [&] {
      // The atomic increment gives 2 to exactly one thread, so there is one fault, while all four
      // still count in `ran`.
      if (++ran == 2) throw std::bad_alloc();
    };
    EXPECT_EQ(pool.start(4, work), 4u);
    pool.join();
  }
  EXPECT_EQ(ran, 4);
  EXPECT_EQ(faults, std::vector<std::string>{"out of memory"});
}

TEST(WorkerPool, APoolThatCannotStartAThreadSaysSo) {
  // No room for a thread's stack of 1 GiB: every thread fails to start.
  ChildOptions options;
  // Leaves 64 MiB above what the process already uses, far less than one stack.
  options.address_space = process_status_bytes("VmSize") + (64 << 20);
  const Outcome outcome = run_in_child(
      [] {
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t{1} << 30);
        pthread_setattr_default_np(&huge);
        std::string fault;
        WorkerPool pool([&](const char* why) { fault += why; });
        const size_t started = pool.start(3, [] {});
        return started == 0 &&
                       fault ==
                           "cannot start a worker thread (Resource "
                           "temporarily unavailable) of -j 3; a smaller -j "
                           "may fit"
                   ? 0
                   : 1;
      },
      options);
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}
