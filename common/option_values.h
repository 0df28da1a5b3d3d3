// The values a command-line option takes, read and refused with one set of
// messages in every program: whole numbers within bounds, finite times,
// non-empty paths, lists joined by commas, one of a few words.
#ifndef SCENARIOS_COMMON_OPTION_VALUES_H_
#define SCENARIOS_COMMON_OPTION_VALUES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class OptionKind {
  kFlag,         // no value
  kCount,        // a whole decimal number from `low` to `high`
  kTime,         // a finite real, bounded below as `floor` says
  kWord,         // any text, the empty one too
  kPath,         // any text but the empty one
  kList,         // `items` joined by commas, none of them empty
  kCountOrList,  // all digits: a kCount; anything else: a kList
  kChoice,       // one of the words of `value_name`, joined by '|'
};

// Where a kTime starts: anywhere, at 0 (0 included), or above 0.
enum class TimeFloor { kNone, kFromZero, kAboveZero };

// One option of a command: how it is spelt, the value it takes, what it
// does. Made by the *_option functions below and the modifiers.
struct OptionInfo {
  const char* name = "";        // "--format", "-j": as the usage shows it
  const char* alias = nullptr;  // another spelling: "--jobs"
  bool alias_shown = false;     // the usage shows "-H|--with-filename"
  OptionKind kind = OptionKind::kFlag;
  const char* value_name = "";  // the usage's "N", "T", "table|csv|json"
  uint64_t low = 0;             // kCount, kCountOrList: the bounds
  uint64_t high = 0;
  TimeFloor floor = TimeFloor::kNone;  // kTime
  const char* items = "";              // kList, kCountOrList: "node keys"
  bool value_optional = false;         // a value only as --name=VALUE
  bool in_form = false;   // the usage shows it in its command's own form
  const char* help = "";  // what it does, in a line

  // Returns a copy also spelt `spelling`; the usage shows it when `shown`.
  constexpr OptionInfo also(const char* spelling, bool shown) const {
    OptionInfo copy = *this;
    copy.alias = spelling;
    copy.alias_shown = shown;
    return copy;
  }
  // Returns a copy whose value is optional: given only as --name=VALUE.
  constexpr OptionInfo optional() const {
    OptionInfo copy = *this;
    copy.value_optional = true;
    return copy;
  }
  // Returns a copy that the usage leaves to its command's own form, as in
  // "(--x PARAM --y FIGURE | --cdf FIGURE)".
  constexpr OptionInfo shown_in_form() const {
    OptionInfo copy = *this;
    copy.in_form = true;
    return copy;
  }
};

constexpr OptionInfo flag_option(const char* name, const char* help) {
  OptionInfo info;
  info.name = name;
  info.help = help;
  return info;
}

// The option's value: of `kind`, shown as `value_name` in the usage.
constexpr OptionInfo valued_option(const char* name, OptionKind kind,
                                   const char* value_name, const char* help) {
  OptionInfo info = flag_option(name, help);
  info.kind = kind;
  info.value_name = value_name;
  return info;
}

// REQUIRES: 1 <= low <= high.
constexpr OptionInfo count_option(const char* name, const char* value_name,
                                  uint64_t low, uint64_t high,
                                  const char* help) {
  OptionInfo info = valued_option(name, OptionKind::kCount, value_name, help);
  info.low = low;
  info.high = high;
  return info;
}

constexpr OptionInfo time_option(const char* name, TimeFloor floor,
                                 const char* help) {
  OptionInfo info = valued_option(name, OptionKind::kTime, "T", help);
  info.floor = floor;
  return info;
}

// `items` names what the list holds, for a message ("parameters").
constexpr OptionInfo list_option(const char* name, const char* value_name,
                                 const char* items, const char* help) {
  OptionInfo info = valued_option(name, OptionKind::kList, value_name, help);
  info.items = items;
  return info;
}

// A count from `low`, without an upper bound, or a list of `items`.
constexpr OptionInfo count_or_list_option(const char* name,
                                          const char* value_name, uint64_t low,
                                          const char* items, const char* help) {
  OptionInfo info = list_option(name, value_name, items, help);
  info.kind = OptionKind::kCountOrList;
  info.low = low;
  info.high = UINT64_MAX;
  return info;
}

// The value read for an option.
struct OptionValue {
  bool given = false;  // whether a value came with it (value_optional)
  std::string text;    // as it was typed
  uint64_t count = 0;  // kCount, kCountOrList as a count; kChoice: its index
  double time = 0;     // kTime
  std::vector<std::string> items;  // kList, kCountOrList as a list
};

// Reads `text` as a whole decimal number from `low` to `high`: digits alone,
// no sign and no blank. Returns false when it is none or out of bounds.
bool read_whole_number(std::string_view text, uint64_t low, uint64_t high,
                       uint64_t* number);

// Reads `text` as a finite real, as strtod reads it whole (hexadecimal and
// leading blanks too). Subnormal numbers are finite, though strtod reports
// them as out of range; one that underflows to 0 is refused, and sets
// *underflow. Returns false when it is not a finite real.
bool read_finite_real(const std::string& text, double* value, bool* underflow);

// Reads `text` as items joined by commas into *items. Returns false when an
// item is empty ("", "a,", "a,,b").
bool read_comma_list(std::string_view text, std::vector<std::string>* items);

// Returns the words as a message names them: "a", "a or b", "a, b or c".
std::string join_alternatives(const std::vector<std::string>& words);

// Returns the words of `joined` split at '|': "table|csv" gives both.
std::vector<std::string> split_choices(std::string_view joined);

// Reads `text` as the value of `info`, spelt `spelling` on the command line,
// into *value. Returns false and fills *err when it is refused, naming the
// option and quoting the value ("-j takes a whole number from 1 to 1024:
// 'x'"). REQUIRES: info.kind != OptionKind::kFlag.
bool read_option_value(const OptionInfo& info, const std::string& spelling,
                       const std::string& text, OptionValue* value,
                       std::string* err);

#endif  // SCENARIOS_COMMON_OPTION_VALUES_H_
