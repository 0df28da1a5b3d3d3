#include "study/study_groups.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/text_escape.h"

double t_quantile_975(size_t df) {
  static const double kTable[] = {
      12.7062047, 4.30265273, 3.18244631, 2.77644511, 2.57058184, 2.44691185,
      2.36462425, 2.30600414, 2.26215716, 2.22813885, 2.20098516, 2.17881283,
      2.16036866, 2.14478669, 2.13144955, 2.11990530, 2.10981558, 2.10092204,
      2.09302405, 2.08596345, 2.07961384, 2.07387307, 2.06865761, 2.06389856,
      2.05953855, 2.05552944, 2.05183052, 2.04840714, 2.04522964, 2.04227246};
  if (df >= 1 && df <= 30) return kTable[df - 1];
  const double z = 1.959963984540054;
  const double v = static_cast<double>(df);
  const double z2 = z * z, z3 = z2 * z, z5 = z3 * z2, z7 = z5 * z2,
               z9 = z7 * z2;
  const double g1 = (z3 + z) / 4;
  const double g2 = (5 * z5 + 16 * z3 + 3 * z) / 96;
  const double g3 = (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / 384;
  const double g4 =
      (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / 92160;
  return z + g1 / v + g2 / (v * v) + g3 / (v * v * v) + g4 / (v * v * v * v);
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
  double sum = 0;
  for (double v : values) sum += std::ldexp(v, -e);
  const double mean = sum / n;  // of the scaled values, below 2 in magnitude
  s.mean = std::ldexp(mean, e);
  if (s.n < 2) return s;
  const double deviation = largest_magnitude(values, mean, e);
  const int d = deviation > 0 ? std::ilogb(deviation) : 0;
  double squares = 0;
  for (double v : values) {
    const double x = std::ldexp(std::ldexp(v, -e) - mean, -d);
    squares += x * x;
  }
  const double sd = std::sqrt(squares / (n - 1));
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
    for (size_t p = 1; p < kParameterCount; ++p) params->push_back(p);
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
// first meeting within the span, a censoring at its end for the others.
void add_discovery(const TaskResult& result, StudyGroup* group,
                   std::vector<SurvivalObservation>* observations) {
  if (group->documents == 1 || result.span < group->least_span) {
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
  return grid.values[3][task.choice[3]].number /
         grid.values[2][task.choice[2]].number;
}

std::vector<StudyGroup> group_results(const SweepGrid& grid,
                                      const std::vector<TaskResult>& results,
                                      const std::vector<size_t>& params) {
  std::vector<StudyGroup> groups;
  std::map<std::vector<size_t>, size_t> index;
  // Each figure's values over a group's documents where present.
  std::vector<std::vector<std::vector<double>>> values;
  std::vector<std::vector<SurvivalObservation>> observations;
  const size_t figure_count = summary_figures(FileSummary()).size();
  for (const TaskResult& result : results) {
    std::vector<size_t> key;
    for (size_t p : params) key.push_back(result.task->choice[p]);
    auto found = index.find(key);
    if (found == index.end()) {
      found = index.emplace(key, groups.size()).first;
      groups.emplace_back();
      groups.back().values = key;
      groups.back().duty_cycle_fixed = true;
      groups.back().duty_cycle = nominal_duty_cycle(grid, *result.task);
      values.emplace_back(figure_count);
      observations.emplace_back();
    }
    StudyGroup& group = groups[found->second];
    if (nominal_duty_cycle(grid, *result.task) != group.duty_cycle) {
      group.duty_cycle_fixed = false;
    }
    if (result.status != "ok") {
      ++group.without_figures;
      continue;
    }
    ++group.documents;
    group.members.push_back(static_cast<size_t>(&result - results.data()));
    const std::vector<SummaryFigure> figures = summary_figures(result.summary);
    for (size_t f = 0; f < figures.size(); ++f) {
      if (figures[f].present) {
        values[found->second][f].push_back(figures[f].value);
      }
    }
    group.first_meetings.insert(group.first_meetings.end(),
                                result.first_meetings.begin(),
                                result.first_meetings.end());
    group.longest_waits.insert(group.longest_waits.end(),
                               result.longest_waits.begin(),
                               result.longest_waits.end());
    group.longest_waits_open.insert(group.longest_waits_open.end(),
                                    result.longest_waits_open.begin(),
                                    result.longest_waits_open.end());
    add_discovery(result, &group, &observations[found->second]);
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    for (const std::vector<double>& figure : values[g]) {
      groups[g].figures.push_back(figure_stats(figure));
    }
    std::sort(groups[g].first_meetings.begin(), groups[g].first_meetings.end());
    std::sort(groups[g].longest_waits.begin(), groups[g].longest_waits.end());
    std::sort(groups[g].longest_waits_open.begin(),
              groups[g].longest_waits_open.end());
    groups[g].discovery = kaplan_meier(std::move(observations[g]));
  }
  return groups;
}
