// Waiting for a submitted array job to end: Slurm asked at an interval
// that grows while nothing changes, a line on each change, until no task
// and no merge is left to run, Slurm stays out of reach, or a stop signal
// comes.
#ifndef SCENARIOS_RUN_SLURM_WAIT_H_
#define SCENARIOS_RUN_SLURM_WAIT_H_

#include <functional>
#include <string>

#include "run/slurm_queue.h"
#include "run/sweep_console.h"

// How often Slurm is asked: first after `first` seconds, then at twice the
// last interval while the answer stays the same, `most` at most, and
// `first` again after a change.
struct WaitPace {
  double first = 1;
  double most = 30;
  double give_up = 600;  // seconds in a row without an answer
};

// Asks Slurm for the job's state (ask_slurm in the program), cut short by
// a stop signal that comes meanwhile (left pending). Returns false and
// fills *err when it cannot.
using AskSlurm = std::function<bool(ArrayState* state, std::string* err)>;

// Waits for job `id` until array_active is false (a job never listed yet
// is asked three times before it counts as ended), saying "job ID: " and
// each new state on `console`, and each new error once. Returns 0 when it
// ended; the signal, when SIGINT, SIGTERM or SIGHUP came (taken: the
// caller ends by it), at once when it comes while Slurm is asked; -1 with *err
// filled when Slurm gave no answer for pace.give_up seconds. REQUIRES: no other
// thread takes the stop signals.
int wait_for_job(const std::string& id, const WaitPace& pace,
                 const AskSlurm& ask, SweepConsole* console, std::string* err);

#endif  // SCENARIOS_RUN_SLURM_WAIT_H_
