// The threads that run a sweep's tasks: each runs the same work until it
// returns; memory that runs out in one, or a pool that cannot start at all,
// is reported so that the run can stop.
#ifndef SCENARIOS_RUN_WORKER_POOL_H_
#define SCENARIOS_RUN_WORKER_POOL_H_

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  // Calls `fail` with what went wrong ("out of memory", "cannot start a
  // worker thread ..."), from any thread.
  explicit WorkerPool(std::function<void(const char*)> fail);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Joins the threads.
  ~WorkerPool();

  // Starts up to `count` threads, each running `work`; one where
  // std::bad_alloc ends `work` calls fail("out of memory"). Fewer threads
  // than asked for are no fault; none at all calls fail("cannot start a
  // worker thread (Resource temporarily unavailable) of -j 4; a smaller -j
  // may fit"). Returns how many started. `work` must outlive join().
  size_t start(size_t count, const std::function<void()>& work);
  // Waits for every thread to return.
  void join();

 private:
  std::function<void(const char*)> fail_;
  std::vector<std::thread> threads_;
};

#endif  // SCENARIOS_RUN_WORKER_POOL_H_
