#include "run/sweep_grid.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "common/stable_hash.h"
#include "common/text_escape.h"
#include "generator/scenario_admission.h"
#include "generator/scenario_parameters.h"
#include "run/job_fit.h"
#include "run/seed_derivation.h"
#include "run/seed_set.h"
#include "run/usable_processors.h"

namespace {

constexpr size_t kSeed = 0, kWakeupEvery = 2, kWakeupFor = 3, kBitrate = 12;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string parameter_names() {
  std::string names;
  for (const GridParameter& parameter : kParameters) {
    names += names.empty() ? "" : ", ";
    names += parameter.name;
  }
  return names;
}

// The name of a file's part for a value: bytes other than letters, digits,
// '.', '+' and '-' as %HH, so that no two values share a name.
std::string name_part(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string part;
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '+' ||
                       c == '-';
    if (plain) {
      part += static_cast<char>(c);
    } else {
      part += '%';
      part += kHex[c >> 4];
      part += kHex[c & 15];
    }
  }
  return part;
}

// The longest name of a document: its temporary ".NAME.part-PID" (a pid of
// 7 digits at most) fits in the 255 bytes a file name may have.
constexpr size_t kMostNameBytes = 255 - 1 - 6 - 7;

// 16 hexadecimal digits of a 64-bit hash of `text`: FNV-1a, then
// SplitMix64's finaliser, which is fixed from run to run and version to
// version.
std::string digest_of(std::string_view text) {
  const uint64_t hash = splitmix64_mix(fnv1a(text));
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  for (int shift = 60; shift >= 0; shift -= 4)
    digits += kHex[hash >> shift & 15];
  return digits;
}

// Each value's pieces of the texts that every task needs, made once a grid:
// "name-part" of a document's name (for the parameters that vary) and
// "name=value" of a point (for all but the seed).
struct ValueTexts {
  std::array<std::vector<std::string>, kParameterCount> name_parts;
  std::array<std::vector<std::string>, kParameterCount> point_parts;
};

ValueTexts value_texts(const SweepGrid& grid) {
  ValueTexts texts;
  for (size_t p = 0; p < kParameterCount; ++p) {
    for (const ParameterValue& value : grid.values[p]) {
      if (grid.values[p].size() >= 2) {
        texts.name_parts[p].push_back(std::string(kParameters[p].name) + "-" +
                                      name_part(value.text));
      }
      if (p != kSeed) {
        texts.point_parts[p].push_back(std::string(kParameters[p].name) + "=" +
                                       value.text);
      }
    }
  }
  return texts;
}

// The name of a task's document: "name-value" of each parameter that varies,
// joined by '_', and `suffix`. One too long for a file keeps the leading
// parts that fit ("scenario" when none does), then '~' and a digest of the
// whole name; no other name has a '~', which name_part writes as %7E.
std::string document_name(const ValueTexts& texts, const SweepTask& task,
                          const char* suffix) {
  size_t bytes = std::strlen(suffix);
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (!texts.name_parts[p].empty()) {
      bytes += texts.name_parts[p][task.choice[p]].size() + 1;
    }
  }
  std::string name;
  name.reserve(bytes);  // the whole of a name that fits, made in place
  std::array<size_t, kParameterCount> ends;  // where each part ends
  size_t parts = 0;
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (texts.name_parts[p].empty()) continue;
    if (!name.empty()) name += '_';
    name += texts.name_parts[p][task.choice[p]];
    ends[parts++] = name.size();
  }
  if (name.empty()) name = "scenario";
  if (name.size() + std::strlen(suffix) <= kMostNameBytes) {
    name += suffix;
    return name;
  }
  const std::string tail = "~" + digest_of(name) + suffix;
  size_t keep = 0;
  for (size_t i = 0; i < parts; ++i) {
    if (ends[i] + tail.size() > kMostNameBytes) break;
    keep = ends[i];
  }
  return (keep > 0 ? name.substr(0, keep) : "scenario") + tail;
}

// Sets *point to "name=value" of every parameter but the seed, a line each
// but the last: the text that a task's seed is derived from.
void seed_point(const ValueTexts& texts, const SweepTask& task,
                std::string* point) {
  point->clear();
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (p == kSeed) continue;
    if (!point->empty()) *point += '\n';
    *point += texts.point_parts[p][task.choice[p]];
  }
}

// The parameters of a task as the generator's record.
ScenarioParameters task_record(const SweepGrid& grid, const SweepTask& task) {
  auto number = [&](size_t p) { return grid.values[p][task.choice[p]].number; };
  ScenarioParameters r;
  r.seed = task.seed;
  r.simtime = number(1);
  r.wakeupevery = static_cast<uint32_t>(number(2));
  r.wakeupfor = static_cast<uint32_t>(number(3));
  r.n_nodes = static_cast<uint32_t>(number(4));
  r.extended = number(5) != 0;
  r.hint = number(6) != 0;
  r.poff = number(7);
  r.pon = number(8);
  r.prx = number(9);
  r.ptx = number(10);
  r.datasize = static_cast<uint32_t>(number(11));
  r.bitrate = grid.values[kBitrate][task.choice[kBitrate]].text;
  r.hintsize = static_cast<uint32_t>(number(13));
  r.latency = number(14);
  return r;
}

