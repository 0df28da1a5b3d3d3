// The least a study of tiny tasks must compute, straight from the draws:
// for the grid seed=1..S simtime=T wakeupevery=E wakeupfor=1..W n_nodes=N
// datasize=1..D (the example grid's other values), each task's seed as the
// sweep derives it, every node's schedule, every receiver's figures against
// the sender, and each group's figures over its seeds. It uses the project
// for the seed derivation and the schedules alone; the figures are worked
// out here, from their definitions in docs/guide.md, so that a test can hold
// them against scenario-sweep summary --group-by.
//
// Usage:
//   study_limit SEEDS WAKEUPFOR DATASIZE [SIMTIME WAKEUPEVERY N_NODES
//   [THREADS]]
// prints CSV: wakeupfor, datasize, documents, then for each figure its _n,
// _mean and _sd over the group's documents where it has a value.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "generator/random_source.h"
#include "generator/wake_schedule.h"
#include "run/seed_derivation.h"

namespace {

struct Grid {
  uint32_t seeds = 100, wakeupfor = 100, datasize = 100;
  std::string simtime_text = "10000";  // as the grid gives it, for the seeds
  double simtime = 10000;
  uint32_t wakeupevery = 1000, n_nodes = 10;
};

// The figures of one task, each with whether it has a value.
enum Figure {
  kAwake,
  kMeanDutyCycle,
  kShared,
  kMeetings,
  kReceiversMet,
  kFirstMeetingMean,
  kLongestWaitMean,
  kLongestWaitMax,
  kFigures
};
const char* const kNames[kFigures] = {"awake",
                                      "mean_duty_cycle",
                                      "shared_with_sender",
                                      "meetings",
                                      "receivers_met",
                                      "first_meeting_mean",
                                      "longest_wait_mean",
                                      "longest_wait_max"};

struct TaskFigures {
  double value[kFigures] = {};
  bool has[kFigures] = {};
};

struct Span {
  double start, end;
};

// Returns the point's text as the sweep hashes it for its seeds.
std::string point_text(const Grid& g, uint32_t wakeupfor, uint32_t datasize) {
  return "simtime=" + g.simtime_text +
         "\nwakeupevery=" + std::to_string(g.wakeupevery) +
         "\nwakeupfor=" + std::to_string(wakeupfor) +
         "\nn_nodes=" + std::to_string(g.n_nodes) +
         "\nextended=true\nhint=false\npoff=0\npon=2.5\nprx=0.00002"
         "\nptx=1.5e-7\ndatasize=" +
         std::to_string(datasize) +
         "\nbitrate=250kbps\nhintsize=16\nlatency=0.5";
}

// Returns a schedule's wake-ups sorted, those that overlap or touch joined.
std::vector<Span> merged(const WakeSchedule& s) {
  std::vector<Span> in(s.wake_ts.size());
  for (size_t i = 0; i < in.size(); ++i) {
    in[i] = {s.wake_ts[i], s.wake_ts[i] + s.wake_duration[i]};
  }
  std::sort(in.begin(), in.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  std::vector<Span> out;
  for (const Span& w : in) {
    if (!out.empty() && w.start <= out.back().end) {
      out.back().end = std::max(out.back().end, w.end);
    } else {
      out.push_back(w);
    }
  }
  return out;
}

// Returns the stretches of positive length where both `a` and `b` are awake.
std::vector<Span> shared(const std::vector<Span>& a,
                         const std::vector<Span>& b) {
  std::vector<Span> out;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const double lo = std::max(a[i].start, b[j].start);
    const double hi = std::min(a[i].end, b[j].end);
    if (lo < hi) out.push_back({lo, hi});
    (a[i].end < b[j].end) ? ++i : ++j;
  }
  return out;
}

// Returns whether [start, end) overlaps one of `meetings` (sorted).
bool overlaps(double start, double end, const std::vector<Span>& meetings) {
  auto it = std::upper_bound(meetings.begin(), meetings.end(), start,
                             [](double x, const Span& m) { return x < m.end; });
  return it != meetings.end() && it->start < end && start < end;
}

TaskFigures task_figures(const Grid& g, uint32_t wakeupfor, int32_t seed) {
  RandomSource random(static_cast<unsigned>(seed));
  TaskFigures f;
  std::vector<Span> sender;
  double awake = 0, duty = 0, shared_sum = 0, meetings = 0;
  double first_sum = 0, wait_sum = 0, wait_max = 0;
  uint32_t met = 0;
  for (uint32_t node = 0; node < g.n_nodes; ++node) {
    const WakeSchedule s =
        make_wake_schedule(g.simtime, g.wakeupevery, wakeupfor, &random);
    const std::vector<Span> m = merged(s);
    double node_awake = 0, last_end = 0;
    for (const Span& w : m) node_awake += w.end - w.start;
    for (const Span& w : m) last_end = std::max(last_end, w.end);
    awake += node_awake;
    duty += last_end > 0 ? node_awake / last_end : 0;
    if (node == 0) {
      sender = m;
      continue;
    }
    const std::vector<Span> common = shared(m, sender);
    for (const Span& c : common) shared_sum += c.end - c.start;
    for (size_t i = 0; i < s.wake_ts.size(); ++i) {
      meetings +=
          overlaps(s.wake_ts[i], s.wake_ts[i] + s.wake_duration[i], common);
    }
    if (!common.empty()) {
      ++met;
      first_sum += common[0].start;
      double wait = std::max(0.0, common[0].start);
      for (size_t i = 1; i < common.size(); ++i) {
        wait = std::max(wait, common[i].start - common[i - 1].end);
      }
      wait_sum += wait;
      wait_max = std::max(wait_max, wait);
    }
  }
  const double values[kFigures] = {
      awake,       duty / g.n_nodes, shared_sum,     meetings,
      double(met), first_sum / met,  wait_sum / met, wait_max};
  for (int k = 0; k < kFigures; ++k) {
    f.value[k] = values[k];
    f.has[k] = k < kFirstMeetingMean || met > 0;
  }
  return f;
}

// A group's figures over its documents: for each figure, how many have a
// value, their mean and sample standard deviation (two passes, in long
// double).
struct GroupFigures {
  double n[kFigures] = {};
  double mean[kFigures] = {};
  double sd[kFigures] = {};
};

GroupFigures group_figures(const std::vector<TaskFigures>& tasks) {
  GroupFigures g;
  for (int k = 0; k < kFigures; ++k) {
    long double total = 0;
    for (const TaskFigures& t : tasks) {
      if (!t.has[k]) continue;
      g.n[k] += 1;
      total += t.value[k];
    }
    if (g.n[k] == 0) continue;
    const long double mean = total / g.n[k];
    long double deviations = 0;
    for (const TaskFigures& t : tasks) {
      if (t.has[k]) deviations += (t.value[k] - mean) * (t.value[k] - mean);
    }
    g.mean[k] = double(mean);
    g.sd[k] = g.n[k] < 2 ? NAN : double(std::sqrt(deviations / (g.n[k] - 1)));
  }
  return g;
}

// Prints a group's row: its values, documents, then each figure's _n,
// _mean and _sd (empty where there is none).
void print_group(uint32_t wakeupfor, uint32_t datasize, uint32_t documents,
                 const GroupFigures& g) {
  std::printf("%u,%u,%u", wakeupfor, datasize, documents);
  for (int k = 0; k < kFigures; ++k) {
    if (g.n[k] == 0) {
      std::printf(",0,,");
    } else if (std::isnan(g.sd[k])) {
      std::printf(",%.0f,%.17g,", g.n[k], g.mean[k]);
    } else {
      std::printf(",%.0f,%.17g,%.17g", g.n[k], g.mean[k], g.sd[k]);
    }
  }
  std::printf("\n");
}

// Returns whether `text` is a whole number from 1 to `most`, setting *value.
bool count_arg(const char* text, uint32_t most, uint32_t* value) {
  char* end = nullptr;
  if (*text < '1' || *text > '9') return false;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (*end != 0 || errno != 0 || v > most) return false;
  *value = uint32_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 7 && argc != 8) {
    std::fprintf(stderr,
                 "usage: study_limit SEEDS WAKEUPFOR DATASIZE [SIMTIME "
                 "WAKEUPEVERY N_NODES [THREADS]]\n");
    return 2;
  }
  Grid g;
  uint32_t threads = std::max(1u, std::thread::hardware_concurrency());
  bool ok = count_arg(argv[1], 1000000, &g.seeds) &&
            count_arg(argv[2], 100000, &g.wakeupfor) &&
            count_arg(argv[3], 100000, &g.datasize);
  if (argc >= 7) {
    // A simtime of whole digits, as the grid would write it for the seeds.
    uint32_t simtime = 0;
    ok = ok && count_arg(argv[4], UINT32_MAX - 1, &simtime) &&
         count_arg(argv[5], UINT32_MAX, &g.wakeupevery) &&
         count_arg(argv[6], 1000000, &g.n_nodes);
    g.simtime_text = argv[4];
    g.simtime = simtime;
  }
  if (argc == 8) ok = ok && count_arg(argv[7], 4096, &threads);
  if (!ok || g.wakeupfor > g.wakeupevery ||
      uint64_t(g.seeds) * g.wakeupfor * g.datasize > 100000000 ||
      g.simtime / g.wakeupevery * g.n_nodes > 1e9 ||
      schedule_is_endless(g.simtime, g.wakeupevery)) {
    std::fprintf(stderr,
                 "study_limit: SEEDS, WAKEUPFOR, DATASIZE, SIMTIME, "
                 "WAKEUPEVERY, N_NODES and THREADS are whole numbers from 1, "
                 "WAKEUPFOR at most WAKEUPEVERY, at most 10^8 tasks and 10^9 "
                 "periods a task\n");
    return 2;
  }
  const size_t points = size_t(g.wakeupfor) * g.datasize;
  // The seeds, in the grid's order (the seed slowest): a task whose seed an
  // earlier task took takes its point's next attempt.
  std::vector<int32_t> seeds(points * g.seeds);
  std::vector<std::string> texts(points);
  for (size_t p = 0; p < points; ++p) {
    texts[p] = point_text(g, uint32_t(p / g.datasize) + 1,
                          uint32_t(p % g.datasize) + 1);
  }
  // Each point's seeds of attempt 0, in parallel; then, in order, a task
  // whose seed an earlier one took takes its point's next attempt.
  auto in_parallel = [threads](size_t count, auto work) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        for (size_t i = t; i < count; i += threads) work(i);
      });
    }
    for (std::thread& t : pool) t.join();
  };
  in_parallel(points, [&](size_t p) {
    for (uint32_t s = 0; s < g.seeds; ++s) {
      seeds[s * points + p] = derive_seed(texts[p], int32_t(s + 1), 0);
    }
  });
  std::unordered_set<int32_t> taken;
  taken.reserve(seeds.size() * 2);
  for (size_t i = 0; i < seeds.size(); ++i) {
    for (uint32_t attempt = 1; !taken.insert(seeds[i]).second; ++attempt) {
      seeds[i] =
          derive_seed(texts[i % points], int32_t(i / points + 1), attempt);
    }
  }
  std::vector<GroupFigures> groups(points);
  in_parallel(points, [&](size_t p) {
    const uint32_t wakeupfor = uint32_t(p / g.datasize) + 1;
    std::vector<TaskFigures> tasks(g.seeds);
    for (uint32_t s = 0; s < g.seeds; ++s) {
      tasks[s] = task_figures(g, wakeupfor, seeds[s * points + p]);
    }
    groups[p] = group_figures(tasks);
  });
  std::printf("wakeupfor,datasize,documents");
  for (const char* name : kNames) {
    std::printf(",%s_n,%s_mean,%s_sd", name, name, name);
  }
  std::printf("\n");
  for (size_t p = 0; p < points; ++p) {
    print_group(uint32_t(p / g.datasize) + 1, uint32_t(p % g.datasize) + 1,
                g.seeds, groups[p]);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("study_limit: standard output");
    return 1;
  }
  return 0;
}
