#include "scenario_check.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "document_memory.h"
#include "json_text.h"
#include "wake_schedule.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

std::string describe_bytes(double bytes) {
  static const char* const kUnits[] = {"MiB", "GiB", "TiB", "PiB", "EiB"};
  double amount = bytes / kMiB;
  size_t unit = 0;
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
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The size model below mirrors two other units: the tree's layout
// (scenario_document.cpp: a node object of nine members, sized schedule
// arrays in the pool of document_memory.h) and the text's shape (json_text.cpp:
// indent, digits and ".0" of each entry). Whoever changes either changes the
// model with it.

// What a run takes besides its document: code, libraries, stack.
constexpr double kRunBytes = 32 * kMiB;
// A node object's member array (room for 16), its share of the nodes
// object's member array, which grows by half into new pool space, and its
// text without the schedule.
constexpr double kNodeBytes = 16 * 32 + 3 * 32 + 640;
// Arrays larger than this take pool chunks of their own, and the node after
// them starts a new 64 KiB chunk.
constexpr double kLargeArrayBytes = 32 * 1024;
constexpr double kChunkBytes = 64 * 1024;
// The slabs under the pool leave up to one chunk unused at the end of each.
constexpr double kSlabSlack = 1.07;

}  // namespace

MemoryLimit memory_limit() {
  MemoryLimit limit{UINT64_MAX, "physical memory"};
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    limit.bytes =
        static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  }
  struct rlimit address_space;
  if (getrlimit(RLIMIT_AS, &address_space) == 0 &&
      address_space.rlim_cur != RLIM_INFINITY &&
      address_space.rlim_cur < limit.bytes) {
    limit = MemoryLimit{address_space.rlim_cur, "address-space limit"};
  }
  return limit;
}

double estimate_scenario_bytes(const ScenarioParameters& params,
                               uint64_t periods) {
  // A start is below the period's start, itself below simtime, plus the
  // largest offset, and never above 2^32 - 1.
  uint64_t highest_start = 0xFFFFFFFFu;
  if (params.simtime > 0 && params.simtime < 4294967296.0) {
    const uint32_t range = offset_range(params.wakeupevery, params.wakeupfor);
    const uint64_t largest_offset =
        range == 0 ? 0 : std::min<uint64_t>(range - 1, RAND_MAX);
    highest_start = std::min<uint64_t>(
        highest_start,
        static_cast<uint64_t>(std::ceil(params.simtime)) - 1 + largest_offset);
  }
  // Each entry line: line feed, 16 blanks of indent, digits, ".0", comma.
  const double text_per_period =
      (1 + 16 + decimal_digits(highest_start) + 3) +
      (1 + 16 + decimal_digits(params.wakeupfor) + 3);
  // Tree: two values; text: two lines.
  const double per_period = 2 * sizeof(ScenarioValue) + text_per_period;
  const double n = static_cast<double>(periods);
  const double node_bytes =
      kNodeBytes + n * per_period +
      (n * sizeof(ScenarioValue) > kLargeArrayBytes ? kChunkBytes : 0);
  // The schedule of one node: two lists of reals, released after the node.
  const double schedule_bytes = 2 * sizeof(double) * n;
  return kRunBytes + 7.0 * static_cast<double>(params.bitrate.size()) +
         schedule_bytes + kSlabSlack * params.n_nodes * node_bytes;
}

Verdict check_scenario(const ScenarioParameters& p, const MemoryLimit& limit,
                       std::string* err) {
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
  if (p.simtime > 0 && offset_range(p.wakeupevery, p.wakeupfor) == 0) {
    *err = "wakeupfor: the offset range is empty: wakeupfor " +
           std::to_string(p.wakeupfor) + " is wakeupevery " +
           std::to_string(p.wakeupevery) + " + 1 modulo 2^32";
    return Verdict::kInvalid;
  }
  // Past this many periods one node alone would not fit, so counting stops.
  ScenarioParameters one_node = p;
  one_node.n_nodes = 1;
  const double one_period = estimate_scenario_bytes(one_node, 1) -
                            estimate_scenario_bytes(one_node, 0);
  const uint64_t cap =
      static_cast<uint64_t>(static_cast<double>(limit.bytes) / one_period) + 1;
  const uint64_t periods = count_periods(p.simtime, p.wakeupevery, cap);
  const double bytes = estimate_scenario_bytes(p, periods);
  if (bytes > static_cast<double>(limit.bytes)) {
    *err = "n_nodes: the scenario does not fit in memory: " +
           std::to_string(p.n_nodes) + " nodes x " +
           (periods > cap ? "more than " + std::to_string(cap)
                          : std::to_string(periods)) +
           " periods need about " + describe_bytes(bytes) + ", above the " +
           describe_bytes(static_cast<double>(limit.bytes)) + " of " +
           limit.source;
    return Verdict::kTooLarge;
  }
  return Verdict::kAccepted;
}
