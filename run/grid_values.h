// The sweep's parameters, the generator's fifteen by their placeholder
// names, and the strict reading of a parameter's values: one, a list or a
// range of whole numbers.
#ifndef SCENARIOS_RUN_GRID_VALUES_H_
#define SCENARIOS_RUN_GRID_VALUES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "generator/scenario_parameters.h"

// What a parameter's values may be.
enum class ValueKind {
  kSeed,    // a whole decimal number, -2^31 to 2^31 - 1
  kCount,   // a whole decimal number, 0 to 2^32 - 1
  kPeriod,  // a whole decimal number, 1 to 2^32 - 1
  kLength,  // a whole decimal number, 0 to 2^31 - 1
  kFlag,    // true or false
  kReal,    // a finite decimal real, no unit
  kText,    // UTF-8 text without control characters or commas
};

struct GridParameter {
  const char* name;  // the generator's placeholder
  ValueKind kind;
};

// The generator's parameters in its argument order, each at its
// param::Index.
constexpr size_t kParameterCount = param::kCount;
inline constexpr GridParameter kParameters[kParameterCount] = {
    {"seed", ValueKind::kSeed},          {"simtime", ValueKind::kReal},
    {"wakeupevery", ValueKind::kPeriod}, {"wakeupfor", ValueKind::kLength},
    {"n_nodes", ValueKind::kCount},      {"extended", ValueKind::kFlag},
    {"hint", ValueKind::kFlag},          {"poff", ValueKind::kReal},
    {"pon", ValueKind::kReal},           {"prx", ValueKind::kReal},
    {"ptx", ValueKind::kReal},           {"datasize", ValueKind::kCount},
    {"bitrate", ValueKind::kText},       {"hintsize", ValueKind::kCount},
    {"latency", ValueKind::kReal}};

// Whether each of kParameters is named as the generator's placeholder at
// its index.
constexpr bool parameters_by_index() {
  for (size_t i = 0; i < kParameterCount; ++i) {
    if (!same_text(kParameters[i].name, kPlaceholders[i])) return false;
  }
  return true;
}
static_assert(parameters_by_index(),
              "kParameters and the generator's placeholders disagree");

// Returns the index of the parameter called `name` in kParameters, or -1.
int parameter_index(std::string_view name);

// One value of a parameter.
struct ParameterValue {
  std::string text;   // as the generator is given it and the manifest shows
  double number = 0;  // its value, for numbers (exact for the integers)
};

// Returns `text` without the blanks, spaces and tabs, at its ends; a '\r'
// is no blank and stays.
std::string_view trim_blanks(std::string_view text);

// The most values one parameter's list may expand to.
constexpr size_t kMostValues = 1000000;

// Reads `values` ("1,2,5", "1..200", "2.5", "true"), blanks around each item
// ignored, as `parameter`'s values into *out, in the order given.
// Returns false and fills *err, naming the parameter and the item
// ("wakeupevery: not a whole decimal number: '1e2'"), at the first item
// refused: one of the wrong form or range, an empty one, one listed twice.
bool parse_values(const GridParameter& parameter, std::string_view values,
                  std::vector<ParameterValue>* out, std::string* err);

// Returns the values as parse_values reads them back: items joined by ", ",
// runs of three or more consecutive whole numbers as "a..b".
std::string values_text(const GridParameter& parameter,
                        const std::vector<ParameterValue>& values);

#endif  // SCENARIOS_RUN_GRID_VALUES_H_