// "name=value" of each parameter that varies, or of all with `every`.
std::string point_text(const SweepGrid& grid, const SweepTask& task, bool every,
                       bool with_seed, const char* separator) {
  std::string text;
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (p == kSeed && !with_seed) continue;
    if (!every && grid.values[p].size() < 2) continue;
    if (!text.empty()) text += separator;
    text += kParameters[p].name;
    text += '=';
    text += grid.values[p][task.choice[p]].text;
  }
  return text;
}

}  // namespace

bool read_setting(std::string_view setting, SweepGrid* grid, std::string* err) {
  const size_t equals = setting.find('=');
  if (equals == std::string_view::npos) {
    *err = "not a setting NAME=VALUES: " + quote_text(setting);
    return false;
  }
  const std::string_view name = trim(setting.substr(0, equals));
  const std::string_view values = trim(setting.substr(equals + 1));
  if (name == "seeds" || name == "compress") {
    const bool seeds = name == "seeds";
    if (seeds ? grid->seeds_given : grid->compression_given) {
      *err = std::string(name) + ": given twice";
      return false;
    }
    if (seeds && (values == "independent" || values == "same")) {
      grid->seeds = values == "same" ? SeedMode::kSame : SeedMode::kIndependent;
      grid->seeds_given = true;
      return true;
    }
    if (!seeds && (values == "zstd" || values == "gzip" || values == "none")) {
      grid->compression = values == "zstd"   ? Compression::kZstd
                          : values == "gzip" ? Compression::kGzip
                                             : Compression::kNone;
      grid->compression_given = true;
      return true;
    }
    *err = std::string(name) + ": " +
           (seeds ? "neither independent nor same"
                  : "not one of zstd, gzip, none") +
           ": " + quote_text(values);
    return false;
  }
  if (name == "documents") {
    if (grid->documents_given) {
      *err = "documents: given twice";
      return false;
    }
    if (values != "keep" && values != "none") {
      *err = "documents: neither keep nor none: " + quote_text(values);
      return false;
    }
    grid->keep_documents = values == "keep";
    grid->documents_given = true;
    return true;
  }
  const int p = parameter_index(name);
  if (p < 0) {
    *err = "no parameter is called " + quote_text(name) +
           " (the parameters: " + parameter_names() +
           ", seeds, compress, documents)";
    return false;
  }
  if (grid->given[p]) {
    *err = std::string(kParameters[p].name) + ": given twice";
    return false;
  }
  if (!parse_values(kParameters[p], values, &grid->values[p], err)) {
    return false;
  }
  grid->given[p] = true;
  return true;
}

bool read_grid_text(std::string_view text, const std::string& source,
                    SweepGrid* grid, std::string* err) {
  // Some editors begin a UTF-8 file with a byte-order mark: it is no name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (!read_setting(line, grid, err)) {
      *err = source + ":" + std::to_string(line_number) + ": " + *err;
      return false;
    }
  }
  return true;
}

void override_grid(const SweepGrid& over, SweepGrid* grid) {
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (!over.given[p]) continue;
    grid->values[p] = over.values[p];
    grid->given[p] = true;
  }
  if (over.seeds_given) {
    grid->seeds = over.seeds;
    grid->seeds_given = true;
  }
  if (over.compression_given) {
    grid->compression = over.compression;
    grid->compression_given = true;
  }
  if (over.documents_given) {
    grid->keep_documents = over.keep_documents;
    grid->documents_given = true;
  }
}

std::string grid_text(const SweepGrid& grid) {
  std::string text;
  for (size_t p = 0; p < kParameterCount; ++p) {
    text += kParameters[p].name;
    text += " = ";
    text += values_text(kParameters[p], grid.values[p]);
    text += '\n';
  }
  text += grid.seeds == SeedMode::kSame ? "seeds = same\n"
                                        : "seeds = independent\n";
  text += std::string("compress = ") +
          (grid.compression == Compression::kZstd   ? "zstd"
           : grid.compression == Compression::kGzip ? "gzip"
                                                    : "none") +
          "\n";
  if (!grid.keep_documents) text += "documents = none\n";
  return text;
}

