/*
 * Shares indices through one atomic counter between the calling thread and those it starts,
 * keeping the first exception recorded until the joins are done.
 */
#include "common/parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void for_each_index(
    size_t count, size_t threads,
    const std::function<void(size_t index, size_t worker)>& work) {
  std::atomic<size_t> next{0};
  std::mutex failed_mutex;
  std::exception_ptr failed;  // the first exception thrown
  auto run = [&](size_t worker) {
    try {
      for (size_t i = next++; i < count; i = next++) work(i, worker);
    } catch (...) {
      next = count;  // the others take no more
      const std::lock_guard<std::mutex> lock(failed_mutex);
      if (!failed) failed = std::current_exception();
    }
  };
  // 16 threads for 7 indices give 7 workers; a count of 0 gives none, and run(0) then finds no
  // index to take.
  const size_t workers = std::min(std::max<size_t>(1, threads), count);
  std::vector<std::thread> started;
  started.reserve(workers);
  for (size_t w = 1; w < workers; ++w) {
    try {
      started.emplace_back(run, w);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those started do the rest
    }
  }
  run(0);
  // The threads use this function's locals by reference, so they must end before it returns or
  // throws.
  for (std::thread& thread : started) thread.join();
  if (failed) std::rethrow_exception(failed);
}
