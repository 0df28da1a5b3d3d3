/*
 * Turns the internal names of figures and parameters into the words shown on a picture. Both
 * public functions look a name up in one constant table through find; axis_label adds the unit in
 * brackets and short_label leaves it off. A name the table lacks is no error: both fall back to
 * blanks_for_underscores, so it still gets a readable label.
 */
#include "study/plot_labels.h"

namespace {

constexpr const char* kTime = "time units";
constexpr const char* kEnergy = "power × time units";
constexpr const char* kPower = "power units";

struct NameLabel {
  const char* name;
  const char* label;
  const char* unit;  // "" for a count
};

// Searched from the top, so the first entry of a name would win if one were repeated. Labels may
// repeat: nodes and n_nodes both read "nodes". A unit is text alone; no value is scaled to it
// here.
const NameLabel kLabels[] = {
    // The figures.
    {"nodes", "nodes", ""},
    {"receivers", "receivers", ""},
    {"wakeups", "wake-ups", ""},
    {"awake", "time awake", kTime},
    {"mean_duty_cycle", "mean duty cycle", "share of the time"},
    {"shared_with_sender", "time shared with the sender", kTime},
    {"meetings", "meetings", ""},
    {"receivers_met", "receivers met", ""},
    {"first_meeting_mean", "first meeting, mean", kTime},
    {"first_meeting_median", "first meeting, median", kTime},
    {"first_meeting_p95", "first meeting, 95th percentile", kTime},
    {"first_meeting_max", "first meeting, longest", kTime},
    {"longest_wait_mean", "longest wait, mean", kTime},
    {"longest_wait_median", "longest wait, median", kTime},
    {"longest_wait_p95", "longest wait, 95th percentile", kTime},
    {"longest_wait_max", "longest wait, longest", kTime},
    {"span", "span", kTime},
    {"mean_energy", "energy per receiver", kEnergy},
    {"mean_power", "mean power", kPower},
    {"mean_energy_to_first_meeting", "energy to the first meeting", kEnergy},
    {"first_meeting_pooled_median", "first meeting, pooled median", kTime},
    {"first_meeting_pooled_p95", "first meeting, pooled 95th percentile",
     kTime},
    {"longest_wait_pooled_median", "longest wait, pooled median", kTime},
    {"longest_wait_pooled_p95", "longest wait, pooled 95th percentile", kTime},
    {"discovered_share", "share of the receivers discovered", ""},
    {"first_meeting_km_median", "first meeting, Kaplan-Meier median", kTime},
    {"first_meeting_km_p95", "first meeting, Kaplan-Meier 95th percentile",
     kTime},
    {"first_meeting_rmst", "first meeting, restricted mean", kTime},
    // The distributions of --cdf.
    {"first_meeting", "first meeting", kTime},
    {"first_meeting_among_met", "first meeting", kTime},
    {"longest_wait", "longest wait", kTime},
    // The parameters.
    {"duty_cycle", "duty cycle", "%"},
    {"simtime", "simulated time", kTime},
    {"wakeupevery", "wake-up period", kTime},
    {"wakeupfor", "wake-up length", kTime},
    {"n_nodes", "nodes", ""},
    {"poff", "power asleep", kPower},
    {"pon", "power awake", kPower},
    {"prx", "power receiving", kPower},
    {"ptx", "power sending", kPower},
    {"datasize", "data size", ""},
    {"hintsize", "hint size", ""},
    {"latency", "latency", kTime},
};

// Matches the whole name, case included, and returns nullptr for none. The result points into the
// static table, so it stays valid and is not freed.
const NameLabel* find(const std::string& name) {
  for (const NameLabel& entry : kLabels) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// Takes the name by value and edits that copy: "no_such_name" becomes "no such name".
std::string blanks_for_underscores(std::string name) {
  for (char& c : name) c = c == '_' ? ' ' : c;
  return name;
}

}  // namespace

std::string axis_label(const std::string& name) {
  const NameLabel* entry = find(name);
  if (entry == nullptr) return blanks_for_underscores(name);
  // Held as a std::string so that the sum below joins text. The unit "%" gives "duty cycle (%)",
  // and "" adds no empty brackets.
  const std::string unit = entry->unit;
  return std::string(entry->label) + (unit.empty() ? "" : " (" + unit + ")");
}

std::string short_label(const std::string& name) {
  const NameLabel* entry = find(name);
  return entry == nullptr ? blanks_for_underscores(name) : entry->label;
}
