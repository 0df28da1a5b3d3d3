/*
 * Turns the names of figures, parameters and table columns into text for axes, titles, captions,
 * headings and legends. Each lookup goes through find() over kLabels; where a name has no row, the
 * label functions fall back to the name itself with blanks for underscores, so an unknown name is
 * never an error. The axis, short and heading forms build on label_of(), so the words about
 * receivers that met read alike in all three. The tables are constant and nothing is kept between
 * calls, so the functions may be called in any order.
 */
#include "study/plot_labels.h"

#include <cctype>

namespace {

constexpr const char* kTime = "time units";
constexpr const char* kEnergy = "power × time units";
constexpr const char* kPower = "power units";

struct NameLabel {
  const char* name;
  const char* label;
  const char* unit;  // "" for a count
  // Over the receivers that met the sender alone: the label says so.
  bool among_met = false;
};

// Gives a row's fourth value a readable name; a row that leaves it out takes the member's default,
// false.
constexpr bool kAmongMet = true;

// find() takes the first row whose name matches, so a second row of the same name would never be
// reached. Labels may repeat: nodes and n_nodes both read "nodes". The spelling of a unit matters
// to value_with_unit(), which treats "%" apart and makes a unit ending in "units" singular.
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
    {"first_meeting_mean", "first meeting, mean", kTime, kAmongMet},
    {"first_meeting_median", "first meeting, median", kTime, kAmongMet},
    {"first_meeting_p95", "first meeting, 95th percentile", kTime, kAmongMet},
    {"first_meeting_max", "first meeting, longest", kTime, kAmongMet},
    {"longest_wait_mean", "longest wait, mean", kTime, kAmongMet},
    {"longest_wait_median", "longest wait, median", kTime, kAmongMet},
    {"longest_wait_p95", "longest wait, 95th percentile", kTime, kAmongMet},
    {"longest_wait_max", "longest wait, longest", kTime, kAmongMet},
    {"span", "span", kTime},
    {"mean_energy", "energy per receiver", kEnergy},
    {"mean_power", "mean power", kPower},
    {"mean_energy_to_first_meeting", "energy to the first meeting", kEnergy,
     kAmongMet},
    {"first_meeting_pooled_median", "first meeting, pooled median", kTime,
     kAmongMet},
    {"first_meeting_pooled_p95", "first meeting, pooled 95th percentile", kTime,
     kAmongMet},
    {"longest_wait_pooled_median", "longest wait, pooled median", kTime,
     kAmongMet},
    {"longest_wait_pooled_p95", "longest wait, pooled 95th percentile", kTime,
     kAmongMet},
    {"discovered_share", "share of the receivers discovered", ""},
    {"first_meeting_km_median", "first meeting, Kaplan-Meier median", kTime},
    {"first_meeting_km_p95", "first meeting, Kaplan-Meier 95th percentile",
     kTime},
    {"first_meeting_rmst", "first meeting, restricted mean", kTime},
    {"receivers_powered", "receivers with power figures", ""},
    {"mean_energy_to_discovery", "energy to discovery, mean over all receivers",
     kEnergy},
    {"energy_to_discovery_km_median",
     "energy to discovery, Kaplan-Meier median", kEnergy},
    {"energy_to_discovery_km_p95",
     "energy to discovery, Kaplan-Meier 95th percentile", kEnergy},
    // The distributions of --cdf.
    {"first_meeting", "first meeting", kTime},
    {"first_meeting_among_met", "first meeting", kTime, kAmongMet},
    {"longest_wait", "longest wait", kTime, kAmongMet},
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
    // The tables' other columns.
    {"longest_wait_open_mean", "longest wait to the span's end, mean", kTime},
    {"longest_wait_open_median", "longest wait to the span's end, median",
     kTime},
    {"longest_wait_open_p95", "longest wait to the span's end, 95th percentile",
     kTime},
    {"longest_wait_open_max", "longest wait to the span's end, longest", kTime},
    {"longest_wait_open_pooled_median",
     "longest wait to the span's end, pooled median", kTime},
    {"longest_wait_open_pooled_p95",
     "longest wait to the span's end, pooled 95th percentile", kTime},
    {"discovered", "receivers discovered", ""},
    {"discovered_low95", "share discovered, 95% interval's low end", ""},
    {"discovered_high95", "share discovered, 95% interval's high end", ""},
    {"pooled_n", "receivers pooled", ""},
    {"documents", "documents", ""},
    {"without_figures", "tasks without figures", ""},
    {"grid_seed", "grid seed", ""},
    {"min_overlap", "least overlap", kTime},
    {"grid_crc32", "grid's CRC-32", ""},
    {"span_rule", "span", ""},
};

// What a group column's suffix says of its figure.
struct Statistic {
  // Begins with the underscore, so that cutting it off leaves exactly the figure's name.
  const char* suffix;
  const char* name;
  bool unit;  // in the figure's unit (a count has none)
};

