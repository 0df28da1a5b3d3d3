#include "study/study_groups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "common/parallel_loop.h"
#include "common/text_escape.h"
#include "generator/scenario_parameters.h"
#include "study/energy_discovery.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// P(|T| <= t) of Student's t with `df` >= 3 degrees of freedom, at theta =
// atan(t / sqrt(df)), by its finite sum of powers of cos(theta) (Abramowitz
// and Stegun, 26.7.3 and 26.7.4): every term positive, nothing cancels.
double central_share(double theta, size_t df) {
  const double c = std::cos(theta), c2 = c * c;
  double term = df % 2 == 1 ? c : 1;
  double total = term;
  for (size_t k = df % 2 == 1 ? 3 : 2; k + 1 < df; k += 2) {
    term *= c2 * static_cast<double>(k - 1) / static_cast<double>(k);
    total += term;
  }
  const double s = std::sin(theta);
  return df % 2 == 1 ? 2 / kPi * (theta + s * total) : s * total;
}

// Cornish and Fisher's expansion of the quantile in 1 / df to the fourth
// order: within 2e-16 of it from 1000 degrees of freedom on.
double cornish_fisher_975(double v) {
  const double z = 1.959963984540054;
  const double z2 = z * z, z3 = z2 * z, z5 = z3 * z2, z7 = z5 * z2,
               z9 = z7 * z2;
  const double g1 = (z3 + z) / 4;
  const double g2 = (5 * z5 + 16 * z3 + 3 * z) / 96;
  const double g3 = (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / 384;
  const double g4 =
      (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / 92160;
  return z + g1 / v + g2 / (v * v) + g3 / (v * v * v) + g4 / (v * v * v * v);
}

}  // namespace

double t_quantile_975(size_t df) {
  const double tail = 0.025;  // above the quantile; as much below -t
  if (df == 1) return 1 / std::tan(kPi * tail);  // tan(pi (0.975 - 1/2))
  if (df == 2) return (1 - 2 * tail) / std::sqrt(2 * tail * (1 - tail));
  const double v = static_cast<double>(df);
  if (df >= 1000) return cornish_fisher_975(v);
  // Newton's method on P(|T| <= t) = 0.95 in theta, whose derivative is
  // 2 Gamma((v + 1) / 2) / (sqrt(pi) Gamma(v / 2)) cos(theta)^(v - 1);
  // from the expansion's start it settles within a few steps.
  // lgamma_r: std::lgamma sets the C library's global signgam, a race when
  // groups are finished on several threads.
  int sign = 0;
  const double scale =
      2 * std::exp(::lgamma_r((v + 1) / 2, &sign) - ::lgamma_r(v / 2, &sign)) /
      std::sqrt(kPi);
  double theta = std::atan(cornish_fisher_975(v) / std::sqrt(v));
  for (int step = 0; step < 50; ++step) {
    const double change = (central_share(theta, df) - (1 - 2 * tail)) /
                          (scale * std::pow(std::cos(theta), v - 1));
    theta -= change;
    if (std::fabs(change) <= 1e-17 * theta) break;
  }
  return std::sqrt(v) * std::tan(theta);
}

namespace {

// The largest magnitude of `values`, which are finite.
double largest_magnitude(const std::vector<double>& values, double offset,
                         int exponent) {
  double largest = 0;
  for (double v : values) {
    largest = std::max(largest, std::fabs(std::ldexp(v, -exponent) - offset));
  }
  return largest;
}

// A sum kept with the rounding error of each addition beside it
// (Neumaier's compensated summation): within a rounding or two of the
// exact sum, however many terms.
class CompensatedSum {
 public:
  void add(double x) {
    const double t = sum_ + x;
    error_ += std::fabs(sum_) >= std::fabs(x) ? (sum_ - t) + x : (x - t) + sum_;
    sum_ = t;
  }
  double value() const { return sum_ + error_; }

 private:
  double sum_ = 0;
  double error_ = 0;
};

}  // namespace

FigureStats figure_stats(const std::vector<double>& values) {
  FigureStats s;
  s.n = values.size();
  if (s.n == 0) return s;
  const double n = static_cast<double>(s.n);
  if (!std::all_of(values.begin(), values.end(),
                   [](double v) { return std::isfinite(v); })) {
    double sum = 0;  // infinite, or not a number
    for (double v : values) sum += v;
    s.mean = sum / n;
    s.sd = s.ci95 = s.n < 2 ? 0 : NAN;
    return s;
  }
  // The values, then their deviations, scaled by powers of two (exactly):
  // no sum overflows and no square overflows or underflows. Where nothing
  // would have, every figure is as without the scaling, bit for bit.
  const double largest = largest_magnitude(values, 0, 0);
  const int e = largest > 0 ? std::ilogb(largest) : 0;
  // The mean of the scaled values (below 2 in magnitude) by a compensated
  // sum, then set right by what is left of that sum once the mean is taken
  // away n times: values that are all equal have that value as their mean,
  // exactly.
  CompensatedSum sum;
  for (double v : values) sum.add(std::ldexp(v, -e));
  double mean = sum.value() / n;
  for (size_t i = 0; i < s.n; ++i) sum.add(-mean);
  mean += sum.value() / n;
  s.mean = std::ldexp(mean, e);
  if (s.n < 2) return s;
  const double deviation = largest_magnitude(values, mean, e);
  const int d = deviation > 0 ? std::ilogb(deviation) : 0;
  CompensatedSum squares;
  for (double v : values) {
    const double x = std::ldexp(std::ldexp(v, -e) - mean, -d);
    squares.add(x * x);
  }
  const double sd = std::sqrt(squares.value() / (n - 1));
  // Beyond the largest double only where the true figure is.
  s.sd = std::ldexp(sd, e + d);
  s.ci95 = std::ldexp(t_quantile_975(s.n - 1) * sd / std::sqrt(n), e + d);
  return s;
}

double nearest_rank(const std::vector<double>& sorted, unsigned percent) {
  if (sorted.empty()) return 0;
  const size_t rank = (percent * sorted.size() + 99) / 100;
  return sorted[std::min(std::max<size_t>(rank, 1), sorted.size()) - 1];
}

bool parse_group_by(const std::string& text, std::vector<size_t>* params,
                    std::string* err) {
  params->clear();
  if (text.empty()) {
    for (size_t p = param::kSeed + 1; p < kParameterCount; ++p) {
      params->push_back(p);
    }
    return true;
  }
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = text.find(',', at);
    const std::string name =
        text.substr(at, comma == std::string::npos ? comma : comma - at);
    const int p = parameter_index(name);
    if (p < 0) {
      *err = "--group-by: no parameter is called " + quote_text(name);
      return false;
    }
    if (std::find(params->begin(), params->end(), static_cast<size_t>(p)) !=
        params->end()) {
      *err = "--group-by: " + name + " given twice";
      return false;
    }
    params->push_back(static_cast<size_t>(p));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return true;
}

namespace {

// Adds the receivers of `result` to the group's discovery: an event for each
// first meeting within the span, a censoring at its end for the others;
// `first` for the group's first document.
void add_discovery(const TaskResult& result, bool first, StudyGroup* group,
                   std::vector<SurvivalObservation>* observations) {
  if (first || result.span < group->least_span) {
    group->least_span = result.span;
  }
  group->receivers += result.receivers;
  for (double time : result.first_meetings) {
    if (time <= result.span) observations->push_back({time, true});
  }
  group->discovered += result.receivers - result.undiscovered;
  observations->insert(observations->end(), result.undiscovered,
                       SurvivalObservation{result.span, false});
}

}  // namespace

double nominal_duty_cycle(const SweepGrid& grid, const SweepTask& task) {
  return grid.values[param::kWakeupFor][task.choice[param::kWakeupFor]].number /
         grid.values[param::kWakeupEvery][task.choice[param::kWakeupEvery]]
             .number;
}

namespace {

// Each result's group, numbered in the order in which the groups' first
// tasks come, into *group_of; returns how many there are.
size_t number_groups(const SweepGrid& grid,
                     const std::vector<TaskResult>& results,
                     const std::vector<size_t>& params,
                     std::vector<size_t>* group_of) {
  // A key as one number of mixed radix where the grid's sizes allow.
  uint64_t radix = 1;
  bool fits = true;
  for (size_t p : params) {
    const uint64_t size = std::max<size_t>(1, grid.values[p].size());
    if (radix > UINT64_MAX / size) fits = false;
    if (fits) radix *= size;
  }
  group_of->resize(results.size());
  std::unordered_map<uint64_t, size_t> index;
  std::map<std::vector<size_t>, size_t> wide_index;
  std::vector<size_t> key;
  for (size_t i = 0; i < results.size(); ++i) {
    const auto& choice = results[i].task->choice;
    size_t next = index.size() + wide_index.size();
    if (fits) {
      uint64_t code = 0;
      for (size_t p : params) {
        code = code * std::max<size_t>(1, grid.values[p].size()) + choice[p];
      }
      (*group_of)[i] = index.emplace(code, next).first->second;
      continue;
    }
    key.clear();
    for (size_t p : params) key.push_back(choice[p]);
    (*group_of)[i] = wide_index.emplace(key, next).first->second;
  }
  return index.size() + wide_index.size();
}

// A group's lists, made ready for their figures.
struct GroupLists {
  std::vector<std::vector<double>> values;  // each figure's, where present
  std::vector<SurvivalObservation> observations;
  std::vector<SurvivalObservation> energies;  // to discovery
};

// How much the lists of `group` will hold, its members' lists counted.
struct GroupSizes {
  size_t meetings = 0;
  size_t waits = 0;
  size_t waits_open = 0;
  size_t observations = 0;
  size_t energies = 0;
};

GroupSizes count_sizes(const std::vector<TaskResult>& results,
                       const StudyGroup& group) {
  GroupSizes size;
  for (size_t i : group.members) {
    const TaskResult& result = results[i];
    size.meetings += result.first_meetings.size();
    size.waits += result.longest_waits.size();
    size.waits_open += result.longest_waits_open.size();
    size.observations += result.first_meetings.size() + result.undiscovered;
    size.energies += result.discovery_energies.size();
  }
  return size;
}

// Pools the figures and receivers of the group's members, in their order,
// into its lists and *group, sized first.
void fill_group(const std::vector<TaskResult>& results, GroupLists* lists,
                StudyGroup* group) {
  const GroupSizes size = count_sizes(results, *group);
  group->first_meetings.reserve(size.meetings);
  group->longest_waits.reserve(size.waits);
  group->longest_waits_open.reserve(size.waits_open);
  lists->values.resize(summary_figures(FileSummary()).size());
  for (std::vector<double>& v : lists->values) {
    v.reserve(group->members.size());
  }
  lists->observations.clear();  // moved from by the last group's figures
  lists->observations.reserve(size.observations);
  lists->energies.clear();
  lists->energies.reserve(size.energies);
  for (size_t i : group->members) {
    const TaskResult& result = results[i];
    const std::vector<SummaryFigure> figures = summary_figures(result.summary);
    for (size_t f = 0; f < figures.size(); ++f) {
      if (figures[f].present) lists->values[f].push_back(figures[f].value);
    }
    group->first_meetings.insert(group->first_meetings.end(),
                                 result.first_meetings.begin(),
                                 result.first_meetings.end());
    group->longest_waits.insert(group->longest_waits.end(),
                                result.longest_waits.begin(),
                                result.longest_waits.end());
    group->longest_waits_open.insert(group->longest_waits_open.end(),
                                     result.longest_waits_open.begin(),
                                     result.longest_waits_open.end());
    add_discovery(result, i == group->members.front(), group,
                  &lists->observations);
    add_energy_observations(result, &lists->energies);
  }
}

// Sorts the group's lists and makes its statistics from *lists.
void finish_group(GroupLists* lists, StudyGroup* group) {
  for (const std::vector<double>& figure : lists->values) {
    group->figures.push_back(figure_stats(figure));
  }
  std::vector<std::vector<double>>().swap(lists->values);
  std::sort(group->first_meetings.begin(), group->first_meetings.end());
  std::sort(group->longest_waits.begin(), group->longest_waits.end());
  std::sort(group->longest_waits_open.begin(), group->longest_waits_open.end());
  group->discovery = kaplan_meier(std::move(lists->observations));
  group->energy_discovery = kaplan_meier(std::move(lists->energies));
}

// The group's documents as resample_documents() takes them: the receivers
// as add_discovery() counts them, their energies as finish_group() pools
// them.
std::vector<ResampledDocument> group_documents(
    const std::vector<TaskResult>& results, const StudyGroup& group) {
  std::vector<ResampledDocument> documents;
  documents.reserve(group.members.size());
  for (size_t i : group.members) {
    const TaskResult& result = results[i];
    ResampledDocument d;
    d.receivers.reserve(result.first_meetings.size() + result.undiscovered);
    for (double time : result.first_meetings) {
      if (time <= result.span) d.receivers.push_back({time, true});
    }
    d.receivers.insert(d.receivers.end(), result.undiscovered,
                       SurvivalObservation{result.span, false});
    add_energy_observations(result, &d.energies);
    d.receiver_count = result.receivers;
    d.discovered = result.receivers - result.undiscovered;
    documents.push_back(std::move(d));
  }
  return documents;
}

// Fills and finishes every group of *groups from `results`, `jobs` threads
// at a time, each group by one thread; with `resample`, its intervals too,
// seeded from `seeds`, a group's each.
void finish_groups(const std::vector<TaskResult>& results, size_t jobs,
                   const ResampleRequest* resample,
                   const std::vector<uint64_t>& seeds,
                   std::vector<StudyGroup>* groups) {
  // Each worker's lists, kept from group to group; the first exception
  // (memory that runs out) is thrown again once all have ended.
  const size_t workers = std::max<size_t>(1, jobs);
  std::vector<GroupLists> lists(workers);
  for_each_index(groups->size(), workers, [&](size_t g, size_t worker) {
    StudyGroup& group = (*groups)[g];
    fill_group(results, &lists[worker], &group);
    finish_group(&lists[worker], &group);
    if (resample == nullptr || group.members.empty()) return;
    ResampleRequest request = *resample;
    request.seed = seeds[g];
    request.limit = group.least_span;
    group.resampled_intervals =
        resample_documents(group_documents(results, group), request);
    group.resampled = true;
  });
}

}  // namespace

std::string resample_key(const SweepGrid& grid,
                         const std::vector<const SweepTask*>& tasks) {
  std::string key;
  for (size_t p = param::kSeed + 1; p < kParameterCount; ++p) {
    const uint32_t first = tasks[0]->choice[p];
    const bool shared =
        std::all_of(tasks.begin(), tasks.end(),
                    [&](const SweepTask* t) { return t->choice[p] == first; });
    if (!shared) continue;
    if (!key.empty()) key += ';';
    key += std::string(kParameters[p].name) + "=" + grid.values[p][first].text;
  }
  return key;
}

std::vector<StudyGroup> group_results(const SweepGrid& grid,
                                      const std::vector<TaskResult>& results,
                                      const std::vector<size_t>& params,
                                      size_t jobs,
                                      const ResampleRequest* resample) {
  std::vector<size_t> group_of;
  const size_t count = number_groups(grid, results, params, &group_of);
  std::vector<size_t> members(count, 0);
  for (size_t i = 0; i < results.size(); ++i) {
    if (results[i].status == "ok") ++members[group_of[i]];
  }
  std::vector<StudyGroup> groups(count);
  std::vector<bool> started(count, false);
  for (size_t i = 0; i < results.size(); ++i) {
    const TaskResult& result = results[i];
    const size_t g = group_of[i];
    StudyGroup& group = groups[g];
    if (!started[g]) {
      started[g] = true;
      for (size_t p : params) group.values.push_back(result.task->choice[p]);
      group.duty_cycle_fixed = true;
      group.duty_cycle = nominal_duty_cycle(grid, *result.task);
      group.members.reserve(members[g]);
    }
    if (nominal_duty_cycle(grid, *result.task) != group.duty_cycle) {
      group.duty_cycle_fixed = false;
    }
    if (result.status != "ok") {
      ++group.without_figures;
      continue;
    }
    ++group.documents;
    group.members.push_back(i);
  }
  std::vector<uint64_t> seeds;
  if (resample != nullptr) {
    std::vector<const SweepTask*> tasks;
    for (const StudyGroup& group : groups) {
      tasks.clear();
      for (size_t i : group.members) tasks.push_back(results[i].task);
      seeds.push_back(tasks.empty() ? 0 : fnv1a64(resample_key(grid, tasks)));
    }
  }
  finish_groups(results, jobs, resample, seeds, &groups);
  return groups;
}
