/*
 * Runs one function on several threads and waits for them in join(), which the destructor also
 * calls.
 */
#include "sweeper/worker_pool.h"

#include <new>
#include <system_error>
#include <utility>

WorkerPool::WorkerPool(std::function<void(const char*)> fail)
    : fail_(std::move(fail)) {}

WorkerPool::~WorkerPool() { join(); }

size_t WorkerPool::start(size_t count, const std::function<void()>& work) {
  // The threads refer to the caller's `work`, which must therefore outlive them until join().
  auto guarded = [this, &work] {
    try {
      work();
    } catch (const std::bad_alloc&) {
      fail_("out of memory");
    }
  };
  size_t started = 0;
  for (; started < count; ++started) {
    try {
      threads_.emplace_back(guarded);
    } catch (const std::system_error&) {
      // With one worker running, a shortage is no failure.
      if (threads_.empty()) fail_("cannot start a worker thread");
      break;  // fewer workers than asked for
    }
  }
  return started;
}

void WorkerPool::join() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}
