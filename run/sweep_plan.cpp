#include "run/sweep_plan.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "common/parallel_loop.h"
#include "common/text_escape.h"
#include "generator/scenario_admission.h"
#include "run/job_fit.h"
#include "run/seed_derivation.h"
#include "run/seed_set.h"
#include "run/task_names.h"
#include "run/usable_processors.h"

namespace {

// The value of `values` largest in magnitude. REQUIRES: values not empty.
const ParameterValue& widest_value(const std::vector<ParameterValue>& values) {
  const ParameterValue* widest = &values.front();
  for (const ParameterValue& value : values) {
    if (std::fabs(value.number) > std::fabs(widest->number)) widest = &value;
  }
  return *widest;
}

// Returns false and fills *err when a task's energy can overflow a double.
// scenario-view's energy of a node is power times time, awake and asleep,
// over [0, simtime], and until its first meeting, which may fall in a
// wake-up that starts before simtime and so ends by simtime + wakeupfor;
// the figures add it up over the nodes. The grid is every combination of
// its values, so its largest power, simtime, wakeupfor and n_nodes are one
// task's; twice their product, a margin for rounding, must be finite.
bool check_energy(const SweepGrid& grid, std::string* err) {
  // The powers the energy is made of: prx and ptx are not in it.
  constexpr size_t kPowers[] = {param::kPoff, param::kPon};
  size_t widest = kPowers[0];
  for (size_t p : kPowers) {
    if (std::fabs(widest_value(grid.values[p]).number) >
        std::fabs(widest_value(grid.values[widest]).number)) {
      widest = p;
    }
  }
  const ParameterValue& power = widest_value(grid.values[widest]);
  const ParameterValue& simtime = widest_value(grid.values[param::kSimtime]);
  const double nodes = widest_value(grid.values[param::kNodes]).number;
  const double time = std::fabs(simtime.number) +
                      widest_value(grid.values[param::kWakeupFor]).number;
  if (nodes == 0 || std::isfinite(2 * nodes * time * std::fabs(power.number))) {
    return true;
  }
  char most[32];
  std::snprintf(most, sizeof most, "%.3g", DBL_MAX / (2 * nodes * time));
  *err = std::string(kParameters[widest].name) + "=" + power.text +
         ": the energy of n_nodes=" +
         std::to_string(static_cast<uint64_t>(nodes)) +
         " over simtime=" + simtime.text +
         " overflows a double (power times time, summed over the "
         "nodes); keep poff's and pon's magnitudes below " +
         most;
  return false;
}

// Fills *count with the grid's tasks, checking what needs no task: every
// parameter given, wakeupfor at most wakeupevery, seeds 0 and 1 not both
// used alike, no energy beyond a double (check_energy), at most kMostTasks.
bool check_grid(const SweepGrid& grid, uint64_t* tasks, std::string* err) {
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (!grid.given[p]) {
      *err = std::string(kParameters[p].name) +
             ": not given (every parameter needs its values; "
             "'scenario-sweep init' writes a grid with them all)";
      return false;
    }
  }
  // wakeupfor at most wakeupevery, for every pair the grid makes.
  for (const ParameterValue& length : grid.values[param::kWakeupFor]) {
    for (const ParameterValue& period : grid.values[param::kWakeupEvery]) {
      if (length.number > period.number) {
        *err = "wakeupfor=" + length.text +
               " is longer than wakeupevery=" + period.text;
        return false;
      }
    }
  }
  if (!check_energy(grid, err)) return false;
  if (grid.seeds == SeedMode::kSame) {
    bool zero = false, one = false;
    for (const ParameterValue& seed : grid.values[param::kSeed]) {
      zero |= seed.number == 0;
      one |= seed.number == 1;
    }
    if (zero && one) {
      *err =
          "seed: 0 and 1 seed the C library's generator alike and give "
          "the same schedules; keep one of them";
      return false;
    }
  }
  uint64_t count = 1;
  for (const auto& values : grid.values) {
    count *= values.size();
    if (count > kMostTasks) {
      *err = "the grid has more than " + std::to_string(kMostTasks) + " tasks";
      return false;
    }
  }
  *tasks = count;
  return true;
}

// Sets task->index to `i` and task->choice to the values of the grid's
// i-th task, the last parameter varying fastest.
void choose_values(const SweepGrid& grid, uint64_t i, SweepTask* task) {
  task->index = static_cast<uint32_t>(i);
  uint64_t rest = i;
  for (size_t p = kParameterCount; p-- > 0;) {
    task->choice[p] = static_cast<uint32_t>(rest % grid.values[p].size());
    rest /= grid.values[p].size();
  }
}

