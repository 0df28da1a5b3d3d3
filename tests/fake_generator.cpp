/*
 * Plays each run's script on the caller's thread. Concurrent runs share the lists, counts and stop
 * flag under one mutex, and each run that ends wakes those that wait for it. The flag is never
 * cleared, so runs after stop() end killed, with nothing written.
 */
#include "tests/fake_generator.h"

#include <algorithm>
#include <csignal>

bool FakeGenerator::wait(std::unique_lock<std::mutex>* lock,
                         const std::function<bool()>& done) {
  changed_.wait(*lock, [&] { return stopped_ || done(); });
  return stopped_;
}

GeneratorRun FakeGenerator::run(const std::vector<std::string>& args,
                                const OutputSink& output) {
  const FakeRun script = script_(args);
  GeneratorRun run;
  const size_t half = script.text.size() / 2;
  std::unique_lock<std::mutex> lock(mutex_);
  started_.push_back(args.at(0));
  most_ = std::max(most_, ++running_);
  bool killed = stopped_;
  if (!killed) {
    // The lock is dropped around output and then, which may call stop() or started(): the mutex is
    // not recursive.
    lock.unlock();
    const bool taken = half == 0 || output(script.text.data(), half);
    lock.lock();
    killed = wait(&lock, [&] { return ended_.size() >= script.wait_for; });
    if (!killed && script.then) {
      lock.unlock();
      script.then();
      lock.lock();
    }
    if (!killed && script.hold) killed = wait(&lock, [] { return false; });
    if (!killed) {
      lock.unlock();
      if (taken) output(script.text.data() + half, script.text.size() - half);
      lock.lock();
    }
  }
  // stop() may come during the last write: stopped is then true while the run still exits with its
  // own status.
  run.stopped = stopped_;
  run.exited = !killed;
  run.code = killed ? SIGTERM : script.status;
  run.messages = killed ? "" : script.message;
  --running_;
  ended_.push_back(args.at(0));
  changed_.notify_all();
  return run;
}

void FakeGenerator::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

std::vector<std::string> FakeGenerator::started() {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

std::vector<std::string> FakeGenerator::ended() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

size_t FakeGenerator::most_at_once() {
  std::lock_guard<std::mutex> lock(mutex_);
  return most_;
}
