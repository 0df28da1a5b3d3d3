// What a task produced: its document's summary and the figures of each of
// its receivers against the sender, as the run records them and the study
// reads them.
#ifndef SCENARIOS_RUN_TASK_RESULT_H_
#define SCENARIOS_RUN_TASK_RESULT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "run/grid_tasks.h"
#include "view/stats_report.h"

// One receiver of a task's document, in node order.
struct ReceiverResult {
  std::string key;
  bool met = false;
  double first_meeting = 0;  // when met
  double longest_wait = 0;   // when met
  double longest_wait_open = 0;
  uint64_t meetings = 0;
  double shared = 0;  // with the sender
  double awake = 0;
  // Its energy to discovery over the span (energy_to_discovery), when it
  // has power figures (`powered`); censored when not met by the span's end.
  bool powered = false;
  double energy_to_discovery = 0;
};

// A receiver's energy to discovery, as a study pools it: the energy at its
// first meeting, or at the span's end when `censored` there.
struct DiscoveryEnergy {
  double energy = 0;
  bool censored = false;
};

// One task's result.
struct TaskResult {
  const SweepTask* task = nullptr;
  std::string status;   // "ok", "failed", "missing" or "unreadable"
  std::string message;  // why it has no figures
  FileSummary summary;  // over [0, simtime], when ok; summary_figures()
                        // gives its figures in the columns' order
  std::vector<double> first_meetings;  // of the receivers that met
  std::vector<double> longest_waits;
  double span = 0;          // simtime: the span's end
  size_t receivers = 0;     // all of them, when ok
  size_t undiscovered = 0;  // not met by the span's end (censored there)
  std::vector<double> longest_waits_open;  // of every receiver, over the span
  std::vector<ReceiverResult> receiver_rows;  // every receiver, in node order
  // Of every receiver with power figures, in node order.
  std::vector<DiscoveryEnergy> discovery_energies;
};

#endif  // SCENARIOS_RUN_TASK_RESULT_H_
