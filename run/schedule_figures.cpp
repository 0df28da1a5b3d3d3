#include "run/schedule_figures.h"

#include <string_view>
#include <utility>
#include <vector>

#include "generator/json_text.h"
#include "generator/random_source.h"
#include "generator/wake_schedule.h"
#include "run/task_figures.h"
#include "view/node_collection.h"
#include "view/scenario_reader.h"
#include "view/wake_stats.h"

bool real_as_read(double value, double* read) {
  char text[kRealTextBytes];
  const size_t size = real_text(value, text);
  return read_number_text(std::string_view(text, size), read);
}

namespace {

// The node `index` as the reader hands it over, its wake-ups drawn from
// `random`; its powers already as read. The schedule's entries are whole
// numbers below 2^32, written as their digits and ".0" and read back as
// the same reals: the reader takes the digits as an integer below 2^53 and
// divides it by 10, which is exact.
NodeWakeups drawn_node(const ScenarioParameters& p, uint32_t index,
                       double power_on, double power_off, RandomSource* random,
                       const std::atomic<bool>* stop) {
  NodeWakeups node;
  node.key = "on" + std::to_string(index);
  node.is_sender = index == 0;
  WakeSchedule schedule =
      make_wake_schedule(p.simtime, p.wakeupevery, p.wakeupfor, random, stop);
  node.starts = std::move(schedule.wake_ts);
  node.lengths = std::move(schedule.wake_duration);
  node.has_power = true;
  node.power_on = power_on;
  node.power_off = power_off;
  return node;
}

}  // namespace

bool schedule_task_figures(const ScenarioParameters& p, double min_overlap,
                           double span, const std::atomic<bool>* stop,
                           TaskResult* result, std::string* err) {
  double power_on = 0;
  double power_off = 0;
  if (!real_as_read(p.pon, &power_on) || !real_as_read(p.poff, &power_off)) {
    *err = "a power figure is beyond the range of a double as read";
    return false;
  }
  FigureOptions options;
  options.min_overlap = min_overlap;
  options.has_span = true;
  options.span = span;
  RandomSource random(static_cast<unsigned>(p.seed));
  // The keys live here, each row viewing its own, as the reader's set keeps
  // them.
  std::vector<std::string> keys(p.n_nodes);
  std::vector<StatsRow> rows;
  rows.reserve(p.n_nodes);
  std::vector<Interval> sender;
  StatsScratch scratch;
  for (uint32_t i = 0; i < p.n_nodes; ++i) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    NodeWakeups node = drawn_node(p, i, power_on, power_off, &random, stop);
    keys[i] = std::move(node.key);
    // Node 0 is the sender, and comes first.
    if (i == 0) sender = merge_wakeups(node);
    rows.push_back(StatsRow{keys[i], node.is_sender,
                            node_stats(node, sender, &scratch, options),
                            node.has_power, node.power_on, node.power_off});
  }
  if (stop != nullptr && stop->load()) {
    *err = "stopped";
    return false;
  }
  if (!figures_are_finite(rows, options, err)) return false;
  rows_task_figures(rows, options, result);
  return true;
}
