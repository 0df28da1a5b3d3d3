/*
 * Runs one function on several threads and reports through `fail_` when memory runs out or no
 * thread starts. join(), which the destructor also calls, empties the list of threads, so a second
 * call finds nothing to wait for.
 */
#include "run/worker_pool.h"

#include <new>
#include <string>
#include <system_error>
#include <utility>

WorkerPool::WorkerPool(std::function<void(const char*)> fail)
    : fail_(std::move(fail)) {}

WorkerPool::~WorkerPool() { join(); }

size_t WorkerPool::start(size_t count, const std::function<void()>& work) {
  // The threads refer to the caller's `work` and to this pool, and copy neither.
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
    } catch (const std::system_error& e) {
      // Threads that did start carry on with the work, so a later failure isn't reported.
      if (threads_.empty()) {
        const std::string why =
            "cannot start a worker thread (" + e.code().message() + ")" +
            (count > 1
                 ? " of -j " + std::to_string(count) + "; a smaller -j may fit"
                 : "");
        fail_(why.c_str());
      }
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
