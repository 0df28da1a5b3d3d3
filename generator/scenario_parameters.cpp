/*
 * Turns the command line into a ScenarioParameters record, one argument after another. Small
 * conversions do the work: the lenient ones accept any text, the strict ones return false and
 * leave their reason in *err. The parser calls them in position order and puts the argument's name
 * in front of that reason, so the first refusal decides the message. The usage line is made here
 * too, for a caller to show.
 */
#include "generator/scenario_parameters.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_escape.h"
#include "common/utf8_text.h"

bool convert_text(const char* text, std::string* value, std::string* err) {
  if (!is_utf8(text)) {
    *err = "not valid UTF-8: " + quote_text(text);
    return false;
  }
  *value = text;
  return true;
}

// atoi skips leading white space and stops at the first character that does not fit: "12abc" gives
// 12, and "abc" gives 0.
int32_t convert_lenient_integer(const char* text) {
  return static_cast<int32_t>(std::atoi(text));
}

bool convert_strict_integer(const char* text, int32_t* value,
                            std::string* err) {
  char* end = nullptr;
  // strtol sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would pass for one.
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  // Only a text with no digits to read is refused here; what follows the digits is ignored, so
  // "12abc" gives 12.
  if (end == text) {
    *err = "not an integer: " + quote_text(text);
    return false;
  }
  // ERANGE catches what exceeds a long; the comparisons catch what a 64-bit long holds but int32_t
  // does not, such as 2147483648.
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) {
    *err = "not an integer in the signed 32-bit range: " + quote_text(text);
    return false;
  }
  *value = static_cast<int32_t>(parsed);
  return true;
}

// strtod also reads "inf", "nan" and hexadecimal, and these are accepted here.
bool convert_strict_real(const char* text, double* value, std::string* err) {
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text, &end);
  if (end == text) {
    *err = "not a number: " + quote_text(text);
    return false;
  }
  // On overflow strtod returns an infinity of either sign, on underflow a value near zero, so the
  // magnitude tells them apart: -1e400 overflows, 1e-400 underflows.
  if (errno == ERANGE) {
    *err = std::string(std::fabs(parsed) > 1 ? "overflows" : "underflows") +
           " the range of a double: " + quote_text(text);
    return false;
  }
  *value = parsed;
  return true;
}

bool convert_flag(const char* text) { return std::strcmp(text, "true") == 0; }

// Fields are stored as they are converted, so after a refusal *params holds the earlier arguments
// and keeps its former values from the refused one on.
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
  auto arg = [argv](param::Index at) { return argv[1 + at]; };
  // Returns false in every case, so that a caller can prefix the name and refuse in one
  // expression.
  auto named = [err](param::Index at) {
    *err = std::string(kPlaceholders[at]) + ": " + *err;
    return false;
  };
  auto strict_real = [&](param::Index at, double* field) {
    return convert_strict_real(arg(at), field, err) || named(at);
  };
  // A negative count wraps modulo 2^32: "-1" becomes 4294967295.
  auto lenient_count = [&](param::Index at) {
    return static_cast<uint32_t>(convert_lenient_integer(arg(at)));
  };
  p.seed = convert_lenient_integer(arg(param::kSeed));
  if (!strict_real(param::kSimtime, &p.simtime)) return false;
  p.wakeupevery = lenient_count(param::kWakeupEvery);
  int32_t wakeupfor = 0;
  if (!convert_strict_integer(arg(param::kWakeupFor), &wakeupfor, err)) {
    return named(param::kWakeupFor);
  }
  p.wakeupfor = static_cast<uint32_t>(wakeupfor);
  p.n_nodes = lenient_count(param::kNodes);
  p.extended = convert_flag(arg(param::kExtended));
  p.hint = convert_flag(arg(param::kHint));
  // The || stops at the first refusal, which keeps a later argument from overwriting *err.
  if (!strict_real(param::kPoff, &p.poff) ||
      !strict_real(param::kPon, &p.pon) || !strict_real(param::kPrx, &p.prx) ||
      !strict_real(param::kPtx, &p.ptx)) {
    return false;
  }
  p.datasize = lenient_count(param::kDatasize);
  if (!convert_text(arg(param::kBitrate), &p.bitrate, err)) {
    return named(param::kBitrate);
  }
  p.hintsize = lenient_count(param::kHintsize);
  return strict_real(param::kLatency, &p.latency);
}

// The names are spelled out apart from kPlaceholders, with no static_assert between them: a change
// to one must be made in the other.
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
