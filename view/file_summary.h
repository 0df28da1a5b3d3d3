// The figures of one file: each node's row of figures, and the file's
// summary over its rows (sums, distributions over the receivers, energy).
#ifndef SCENARIOS_VIEW_FILE_SUMMARY_H_
#define SCENARIOS_VIEW_FILE_SUMMARY_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "view/wake_stats.h"

// One node's row. Its key is a view of the text that the reader kept.
struct StatsRow {
  std::string_view key;
  bool sender = false;
  NodeStats stats;
  bool has_power = false;  // the node's power_on and power_off, when given
  double power_on = 0;
  double power_off = 0;
};

// A figure's distribution over the receivers that met the sender: its mean,
// and its median, 95th percentile and maximum by nearest rank (the value at
// rank ceil(p * n) of the n values in order). All 0 when n is 0.
struct Distribution {
  double mean = 0;
  double median = 0;
  double p95 = 0;
  double max = 0;
};

// Returns the distribution of `values`, which it reorders.
Distribution distribution_of(std::vector<double>* values);

// A node's energy over the span [0, span]: awake at power_on, asleep at
// power_off, in the document's power unit times its time unit.
double node_energy(const StatsRow& row, double span);

// Returns whether the row has an energy to its first meeting: it has power
// figures and a meeting, the first starting at 0 or later (one that starts
// before 0 has none). The sender's row shows none all the same.
bool has_energy_to_first_meeting(const StatsRow& row);

// Returns the energy a node spends until its first meeting, over
// [0, first_meeting]. REQUIRES: has_energy_to_first_meeting(row).
double energy_to_first_meeting(const StatsRow& row);

// Returns whether a receiver's energy to its first meeting counts as
// discovered within [0, span]: it met the sender, first at or before span.
bool discovered_within(const StatsRow& row, double span);

// Returns a receiver's energy to discovery over [0, span]: its
// energy_to_first_meeting when discovered_within the span (0 for a first
// meeting before 0), else its energy over the whole span (censored there).
// REQUIRES: row.has_power.
double energy_to_discovery(const StatsRow& row, double span);

// The figures of one file. Sums over all nodes: wakeups, awake; the mean
// duty cycle over all nodes; over the receivers (the nodes not marked as
// sender): shared, meetings, and the distributions of first_meeting and
// longest_wait over those that met the sender; the span; means of the
// energy, the mean power and the energy to discovery over the receivers
// with power figures (every one of them: those not discovered at their
// energy over the span), and of the energy until the first meeting over
// those of them that have one. A sum over no node is 0.
struct FileSummary {
  uint64_t nodes = 0;
  uint64_t receivers = 0;
  uint64_t wakeups = 0;
  double awake = 0;
  double mean_duty_cycle = 0;  // none when nodes is 0
  double shared = 0;
  uint64_t meetings = 0;
  uint64_t receivers_met = 0;
  Distribution first_meeting;
  Distribution longest_wait;
  double span = 0;
  uint64_t powered = 0;  // receivers with power figures
  double mean_energy = 0;
  double mean_power = 0;  // mean_energy over the span; none when it is 0
  double mean_energy_to_discovery = 0;  // none when powered is 0
  // Of them, those with an energy to the first meeting, and its mean.
  uint64_t powered_discovered = 0;
  double mean_energy_to_first_meeting = 0;
};

// Returns the end of a file's span: options.span, or by default the latest
// end of any of its wake-ups (0 when none ends after 0).
double span_of(const std::vector<StatsRow>& rows, const FigureOptions& options);

// Returns the summary of one file's rows, over the span of span_of().
FileSummary summarize(const std::vector<StatsRow>& rows,
                      const FigureOptions& options = FigureOptions());

#endif  // SCENARIOS_VIEW_FILE_SUMMARY_H_
