// The command line of the generator: fifteen positional texts converted into
// one ScenarioParameters record.
#ifndef SCENARIOS_GENERATOR_SCENARIO_PARAMETERS_H_
#define SCENARIOS_GENERATOR_SCENARIO_PARAMETERS_H_

#include <cstddef>
#include <cstdint>
#include <string>

// The fifteen converted arguments, one field per position, named as the
// placeholders of the usage line.
struct ScenarioParameters {
  int32_t seed = 0;
  double simtime = 0;
  uint32_t wakeupevery = 0;
  uint32_t wakeupfor = 0;
  uint32_t n_nodes = 0;
  bool extended = false;
  bool hint = false;
  double poff = 0;
  double pon = 0;
  double prx = 0;
  double ptx = 0;
  uint32_t datasize = 0;
  std::string bitrate;
  uint32_t hintsize = 0;
  double latency = 0;
};

// Number of positional arguments after the program name.
constexpr int kArgumentCount = 15;

// The fifteen by name, at indices 0 to 14 in the usage line's order: how
// code outside the tables of the fifteen addresses one of them.
namespace param {
enum Index : size_t {
  kSeed,
  kSimtime,
  kWakeupEvery,
  kWakeupFor,
  kNodes,
  kExtended,
  kHint,
  kPoff,
  kPon,
  kPrx,
  kPtx,
  kDatasize,
  kBitrate,
  kHintsize,
  kLatency,
  kCount
};
}  // namespace param

// The placeholder names of positions 1 to 15, at indices 0 to 14.
inline constexpr const char* kPlaceholders[kArgumentCount] = {
    "seed",     "simtime",  "wakeupevery", "wakeupfor", "n_nodes",
    "extended", "hint",     "poff",        "pon",       "prx",
    "ptx",      "datasize", "bitrate",     "hintsize",  "latency"};

// Returns whether the texts `a` and `b` are equal, at compile time too.
constexpr bool same_text(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// Returns whether `names`, a table of the fifteen's names, holds each at
// its param::Index: what a table's static_assert checks.
constexpr bool names_by_index(const char* const (&names)[kArgumentCount]) {
  for (size_t i = 0; i < param::kCount; ++i) {
    if (!same_text(names[i], kPlaceholders[i])) return false;
  }
  return true;
}

static_assert(param::kCount == kArgumentCount);
static_assert(same_text(kPlaceholders[param::kSeed], "seed") &&
                  same_text(kPlaceholders[param::kSimtime], "simtime") &&
                  same_text(kPlaceholders[param::kWakeupEvery],
                            "wakeupevery") &&
                  same_text(kPlaceholders[param::kWakeupFor], "wakeupfor") &&
                  same_text(kPlaceholders[param::kNodes], "n_nodes") &&
                  same_text(kPlaceholders[param::kExtended], "extended") &&
                  same_text(kPlaceholders[param::kHint], "hint") &&
                  same_text(kPlaceholders[param::kPoff], "poff") &&
                  same_text(kPlaceholders[param::kPon], "pon") &&
                  same_text(kPlaceholders[param::kPrx], "prx") &&
                  same_text(kPlaceholders[param::kPtx], "ptx") &&
                  same_text(kPlaceholders[param::kDatasize], "datasize") &&
                  same_text(kPlaceholders[param::kBitrate], "bitrate") &&
                  same_text(kPlaceholders[param::kHintsize], "hintsize") &&
                  same_text(kPlaceholders[param::kLatency], "latency"),
              "param::Index and kPlaceholders disagree");

// Lenient integer: what the C library's atoi gives for `text`. Never refuses.
int32_t convert_lenient_integer(const char* text);

// Strict integer: base-10 strtol. Returns false and fills *err when no digit
// is read, on a range error, or outside the signed 32-bit range.
bool convert_strict_integer(const char* text, int32_t* value, std::string* err);

// Strict real: strtod. Returns false and fills *err when no number is read or
// on a range error (overflow, or underflow where the C library reports it).
bool convert_strict_real(const char* text, double* value, std::string* err);

// Flag: true exactly for the text "true".
bool convert_flag(const char* text);

// Text: the bytes as given, when they are valid UTF-8 (so that the document
// is JSON). Returns false and fills *err ("not valid UTF-8: 'a\xFF'")
// otherwise.
bool convert_text(const char* text, std::string* value, std::string* err);

// Converts argv[1..15] in position order into *params. Returns false and fills
// *err ("wakeupfor: not an integer: 'x'") at the first refused text; later
// positions are not converted. A count other than kArgumentCount + 1 is
// refused before anything is converted; the caller answers it with the usage
// line.
bool parse_scenario_parameters(int argc, const char* const* argv,
                               ScenarioParameters* params, std::string* err);

// Returns the usage line, line end included, for the program name `program`.
std::string usage_line(const char* program);

// Writes the usage line to standard error and flushes it.
void print_usage(const char* program);

#endif  // SCENARIOS_GENERATOR_SCENARIO_PARAMETERS_H_
