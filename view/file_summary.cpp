/*
 * Reduces the rows of one file to its summary. Counts and sums come first, then the span, then the
 * distributions over receivers that met the sender, and last the energies, which depend on the
 * span. Until the divisions that follow each pass, the mean fields hold running sums, and a mean
 * over no rows stays 0.
 */
#include "view/file_summary.h"

#include <algorithm>
#include <cstddef>

Distribution distribution_of(std::vector<double>* values) {
  Distribution d;
  const size_t n = values->size();
  if (n == 0) return d;
  for (double v : *values) d.mean += v;
  d.mean /= static_cast<double>(n);
  // The value at rank ceil(p * n), from 1, for p = 1/2 and 95/100.
  auto at_rank = [values](size_t rank) {
    auto nth = values->begin() + static_cast<std::ptrdiff_t>(rank - 1);
    // Puts the value of this rank in its sorted place without sorting the rest, so each call may
    // reorder the values again.
    std::nth_element(values->begin(), nth, values->end());
    return *nth;
  };
  // Integer forms of the ceiling: 4 values give rank 2 and 5 give 3; for p95, 20 values give rank
  // 19 and 21 give 20.
  d.median = at_rank((n + 1) / 2);
  d.p95 = at_rank((95 * n + 99) / 100);
  d.max = *std::max_element(values->begin(), values->end());
  return d;
}

double node_energy(const StatsRow& row, double span) {
  // The cap keeps the time asleep from going negative.
  const double awake = std::min(row.stats.awake_in_span, span);
  return awake * row.power_on + (span - awake) * row.power_off;
}

bool has_energy_to_first_meeting(const StatsRow& row) {
  return row.has_power && row.stats.met && row.stats.first_meeting >= 0;
}

double energy_to_first_meeting(const StatsRow& row) {
  const double until = row.stats.first_meeting;
  const double awake = row.stats.awake_to_first_meeting;
  return awake * row.power_on + (until - awake) * row.power_off;
}

bool discovered_within(const StatsRow& row, double span) {
  return row.stats.met && row.stats.first_meeting <= span;
}

double energy_to_discovery(const StatsRow& row, double span) {
  if (!discovered_within(row, span)) return node_energy(row, span);
  return row.stats.first_meeting < 0 ? 0 : energy_to_first_meeting(row);
}

double span_of(const std::vector<StatsRow>& rows,
               const FigureOptions& options) {
  if (options.has_span) return options.span;
  double span = 0;
  for (const StatsRow& row : rows) span = std::max(span, row.stats.last_end);
  return span;
}

FileSummary summarize(const std::vector<StatsRow>& rows,
                      const FigureOptions& options) {
  FileSummary s;
  s.nodes = rows.size();
  for (const StatsRow& row : rows) {
    s.wakeups += row.stats.wakeups;
    s.awake += row.stats.awake;
    s.mean_duty_cycle += row.stats.duty_cycle;
    // The sender counts in the sums above but in none of the receivers' figures below.
    if (row.sender) continue;
    ++s.receivers;
    s.shared += row.stats.shared;
    s.meetings += row.stats.meetings;
    s.receivers_met += row.stats.met;
  }
  if (s.nodes > 0) s.mean_duty_cycle /= static_cast<double>(s.nodes);
  s.span = span_of(rows, options);
  // One figure's values at a time: memory one value per receiver.
  std::vector<double> values;
  for (double NodeStats::*figure :
       {&NodeStats::first_meeting, &NodeStats::longest_wait}) {
    values.clear();
    for (const StatsRow& row : rows) {
      if (!row.sender && row.stats.met) values.push_back(row.stats.*figure);
    }
    (figure == &NodeStats::first_meeting ? s.first_meeting : s.longest_wait) =
        distribution_of(&values);
  }
  for (const StatsRow& row : rows) {
    if (row.sender || !row.has_power) continue;
    ++s.powered;
    s.mean_energy += node_energy(row, s.span);
    s.mean_energy_to_discovery += energy_to_discovery(row, s.span);
    // The span plays no part in this test: with a span of 10 and a first meeting at 12, a receiver
    // counts here, while energy_to_discovery charges it for the whole span.
    if (has_energy_to_first_meeting(row)) {
      ++s.powered_discovered;
      s.mean_energy_to_first_meeting += energy_to_first_meeting(row);
    }
  }
  if (s.powered > 0) {
    s.mean_energy /= static_cast<double>(s.powered);
    s.mean_energy_to_discovery /= static_cast<double>(s.powered);
    if (s.span > 0) s.mean_power = s.mean_energy / s.span;
  }
  if (s.powered_discovered > 0) {
    s.mean_energy_to_first_meeting /= static_cast<double>(s.powered_discovered);
  }
  return s;
}