// Returns the seed of attempt `attempt` for `task`: the grid's seed with
// "seeds = same", else one derived from `point`, the task's seed point.
int32_t seed_of(const SweepGrid& grid, const SweepTask& task,
                const std::string& point, uint32_t attempt) {
  const ParameterValue& grid_seed =
      grid.values[param::kSeed][task.choice[param::kSeed]];
  if (grid.seeds == SeedMode::kSame) {
    return static_cast<int32_t>(grid_seed.number);
  }
  return derive_seed(point, static_cast<int32_t>(grid_seed.number), attempt);
}

// Sets task->seed to the first of its seeds not yet in *taken, which it
// joins; task->seed holds that of attempt 0 already. *point is room for the
// point's text. REQUIRES: "seeds = independent".
void settle_seed(const SweepGrid& grid, const ValueTexts& texts, SeedSet* taken,
                 std::string* point, SweepTask* task) {
  if (taken->insert(task->seed)) return;
  seed_point(texts, *task, point);
  for (uint32_t attempt = 1;; ++attempt) {
    task->seed = seed_of(grid, *task, *point, attempt);
    if (taken->insert(task->seed)) return;
  }
}

// Returns false and fills *err when task's name, shortened to a digest, is
// one that *digested already holds; else adds it.
bool check_digest(const SweepGrid& grid, const SweepTask& task,
                  std::unordered_set<std::string>* digested, std::string* err) {
  if (digested->insert(task.file).second) return true;
  *err = describe_task(grid, task) + ": two tasks' names share a digest (" +
         quote_text(task.file) + "); vary a value a little";
  return false;
}

// The generator's own admission, once a point: with the longest seed,
// whose text is the largest. Sets the task's estimates, or returns false
// and fills *err with the point's values (if the grid has several) and why.
bool admit_point(const SweepGrid& grid, const MemoryLimit& limit, size_t points,
                 SweepTask* task, std::string* err) {
  ScenarioParameters widest = task_record(grid, *task);
  widest.seed = INT32_MIN;
  ScenarioEstimate estimate;
  if (check_scenario(widest, limit, err, &estimate) != Verdict::kAccepted) {
    *err = varying_values(grid, *task, false) + (points > 1 ? ": " : "") + *err;
    return false;
  }
  task->peak_bytes = estimate.peak_bytes;
  task->text_bytes = estimate.text_bytes;
  return true;
}

// What a plan's tasks share: the grid, its texts and the memory limit.
struct PlanContext {
  const SweepGrid& grid;
  const MemoryLimit& limit;
  ValueTexts texts;
  size_t points = 0;  // the tasks of the first seed, each point once
};

constexpr uint64_t kNone = UINT64_MAX;

// A run of tasks that one thread plans on its own, and what it found.
struct PlanChunk {
  uint64_t begin = 0, end = 0;
  uint64_t refused = kNone;        // the first task whose point is refused
  std::string refusal;             // and why
  std::vector<uint64_t> digested;  // the tasks whose names have a digest
};

// Plans what of the chunk's tasks depends on no other task: their values,
// names, seeds of attempt 0 and the admission of their points, up to the
// first refused. Throws std::bad_alloc.
void plan_chunk(const PlanContext& plan, PlanChunk* chunk,
                std::vector<SweepTask>* tasks) {
  const char* suffix = document_suffix(plan.grid.compression);
  std::string point;
  for (uint64_t i = chunk->begin; i < chunk->end; ++i) {
    SweepTask& task = (*tasks)[i];
    choose_values(plan.grid, i, &task);
    task.file = document_name(plan.texts, task, suffix);
    if (task.file.find('~') != std::string::npos) chunk->digested.push_back(i);
    if (plan.grid.seeds == SeedMode::kIndependent) {
      seed_point(plan.texts, task, &point);
    }
    task.seed = seed_of(plan.grid, task, point, 0);
    if (i < plan.points && !admit_point(plan.grid, plan.limit, plan.points,
                                        &task, &chunk->refusal)) {
      chunk->refused = i;
      return;
    }
  }
}

// Above this many tasks a plan is shared among threads, in chunks of
// kChunkTasks; the threads are at most kMostThreads.
constexpr uint64_t kParallelTasks = 65536;
constexpr uint64_t kChunkTasks = 16384;
constexpr size_t kMostThreads = 16;

