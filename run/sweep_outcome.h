// How an action of scenario-sweep ended, as its exit status says it.
#ifndef SCENARIOS_RUN_SWEEP_OUTCOME_H_
#define SCENARIOS_RUN_SWEEP_OUTCOME_H_

// 0 done; 2 a bad grid or folder, or a task failed or is missing; 3 an
// output error; `signal` when a signal stopped it, which the process then
// ends by.
struct SweepOutcome {
  int status = 0;
  int signal = 0;
};

#endif  // SCENARIOS_RUN_SWEEP_OUTCOME_H_
