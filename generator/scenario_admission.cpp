/*
 * Decides whether a scenario can be built before anything is built. Parameters that make no sense
 * are refused first, then the periods are counted up to a cap and the estimated memory is held
 * against the limit. Each refusal leaves its reason in *err.
 */
#include "generator/scenario_admission.h"

#include <cmath>
#include <cstdio>

#include "generator/document_memory.h"
#include "generator/size_model.h"
#include "generator/wake_schedule.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

std::string describe_bytes(double bytes) {
  static const char* const kUnits[] = {"MiB", "GiB", "TiB", "PiB", "EiB"};
  double amount = bytes / kMiB;
  size_t unit = 0;
  // Stops at the last unit, however large the amount. 1536 MiB becomes "1.50 GiB".
  for (; amount >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0];
       ++unit) {
    amount /= 1024;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", amount, kUnits[unit]);
  return text;
}

std::string describe_real(double value) {
  char text[32];
  // 17 significant digits tell any two doubles apart.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

// *err is written only on refusal. *estimate is filled only when a scenario with nodes is
// accepted; without nodes it stays as the caller left it.
Verdict check_scenario(const ScenarioParameters& p, const MemoryLimit& limit,
                       std::string* err, ScenarioEstimate* estimate) {
  if (!std::isfinite(p.latency)) {
    *err = "latency: not a finite number: " + describe_real(p.latency);
    return Verdict::kInvalid;
  }
  if (p.n_nodes == 0) return Verdict::kAccepted;  // no schedule, no power
  const struct {
    const char* name;
    double value;
  } powers[] = {
      {"poff", p.poff}, {"pon", p.pon}, {"prx", p.prx}, {"ptx", p.ptx}};
  for (const auto& power : powers) {
    if (!std::isfinite(power.value)) {
      *err = std::string(power.name) +
             ": not a finite number: " + describe_real(power.value);
      return Verdict::kInvalid;
    }
  }
  if (schedule_is_endless(p.simtime, p.wakeupevery)) {
    *err = "simtime: the wake-up schedule never ends: with wakeupevery " +
           std::to_string(p.wakeupevery) +
           " the period starts never reach simtime " +
           describe_real(p.simtime) + " (the highest is " +
           std::to_string(highest_period_start(p.wakeupevery)) + ")";
    return Verdict::kInvalid;
  }
  // Without simulated time the range does not matter, so an empty one is let through.
  if (p.simtime > 0 && offset_range(p.wakeupevery, p.wakeupfor) == 0) {
    *err = "wakeupfor: the offset range is empty: wakeupfor " +
           std::to_string(p.wakeupfor) + " is wakeupevery " +
           std::to_string(p.wakeupevery) + " + 1 modulo 2^32";
    return Verdict::kInvalid;
  }
  // Past this many periods one node alone would not fit, so counting stops:
  // a period takes two values of the tree and two lines of text at least.
  const uint64_t cap = limit.bytes / (2 * sizeof(ScenarioValue) + 40) + 1;
  // With values of 16 bytes a period takes at least 72, so a limit of 7200 bytes gives a cap of
  // 101. A count above the cap means "too many", not an exact number.
  const uint64_t periods = count_periods(p.simtime, p.wakeupevery, cap);
  // Memory already in use counts against the limit too. Past the cap this is a lower bound, hence
  // "more than" in the message.
  const double bytes = static_cast<double>(limit.in_use) +
                       estimate_scenario_bytes(p, std::min(periods, cap));
  if (periods > cap || bytes > static_cast<double>(limit.bytes)) {
    // Nodes and periods together do not fit: both, and their product.
    const unsigned __int128 wakeups =
        static_cast<unsigned __int128>(p.n_nodes) * std::min(periods, cap);
    const bool over = periods > cap;
    const std::string more = over ? "more than " : "";
    const std::string count =
        wakeups > UINT64_MAX ? "2^64"
                             : std::to_string(static_cast<uint64_t>(wakeups));
    *err = "the scenario does not fit in memory: " + std::to_string(p.n_nodes) +
           " nodes x " + more + std::to_string(std::min(periods, cap)) +
           " periods = " + more + count + " wake-ups need " +
           (over ? "more than " : "about ") + describe_bytes(bytes) +
           ", above the " + describe_bytes(static_cast<double>(limit.bytes)) +
           " of " + limit.source;
    return Verdict::kTooLarge;
  }
  // The estimate is optional, and its peak is the scenario's own share, without the memory already
  // in use.
  if (estimate != nullptr) {
    estimate->peak_bytes = bytes - static_cast<double>(limit.in_use);
    estimate->text_bytes = estimate_text_bytes(p, periods);
  }
  return Verdict::kAccepted;
}