std::string example_grid_text() {
  return R"(# A scenario-sweep grid: one setting a line, NAME = VALUES, where VALUES is
# one value, a list (1, 2, 5) or, for whole numbers, a range (1..200) or a
# list of both. Every parameter needs a value: none has a default.
# Run it with: scenario-sweep run --grid FILE --out DIR

# The grid's seeds. With "seeds = independent" each grid point derives seeds
# of its own from these; with "seeds = same" they are the generator's seeds
# at every point.
seed = 1..10
# The simulated time span; every schedule covers it.
simtime = 25
# The wake-up period and the length of each wake-up (at most the period).
wakeupevery = 10
wakeupfor = 4
# Nodes per scenario; node 0 is the sender.
n_nodes = 2
# The document's "extended" and every node's "use_hint": true or false.
extended = true
hint = false
# Power in the radio's states off, on, receive and transmit.
poff = 0
pon = 2.5
prx = 0.00002
ptx = 1.5e-7
# Every node's data size, the bit rate (text, as the simulator reads it), the
# hint size and the latency.
datasize = 32
bitrate = 250kbps
hintsize = 16
latency = 0.5

# independent (each point its own seeds) or same (common random numbers).
seeds = independent
# How each document is stored: zstd, gzip or none.
compress = zstd
)";
}

const char* document_suffix(Compression compression) {
  switch (compression) {
    case Compression::kZstd:
      return ".json.zst";
    case Compression::kGzip:
      return ".json.gz";
    case Compression::kNone:
      break;
  }
  return ".json";
}

namespace {

// Fills *count with the grid's tasks, checking what needs no task: every
// parameter given, wakeupfor at most wakeupevery, seeds 0 and 1 not both
// used alike, at most kMostTasks.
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
  for (const ParameterValue& length : grid.values[kWakeupFor]) {
    for (const ParameterValue& period : grid.values[kWakeupEvery]) {
      if (length.number > period.number) {
        *err = "wakeupfor=" + length.text +
               " is longer than wakeupevery=" + period.text;
        return false;
      }
    }
  }
  if (grid.seeds == SeedMode::kSame) {
    bool zero = false, one = false;
    for (const ParameterValue& seed : grid.values[kSeed]) {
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
  const ParameterValue& grid_seed = grid.values[kSeed][task.choice[kSeed]];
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
    *err = point_text(grid, *task, false, false, " ") +
           (points > 1 ? ": " : "") + *err;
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

// The chunks of a plan, taken in turn by the threads that plan them.
struct ChunkQueue {
  std::vector<PlanChunk> chunks;
  std::atomic<size_t> next{0};                 // the chunk to take next
  std::atomic<uint64_t> first_refused{kNone};  // of the chunks planned
  std::atomic<bool> failed{false};             // a thread has thrown
};

// Plans the chunks of *queue that are left, one after another, but those
// past a task refused already: the plan ends before them. Stops when
// another thread has thrown. Throws std::bad_alloc.
void take_chunks(const PlanContext& plan, ChunkQueue* queue,
                 std::vector<SweepTask>* tasks) {
  while (!queue->failed) {
    const size_t c = queue->next++;
    if (c >= queue->chunks.size()) return;
    PlanChunk& chunk = queue->chunks[c];
    if (chunk.begin > queue->first_refused) continue;
    plan_chunk(plan, &chunk, tasks);
    uint64_t known = queue->first_refused;
    while (chunk.refused < known &&
           !queue->first_refused.compare_exchange_weak(known, chunk.refused)) {
      // `known` is now what another thread put there: try again if higher.
    }
  }
}

// Plans every chunk of *queue on up to `threads` threads, the calling one
// among them, as many as start. Rethrows the first exception of any once
// all have ended.
void plan_chunks(const PlanContext& plan, size_t threads, ChunkQueue* queue,
                 std::vector<SweepTask>* tasks) {
  std::vector<std::exception_ptr> errors(threads);
  auto work = [&](size_t thread) {
    try {
      take_chunks(plan, queue, tasks);
    } catch (...) {
      errors[thread] = std::current_exception();
      queue->failed = true;
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (size_t t = 1; t < threads; ++t) {
    try {
      workers.emplace_back(work, t);
    } catch (...) {
      break;  // no thread to be had: those started and this one do the rest
    }
  }
  work(0);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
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
                            count / grid.values[kSeed].size()};
  ChunkQueue queue;
  queue.chunks = chunks_of(count);
  plan_chunks(plan, plan_threads(limit, queue.chunks.size(), count), &queue,
              tasks);
  Settling settling(grid.seeds == SeedMode::kIndependent ? count : 0);
  for (const PlanChunk& chunk : queue.chunks) {
    if (!settle_chunk(plan, chunk, &settling, tasks, err)) return false;
  }
  return true;
}

std::string task_value(const SweepGrid& grid, const SweepTask& task,
                       size_t parameter) {
  if (parameter == kSeed) return std::to_string(task.seed);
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
      args.push_back(
          std::to_string(static_cast<int64_t>(value.number) - (1LL << 32)));
    } else {
      args.push_back(task_value(grid, task, p));
    }
  }
  return args;
}

std::string describe_task(const SweepGrid& grid, const SweepTask& task) {
  std::string text = point_text(grid, task, false, true, " ");
  if (text.empty()) text = "the one task";
  if (grid.seeds == SeedMode::kIndependent) {
    text += ", generator seed " + std::to_string(task.seed);
  }
  return text;
}
