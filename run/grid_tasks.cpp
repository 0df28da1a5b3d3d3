/*
 * Looks up a task's values in its grid and gives them as the generator's record, as its arguments,
 * or as text for messages. choice[p] is an unchecked index into values[p], so a task must be used
 * with the grid it belongs to. The seed handed to the generator is task.seed, while choice only
 * tells which of the grid's seeds is meant.
 */
#include "run/grid_tasks.h"

#include <cstdint>

ScenarioParameters task_record(const SweepGrid& grid, const SweepTask& task) {
  auto number = [&](size_t p) { return grid.values[p][task.choice[p]].number; };
  auto whole = [&](size_t p) { return static_cast<uint32_t>(number(p)); };
  ScenarioParameters r;
  r.seed = task.seed;
  r.simtime = number(param::kSimtime);
  r.wakeupevery = whole(param::kWakeupEvery);
  r.wakeupfor = whole(param::kWakeupFor);
  r.n_nodes = whole(param::kNodes);
  // Truth values are held as numbers, with 0 for false.
  r.extended = number(param::kExtended) != 0;
  r.hint = number(param::kHint) != 0;
  r.poff = number(param::kPoff);
  r.pon = number(param::kPon);
  r.prx = number(param::kPrx);
  r.ptx = number(param::kPtx);
  r.datasize = whole(param::kDatasize);
  r.bitrate = grid.values[param::kBitrate][task.choice[param::kBitrate]].text;
  r.hintsize = whole(param::kHintsize);
  r.latency = number(param::kLatency);
  return r;
}

std::string task_value(const SweepGrid& grid, const SweepTask& task,
                       size_t parameter) {
  if (parameter == param::kSeed) return std::to_string(task.seed);
  return grid.values[parameter][task.choice[parameter]].text;
}

std::vector<std::string> generator_arguments(const SweepGrid& grid,
                                             const SweepTask& task) {
  std::vector<std::string> args;
  for (size_t p = 0; p < kParameterCount; ++p) {
    const ParameterValue& value = grid.values[p][task.choice[p]];
    // The generator reads its unsigned whole numbers as the C library's
    // atoi does, into 32 bits: above 2^31 - 1 the text that wraps to them.
    if ((kParameters[p].kind == ValueKind::kCount ||
         kParameters[p].kind == ValueKind::kPeriod) &&
        value.number > INT32_MAX) {
      // Subtracting 2^32 gives the negative number with the same 32 bits: 3000000000 becomes
      // -1294967296.
      args.push_back(
          std::to_string(static_cast<int64_t>(value.number) - (1LL << 32)));
    } else {
      args.push_back(task_value(grid, task, p));
    }
  }
  return args;
}

std::string varying_values(const SweepGrid& grid, const SweepTask& task,
                           bool with_seed) {
  std::string text;
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (p == param::kSeed && !with_seed) continue;
    // A parameter with a single value is the same for every task and tells none apart.
    if (grid.values[p].size() < 2) continue;
    if (!text.empty()) text += ' ';
    text += kParameters[p].name;
    text += '=';
    // For the seed this is the grid's value, not task.seed.
    text += grid.values[p][task.choice[p]].text;
  }
  return text;
}

std::string describe_task(const SweepGrid& grid, const SweepTask& task) {
  std::string text = varying_values(grid, task, true);
  if (text.empty()) text = "the one task";
  // With shared seeds the number is left out, and the seed appears only if the grid varies it.
  if (grid.seeds == SeedMode::kIndependent) {
    text += ", generator seed " + std::to_string(task.seed);
  }
  return text;
}
