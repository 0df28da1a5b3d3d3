// The command line of the generator: fifteen positional texts converted into
// one ScenarioParameters record.
#ifndef SCENARIOS_GENERATOR_SCENARIO_PARAMETERS_H_
#define SCENARIOS_GENERATOR_SCENARIO_PARAMETERS_H_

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

// The placeholder names of positions 1 to 15, at indices 0 to 14.
extern const char* const kPlaceholders[kArgumentCount];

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
