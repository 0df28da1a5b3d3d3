#include "generator/scenario_parameters.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_escape.h"
#include "common/utf8_text.h"

const char* const kPlaceholders[kArgumentCount] = {
    "seed",     "simtime",  "wakeupevery", "wakeupfor", "n_nodes",
    "extended", "hint",     "poff",        "pon",       "prx",
    "ptx",      "datasize", "bitrate",     "hintsize",  "latency"};

bool convert_text(const char* text, std::string* value, std::string* err) {
  if (!is_utf8(text)) {
    *err = "not valid UTF-8: " + quote_text(text);
    return false;
  }
  *value = text;
  return true;
}

int32_t convert_lenient_integer(const char* text) {
  return static_cast<int32_t>(std::atoi(text));
}

bool convert_strict_integer(const char* text, int32_t* value,
                            std::string* err) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text) {
    *err = "not an integer: " + quote_text(text);
    return false;
  }
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) {
    *err = "not an integer in the signed 32-bit range: " + quote_text(text);
    return false;
  }
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool convert_strict_real(const char* text, double* value, std::string* err) {
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text, &end);
  if (end == text) {
    *err = "not a number: " + quote_text(text);
    return false;
  }
  if (errno == ERANGE) {
    *err = std::string(std::fabs(parsed) > 1 ? "overflows" : "underflows") +
           " the range of a double: " + quote_text(text);
    return false;
  }
  *value = parsed;
  return true;
}

bool convert_flag(const char* text) { return std::strcmp(text, "true") == 0; }

bool parse_scenario_parameters(int argc, const char* const* argv,
                               ScenarioParameters* params, std::string* err) {
  if (argc != kArgumentCount + 1) {
    *err = "expected " + std::to_string(kArgumentCount) + " arguments, got " +
           std::to_string(argc < 1 ? 0 : argc - 1);
    return false;
  }
  ScenarioParameters& p = *params;
  // Strict conversions stop at the first refusal; the name of the position is
  // prepended to the conversion's message.
  auto strict_real = [&](int position, double* field) {
    if (convert_strict_real(argv[position], field, err)) return true;
    *err = std::string(kPlaceholders[position - 1]) + ": " + *err;
    return false;
  };
  p.seed = convert_lenient_integer(argv[1]);
  if (!strict_real(2, &p.simtime)) return false;
  p.wakeupevery = static_cast<uint32_t>(convert_lenient_integer(argv[3]));
  int32_t wakeupfor = 0;
  if (!convert_strict_integer(argv[4], &wakeupfor, err)) {
    *err = std::string(kPlaceholders[3]) + ": " + *err;
    return false;
  }
  p.wakeupfor = static_cast<uint32_t>(wakeupfor);
  p.n_nodes = static_cast<uint32_t>(convert_lenient_integer(argv[5]));
  p.extended = convert_flag(argv[6]);
  p.hint = convert_flag(argv[7]);
  if (!strict_real(8, &p.poff) || !strict_real(9, &p.pon) ||
      !strict_real(10, &p.prx) || !strict_real(11, &p.ptx)) {
    return false;
  }
  p.datasize = static_cast<uint32_t>(convert_lenient_integer(argv[12]));
  if (!convert_text(argv[13], &p.bitrate, err)) {
    *err = std::string(kPlaceholders[12]) + ": " + *err;
    return false;
  }
  p.hintsize = static_cast<uint32_t>(convert_lenient_integer(argv[14]));
  return strict_real(15, &p.latency);
}

std::string usage_line(const char* program) {
  return std::string("Usage: ") + program +
         " <seed> <simtime> <wakeupevery> <wakeupfor> <n_nodes>"
         " <extended> <hint> <poff> <pon> <prx> <ptx> <datasize> <bitrate>"
         " <hintsize> <latency>\n";
}

void print_usage(const char* program) {
  const std::string line = usage_line(program);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}