// No suffix here is the end of another, so at most one fits a column and the order of the rows
// does not matter.
const Statistic kStatistics[] = {
    {"_mean", "mean over seeds", true},
    {"_sd", "standard deviation", true},
    {"_ci95", "95% interval's half-width", true},
    {"_n", "documents with it", false},
};

// Compares whole names, case included. The pointer leads into the constant table: it stays valid
// and is not the caller's to free. Callers must test for nullptr, which stands for an unknown
// name.
const NameLabel* find(const std::string& name) {
  for (const NameLabel& entry : kLabels) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// Takes its argument by value and changes that copy, so the caller's name stays as it was.
std::string blanks_for_underscores(std::string name) {
  for (char& c : name) c = c == '_' ? ' ' : c;
  return name;
}

// Starts with a blank because it is joined straight onto a label.
constexpr const char* kAmongMetText = " among those that met";

// The entry's label, with what it is over when that is not every receiver.
std::string label_of(const NameLabel& entry) {
  // The std::string comes first because two plain character pointers cannot be joined with +.
  return std::string(entry.label) + (entry.among_met ? kAmongMetText : "");
}

}  // namespace

std::string axis_label(const std::string& name) {
  const NameLabel* entry = find(name);
  if (entry == nullptr) return blanks_for_underscores(name);
  // An empty unit leaves out the brackets as well: n_nodes gives "nodes", while wakeupfor gives
  // "wake-up length (time units)".
  const std::string unit = entry->unit;
  return label_of(*entry) + (unit.empty() ? "" : " (" + unit + ")");
}

std::string column_heading(const std::string& name) {
  // A table's duty cycle is the ratio itself, not the axes' per cent.
  if (name == "duty_cycle") return "duty cycle (share of the time)";
  // The whole name must be tried before a suffix is cut, since a figure's own name can end like a
  // statistic. Cut first, first_meeting_mean would become "first meeting: mean over seeds (time
  // units)"; only first_meeting_mean_mean, which has no row, should be split.
  if (find(name) != nullptr) return axis_label(name);
  for (const Statistic& statistic : kStatistics) {
    const std::string suffix = statistic.suffix;
    // The size test keeps the subtraction after it from wrapping below zero, and passes over a
    // name that is nothing but a suffix.
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    // For mean_energy_sd, 14 characters less the 3 of "_sd" leave the 11 of mean_energy.
    const NameLabel* entry = find(name.substr(0, name.size() - suffix.size()));
    // A known suffix on an unknown figure, as in no_such_sd, ends in the fallback below the loop.
    if (entry == nullptr) continue;
    // A number of documents takes no unit even where its figure has one: span_n becomes "span:
    // documents with it", though span is in time units.
    const std::string unit = statistic.unit ? entry->unit : "";
    return label_of(*entry) + ": " + statistic.name +
           (unit.empty() ? "" : " (" + unit + ")");
  }
  return blanks_for_underscores(name);
}

// Differs from axis_label() in leaving out the unit; the words on those that met stay.
std::string short_label(const std::string& name) {
  const NameLabel* entry = find(name);
  return entry == nullptr ? blanks_for_underscores(name) : label_of(*entry);
}

// An unknown name counts as false, so among_met_note() passes over it.
bool among_met(const std::string& name) {
  const NameLabel* entry = find(name);
  return entry != nullptr && entry->among_met;
}

std::string among_met_note(const std::vector<std::string>& names) {
  std::string listed;
  size_t count = 0;
  for (const std::string& name : names) {
    if (!among_met(name)) continue;
    // Cannot be null here: among_met() is true only for a name that find() knows.
    const NameLabel* entry = find(name);
    // Uses the bare label, not label_of(), because the sentence itself says what the figures are
    // over. Three names would be joined as "a and b and c", and a name given twice is listed
    // twice.
    listed += (count == 0 ? "" : " and ") + std::string(entry->label);
    ++count;
  }
  // Past this return, listed holds at least one label, so its first character exists.
  if (count == 0) return "";
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF, and a plain char may be negative.
  listed[0] =
      static_cast<char>(std::toupper(static_cast<unsigned char>(listed[0])));
  // The sentence ends in a blank so that more caption text can follow it directly.
  return listed + (count == 1 ? " is" : " are") +
         " over the receivers that met the sender alone, not over those "
         "never discovered. ";
}

std::string value_with_unit(const std::string& name, const std::string& text,
                            double value) {
  const NameLabel* entry = find(name);
  // An unknown name is treated as a count, so its text comes back unchanged.
  std::string unit = entry == nullptr ? "" : entry->unit;
  if (unit.empty()) return text;
  if (unit == "%") return text + "%";
  // The number decides, not its text: "1.0" with value 1 gives "1.0 time unit". Only the last
  // letter is dropped, so "power × time units" becomes "power × time unit", while "share of the
  // time" is left alone. The size test keeps the subtraction from wrapping on a short unit.
  if (value == 1 && unit.size() > 5 &&
      unit.compare(unit.size() - 5, 5, "units") == 0) {
    unit.pop_back();
  }
  return text + " " + unit;
}
