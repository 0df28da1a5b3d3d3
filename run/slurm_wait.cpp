/*
 * Polls Slurm about one job until it has ended, a stop signal arrives or Slurm has failed to
 * answer for too long; wait_for_job returns 0, the signal's number or -1 for these. A state or an
 * error is shown only when it differs from the last one. The pauses between questions grow while
 * nothing changes.
 */
#include "run/slurm_wait.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "run/stop_signals.h"

namespace {

struct timespec span(double seconds) {
  const double whole = std::floor(seconds);
  struct timespec out {};
  out.tv_sec = static_cast<time_t>(whole);
  // The fraction becomes nanoseconds: 2.5 gives 2 s and 500000000 ns.
  out.tv_nsec = static_cast<decltype(out.tv_nsec)>((seconds - whole) * 1e9);
  return out;
}

bool same(const ArrayState& a, const ArrayState& b) {
  return a.source == b.source && a.pending == b.pending &&
         a.running == b.running && a.completed == b.completed &&
         a.failed == b.failed && a.merges == b.merges;
}

}  // namespace

int wait_for_job(const std::string& id, const WaitPace& pace,
                 const AskSlurm& ask, SweepConsole* console, std::string* err) {
  using Clock = std::chrono::steady_clock;
  StopSignals stops;
  ArrayState last;
  bool said = false, listed = false;
  int unlisted = 0;
  std::string last_error;
  Clock::time_point failing_since{};
  double interval = pace.first;
  while (true) {
    if (const int sig = stops.poll()) return sig;
    ArrayState state;
    std::string why;
    const bool answered = ask(&state, &why);
    // A stop that came while Slurm was asked cut its tool short.
    if (const int sig = stops.poll()) return sig;
    if (answered) {
      last_error.clear();
      const bool changed = !said || !same(state, last);
      if (changed)
        console->message("job " + id + ": " + array_state_text(state));
      // With first 2 and most 10, a job that stays the same is asked about after 2, 4, 8 and then
      // every 10 s.
      interval = changed ? pace.first : std::min(pace.most, interval * 2);
      said = true;
      last = state;
      listed = listed || state.source != JobSource::kGone;
      unlisted = state.source == JobSource::kGone ? unlisted + 1 : 0;
      // A job listed before has ended once it is gone. One never listed may not have appeared yet,
      // so that takes three such answers in a row.
      if (!array_active(state) && (listed || unlisted >= 3)) return 0;
    } else {
      const Clock::time_point now = Clock::now();
      // A new reason does not restart this clock; an answer does, by clearing last_error.
      if (last_error.empty()) failing_since = now;
      if (why != last_error) {
        console->message("cannot ask Slurm: " + why + "; asking again");
      }
      last_error = why;
      if (std::chrono::duration<double>(now - failing_since).count() >=
          pace.give_up) {
        *err = "Slurm gave no answer for " +
               std::to_string(static_cast<uint64_t>(pace.give_up)) +
               " seconds: " + why;
        return -1;
      }
      interval = std::min(pace.most, interval * 2);
    }
    if (const int sig = stops.wait(span(interval))) return sig;
  }
}