// Returns the threads to plan `chunks` chunks of `count` tasks on: the
// processors that may be used, at most kMostThreads and `chunks`, and under
// an address-space limit those whose stacks and arenas fit in it beside
// the plan itself (its tasks, their names and the seeds taken); at least 1.
size_t plan_threads(const MemoryLimit& limit, size_t chunks, uint64_t count) {
  size_t threads = std::min({usable_processors(), kMostThreads, chunks});
  if (threads > 1 && std::strcmp(limit.source, "address-space limit") == 0) {
    // A name's block of the heap is some 64 bytes; a seed has up to four
    // slots of 4 bytes.
    const uint64_t plan = count * (sizeof(SweepTask) + 64 + 4 * 4);
    threads = fit_jobs(threads, limit.bytes, limit.in_use + plan, {1, 0},
                       thread_reservation());
  }
  return std::max<size_t>(1, threads);
}

// Returns the chunks of `count` tasks: one for a small grid.
std::vector<PlanChunk> chunks_of(uint64_t count) {
  const uint64_t size = count < kParallelTasks ? count : kChunkTasks;
  if (size == 0) return {};
  std::vector<PlanChunk> chunks((count + size - 1) / size);
  for (size_t c = 0; c < chunks.size(); ++c) {
    chunks[c].begin = c * size;
    chunks[c].end = std::min(count, chunks[c].begin + size);
  }
  return chunks;
}

// Plans every chunk of `chunks` on up to `threads` threads, the calling one
// among them, but those past a task refused already: the plan ends before
// them. Throws std::bad_alloc once all threads have ended.
void plan_chunks(const PlanContext& plan, size_t threads,
                 std::vector<PlanChunk>* chunks,
                 std::vector<SweepTask>* tasks) {
  std::atomic<uint64_t> first_refused{kNone};  // of the chunks planned
  for_each_index(chunks->size(), threads, [&](size_t c, size_t) {
    PlanChunk& chunk = (*chunks)[c];
    if (chunk.begin > first_refused) return;
    plan_chunk(plan, &chunk, tasks);
    uint64_t known = first_refused;
    while (chunk.refused < known &&
           !first_refused.compare_exchange_weak(known, chunk.refused)) {
      // `known` is now what another thread put there: try again if higher.
    }
  });
}

// What settling carries from task to task in the grid's order.
struct Settling {
  explicit Settling(size_t seeds) : taken(seeds) {}
  SeedSet taken;                             // the seeds of the tasks before
  std::unordered_set<std::string> digested;  // the names shortened
  std::string point;                         // room for a seed point's text
};

// Settles the chunk's tasks, up to its refused one, as only the grid's
// order can: each seed not taken by an earlier task, no two digests alike,
// the estimates of each point's other seeds. Returns false and fills *err
// at the first task at fault.
bool settle_chunk(const PlanContext& plan, const PlanChunk& chunk,
                  Settling* settling, std::vector<SweepTask>* tasks,
                  std::string* err) {
  constexpr uint64_t kAhead = 16;  // the tasks whose seeds' slots are loading
  const bool independent = plan.grid.seeds == SeedMode::kIndependent;
  auto next_digested = chunk.digested.begin();
  const uint64_t end = chunk.refused == kNone ? chunk.end : chunk.refused + 1;
  for (uint64_t i = chunk.begin; i < end; ++i) {
    SweepTask& task = (*tasks)[i];
    if (independent) {
      if (i + kAhead < end) settling->taken.prefetch((*tasks)[i + kAhead].seed);
      settle_seed(plan.grid, plan.texts, &settling->taken, &settling->point,
                  &task);
    }
    if (next_digested != chunk.digested.end() && *next_digested == i) {
      ++next_digested;
      if (!check_digest(plan.grid, task, &settling->digested, err)) {
        return false;
      }
    }
    if (i >= plan.points) {
      task.peak_bytes = (*tasks)[i % plan.points].peak_bytes;
      task.text_bytes = (*tasks)[i % plan.points].text_bytes;
    }
  }
  if (chunk.refused == kNone) return true;
  *err = chunk.refusal;
  return false;
}

}  // namespace

bool plan_sweep(const SweepGrid& grid, const MemoryLimit& limit,
                std::vector<SweepTask>* tasks, std::string* err) {
  tasks->clear();
  uint64_t count = 0;
  if (!check_grid(grid, &count, err)) return false;
  tasks->resize(count);
  // The first parameter varies slowest: seeds outermost, so the tasks of the
  // first seed are every point once.
  const PlanContext plan = {grid, limit, value_texts(grid),
                            count / grid.values[param::kSeed].size()};
  std::vector<PlanChunk> chunks = chunks_of(count);
  plan_chunks(plan, plan_threads(limit, chunks.size(), count), &chunks, tasks);
  Settling settling(grid.seeds == SeedMode::kIndependent ? count : 0);
  for (const PlanChunk& chunk : chunks) {
    if (!settle_chunk(plan, chunk, &settling, tasks, err)) return false;
  }
  return true;
}
