// How an action of scenario-sweep ended, as its exit status says it; the
// program's exit statuses, named once.
#ifndef SCENARIOS_RUN_EXIT_OUTCOME_H_
#define SCENARIOS_RUN_EXIT_OUTCOME_H_

// The exit status of a command line that is not one: the usage follows.
constexpr int kUsageStatus = 1;

// `status` the exit status; `signal`, when not 0, the signal that stopped
// the action, which the process then ends by (128 + signal if it lives).
struct ExitOutcome {
  int status = 0;
  int signal = 0;
};

constexpr bool operator==(const ExitOutcome& a, const ExitOutcome& b) {
  return a.status == b.status && a.signal == b.signal;
}
constexpr bool operator!=(const ExitOutcome& a, const ExitOutcome& b) {
  return !(a == b);
}

// Status 0: done, every task of it done.
constexpr ExitOutcome kDone = {0, 0};
// Status 2: refused, or not all done: a bad value, grid or folder (one of
// another sweep, or busy with another run or merge), or a task that failed
// or is missing (summary, plot, receivers: a task without figures).
constexpr ExitOutcome kRefused = {2, 0};
// Status 3: an output error: a folder or file that cannot be made or
// written, sbatch that cannot run or take the script, Slurm out of reach,
// memory run out.
constexpr ExitOutcome kOutputError = {3, 0};
// Status 4, of status alone: tasks still to come, and none failed.
constexpr ExitOutcome kTasksToCome = {4, 0};

// Returns the outcome of an action that `signal` stopped before it was
// done. REQUIRES: signal > 0.
constexpr ExitOutcome stopped_by(int signal) { return {0, signal}; }

#endif  // SCENARIOS_RUN_EXIT_OUTCOME_H_
