/*
 * Turns the text typed for a command-line option into a typed value or a one-line refusal.
 * read_option_value() records the text and hands it to read_kind(), which picks a reader by the
 * option's kind; on failure the message is built from what that left in *why and *tail. The
 * readers for counts and lists write their result only on success, while a time is stored before
 * its floor is checked.
 */
#include "common/option_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/text_escape.h"

bool read_whole_number(std::string_view text, uint64_t low, uint64_t high,
                       uint64_t* number) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap unnoticed. With n at
    // 1844674407370955161 a last digit 5 passes and gives UINT64_MAX; for a 6 the limit drops to
    // 1844674407370955160 and the text is refused.
    if (n > (UINT64_MAX - digit) / 10) return false;
    n = n * 10 + digit;
  }
  if (n < low || n > high) return false;
  *number = n;
  return true;
}

bool read_finite_real(const std::string& text, double* value, bool* underflow) {
  *underflow = false;
  char* end = nullptr;
  // strtod does not clear errno on success, so an older ERANGE would make a plain "0" look like an
  // underflow.
  errno = 0;
  const double read = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(read)) {
    return false;
  }
  if (errno == ERANGE && read == 0) {
    *underflow = true;
    return false;
  }
  *value = read;
  return true;
}

bool read_comma_list(std::string_view text, std::vector<std::string>* items) {
  std::vector<std::string> read;
  size_t at = 0;
  while (true) {
    const size_t comma = text.find(',', at);
    const std::string_view item =
        text.substr(at, comma == std::string_view::npos ? comma : comma - at);
    // After a trailing comma `at` equals the size, which substr allows, so "a," yields an empty
    // last item and is refused here.
    if (item.empty()) return false;
    read.emplace_back(item);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  *items = std::move(read);
  return true;
}

std::string join_alternatives(const std::vector<std::string>& words) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) {
    // Of three words, the second gets ", " before it and the third " or ".
    if (i > 0) joined += i + 1 == words.size() ? " or " : ", ";
    joined += words[i];
  }
  return joined;
}

std::vector<std::string> split_choices(std::string_view joined) {
  std::vector<std::string> words;
  size_t at = 0;
  while (true) {
    const size_t bar = joined.find('|', at);
    // Empty words are kept, so a word's index is its place between the bars.
    words.emplace_back(
        joined.substr(at, bar == std::string_view::npos ? bar : bar - at));
    if (bar == std::string_view::npos) return words;
    at = bar + 1;
  }
}

namespace {

// "from 1 to 1024", or "from 1" without an upper bound.
std::string bounds_text(const OptionInfo& info) {
  std::string text = "from " + std::to_string(info.low);
  if (info.high != UINT64_MAX) text += " to " + std::to_string(info.high);
  return text;
}

bool read_time(const OptionInfo& info, const std::string& text,
               OptionValue* value, std::string* why, std::string* tail) {
  bool underflow = false;
  if (!read_finite_real(text, &value->time, &underflow)) {
    if (underflow) *tail = " underflows to 0";
  } else if (info.floor == TimeFloor::kFromZero    ? value->time >= 0
             : info.floor == TimeFloor::kAboveZero ? value->time > 0
                                                   : true) {
    return true;
  }
  *why = info.floor == TimeFloor::kFromZero    ? "a finite number from 0"
         : info.floor == TimeFloor::kAboveZero ? "a finite number above 0"
                                               : "a finite number";
  return false;
}

// Reads the value; else fills *why with what the option takes ("a whole
// number from 1") and *tail with what follows the quoted value.
bool read_kind(const OptionInfo& info, const std::string& text,
               OptionValue* value, std::string* why, std::string* tail) {
  const std::string items = std::string(info.items) + " joined by commas";
  switch (info.kind) {
    case OptionKind::kFlag:
    case OptionKind::kWord:
      return true;
    case OptionKind::kPath:
      *why = "a non-empty path";
      return !text.empty();
    case OptionKind::kCountOrList:
      // All digits means a count even when out of bounds: "0" with a low of 1 is refused as a
      // count, not read as a list of one.
      if (text.empty() ||
          text.find_first_not_of("0123456789") != std::string::npos) {
        *why = "a count or " + items;
        return read_comma_list(text, &value->items);
      }
      [[fallthrough]];
    case OptionKind::kCount:
      *why = "a whole number " + bounds_text(info);
      return read_whole_number(text, info.low, info.high, &value->count);
    case OptionKind::kTime:
      return read_time(info, text, value, why, tail);
    case OptionKind::kList:
      *why = items;
      return read_comma_list(text, &value->items);
    case OptionKind::kChoice: {
      const std::vector<std::string> choices = split_choices(info.value_name);
      for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == text) {
          value->count = i;
          return true;
        }
      }
      *why = join_alternatives(choices);
      return false;
    }
  }
  return false;
}

}  // namespace

bool read_option_value(const OptionInfo& info, const std::string& spelling,
                       const std::string& text, OptionValue* value,
                       std::string* err) {
  // Set before reading, so a refused value has both too. The other fields are not reset: a reused
  // *value keeps old items when a count is read.
  value->given = true;
  value->text = text;
  std::string why, tail;
  if (read_kind(info, text, value, &why, &tail)) return true;
  *err = spelling + " takes " + why + ": " + quote_text(text) + tail;
  return false;
}
