/*
 * Checks for_each_index from the outside, through callbacks that record which index and worker
 * they were given. Where a test depends on workers overlapping, a Gate holds the callbacks until
 * enough have arrived, with a time limit so that a missing worker fails the test and does not hang
 * it. Callbacks on several threads share atomics or write separate slots, and the tests read the
 * results after the loop has returned or thrown.
 */
#include "common/parallel_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Holds callers until `parties` have arrived, or a while has passed;
// returns whether all arrived.
class Gate {
 public:
  explicit Gate(size_t parties) : parties_(parties) {}
  bool arrive() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++arrived_ >= parties_) all_.notify_all();
    // Waiting releases the mutex, so later callers can get in to be counted. After five seconds
    // the result is whatever the condition then says.
    return all_.wait_for(lock, std::chrono::seconds(5),
                         [&] { return arrived_ >= parties_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  size_t parties_, arrived_ = 0;
};

}  // namespace

TEST(ForEachIndex, CallsEachIndexOnceOnWorkersBelowTheThreadsAsked) {
  const struct {
    size_t count, threads;
  } kRows[] = {{0, 4}, {1, 4}, {5, 1}, {3, 0}, {1000, 8}, {7, 16}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::to_string(row.count) + " on " +
                 std::to_string(row.threads));
    // The extra slot at the end collects calls with an index past the count, which would otherwise
    // write outside the array.
    std::unique_ptr<std::atomic<int>[]> calls(
        new std::atomic<int>[row.count + 1]);
    for (size_t i = 0; i <= row.count; ++i) calls[i] = 0;
    std::atomic<size_t> most_worker{0};
    std::atomic<bool> worker_zero_elsewhere{false};
    const std::thread::id caller = std::this_thread::get_id();
    for_each_index(row.count, row.threads, [&](size_t index, size_t worker) {
      ++calls[index < row.count ? index : row.count];
      size_t most = most_worker;
      // Raises the maximum without a lock: a failed exchange reloads `most`, and the loop ends
      // once another worker has stored a number at least as high.
      while (worker > most &&
             !most_worker.compare_exchange_weak(most, worker)) {
      }
      if (worker == 0 && std::this_thread::get_id() != caller) {
        worker_zero_elsewhere = true;
      }
    });
    for (size_t i = 0; i < row.count; ++i) EXPECT_EQ(calls[i], 1) << i;
    EXPECT_EQ(calls[row.count], 0);  // no index past the count
    EXPECT_LT(most_worker, std::max<size_t>(1, row.threads));
    EXPECT_FALSE(worker_zero_elsewhere);
  }
}

// As many workers as asked run at once, the calling thread among them.
TEST(ForEachIndex, TheWorkersRunAtOnce) {
  constexpr size_t kWorkers = 4;
  Gate gate(kWorkers);
  std::vector<int> by_worker(kWorkers, 0);  // each slot its worker's alone
  std::atomic<bool> all_arrived{true};
  // Each callback blocks in the gate while holding its index, so no worker can take a second one
  // before all four have arrived. That is why each slot must end at exactly 1.
  for_each_index(kWorkers, kWorkers, [&](size_t, size_t worker) {
    ++by_worker[worker];
    if (!gate.arrive()) all_arrived = false;
  });
  EXPECT_TRUE(all_arrived);
  EXPECT_EQ(by_worker, std::vector<int>(kWorkers, 1));
}

// What a call throws comes out once every worker has ended, and no index
// is taken after it.
TEST(ForEachIndex, RethrowsOnceAllHaveEnded) {
  std::vector<size_t> seen;
  try {
    // With one thread the calls run in turn, so the plain vector needs no lock.
    for_each_index(100, 1, [&](size_t index, size_t) {
      seen.push_back(index);
      if (index == 10) throw std::runtime_error("at 10");
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "at 10");
  }
  EXPECT_EQ(seen.size(), 11u);  // 0 to 10, and none after

  std::atomic<int> running{0};
  std::atomic<size_t> calls{0};
  try {
    for_each_index(1000, 4, [&](size_t index, size_t) {
      ++running;
      ++calls;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // Counted down before the throw, so that the throwing call does not leave `running` above 0.
      --running;
      if (index == 3) throw std::runtime_error("at 3");
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "at 3");
    EXPECT_EQ(running, 0);  // every call had ended
  }
  EXPECT_LT(calls, 1000u);
}

TEST(ForEachIndex, TheFirstExceptionThrownIsTheOneRethrown) {
  Gate gate(2);
  std::atomic<bool> first_thrown{false};
  try {
    for_each_index(2, 2, [&](size_t, size_t worker) {
      // Both workers must hold an index before either throws; otherwise the first throw could keep
      // the other from getting one.
      if (!gate.arrive()) throw std::runtime_error("alone");
      if (worker == 1) {
        first_thrown = true;
        throw std::runtime_error("first");
      }
      while (!first_thrown) std::this_thread::yield();
      // The flag is set just before worker 1 throws, so the pause gives its exception time to be
      // recorded first.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      throw std::runtime_error("second");
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
}
