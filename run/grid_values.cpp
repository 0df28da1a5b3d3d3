/*
 * Turns the text given for one parameter into a list of checked values, and such a list back into
 * text. parse_values cuts the text at commas and trims each item; for an integer kind it expands
 * "a..b" through read_integer, and otherwise read_item picks the reader for the parameter's kind.
 * Each value then passes one gate, the local add, which refuses repeats and holds the list to
 * kMostValues. The readers put only the reason for a refusal in *why, and parse_values sets the
 * parameter and the item around it. values_text folds consecutive integers into ranges again.
 */
#include "run/grid_values.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "common/text_escape.h"
#include "common/utf8_text.h"

int parameter_index(std::string_view name) {
  for (size_t i = 0; i < kParameterCount; ++i) {
    if (name == kParameters[i].name) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Only these kinds take "a..b": parse_values expands it for them alone, and values_text writes
// runs for them alone. In a text value two points are ordinary characters.
bool is_integer_kind(ValueKind kind) {
  return kind == ValueKind::kSeed || kind == ValueKind::kCount ||
         kind == ValueKind::kPeriod || kind == ValueKind::kLength;
}

// The bounds of an integer kind.
void integer_range(ValueKind kind, int64_t* low, int64_t* high) {
  switch (kind) {
    case ValueKind::kSeed:
      *low = INT32_MIN;
      *high = INT32_MAX;
      return;
    case ValueKind::kPeriod:
      *low = 1;
      *high = UINT32_MAX;
      return;
    case ValueKind::kLength:
      *low = 0;
      *high = INT32_MAX;
      return;
    // kCount is read with these bounds, having no case of its own.
    default:
      *low = 0;
      *high = UINT32_MAX;
      return;
  }
}

// A whole decimal number: an optional '-' (seeds alone), then digits only.
bool read_integer(ValueKind kind, std::string_view item, int64_t* value,
                  std::string* why) {
  const bool negative = !item.empty() && item[0] == '-';
  std::string_view digits = negative ? item.substr(1) : item;
  // Twelve digits at most, leading zeros included, keep the sum below 10^12, so the int64_t
  // arithmetic cannot overflow before the range check. 4294967296 is summed and then found
  // outside; a number of 13 digits is refused by its form.
  if (digits.empty() || digits.size() > 12 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos ||
      (negative && kind != ValueKind::kSeed)) {
    *why = "not a whole decimal number";
    return false;
  }
  int64_t n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  if (negative) n = -n;
  int64_t low = 0, high = 0;
  integer_range(kind, &low, &high);
  if (n < low || n > high) {
    *why = "outside " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  *value = n;
  return true;
}

// A finite real in decimal: sign, digits with an optional point, an optional
// exponent; no hexadecimal, infinity, not-a-number or unit.
bool read_real(std::string_view item, double* value, std::string* why) {
  size_t at = 0;
  if (at < item.size() && (item[at] == '+' || item[at] == '-')) ++at;
  size_t digits = 0;
  while (at < item.size() && item[at] >= '0' && item[at] <= '9') ++at, ++digits;
  if (at < item.size() && item[at] == '.') {
    ++at;
    while (at < item.size() && item[at] >= '0' && item[at] <= '9') {
      ++at, ++digits;
    }
  }
  bool good = digits > 0;
  if (good && at < item.size() && (item[at] == 'e' || item[at] == 'E')) {
    ++at;
    if (at < item.size() && (item[at] == '+' || item[at] == '-')) ++at;
    size_t exponent = 0;
    while (at < item.size() && item[at] >= '0' && item[at] <= '9') {
      ++at, ++exponent;
    }
    good = exponent > 0;
  }
  // The form is checked before strtod, which would also take leading blanks, "inf", "nan" and
  // "0x1p4", and would stop quietly at a unit. For "20uW" the scan ends after 2 of 4 bytes, so the
  // item is refused.
  if (!good || at != item.size()) {
    *why = "not a decimal number";
    return false;
  }
  // strtod reads up to a terminating zero, which a view into a longer list does not have at its
  // end.
  const std::string text(item);
  // A success leaves errno as it was, so an old ERANGE would be taken for this number's.
  errno = 0;
  const double parsed = std::strtod(text.c_str(), nullptr);
  // As the generator's strict reals: a number too small for a double (a
  // subnormal, or one that reads as 0) underflows; one too large is outside.
  if (errno == ERANGE && std::isfinite(parsed) && std::fabs(parsed) < 1) {
    *why = "underflows the range of a double";
    return false;
  }
  if (errno == ERANGE || !std::isfinite(parsed)) {
    *why = "outside the range of a double";
    return false;
  }
  *value = parsed;
  return true;
}

bool read_item(const GridParameter& parameter, std::string_view item,
               ParameterValue* value, std::string* why) {
  switch (parameter.kind) {
    case ValueKind::kFlag:
      if (item != "true" && item != "false") {
        *why = "neither true nor false";
        return false;
      }
      value->text = std::string(item);
      value->number = item == "true";
      return true;
    case ValueKind::kReal:
      value->text = std::string(item);
      return read_real(item, &value->number, why);
    case ValueKind::kText:
      // An item that escaping would change is refused, such as one with a tab inside it. The
      // number of a text value stays 0.
      if (!is_utf8(item) || escape_text(item) != item) {
        *why = "not one line of UTF-8 text";
        return false;
      }
      value->text = std::string(item);
      return true;
    default: {
      int64_t n = 0;
      if (!read_integer(parameter.kind, item, &n, why)) return false;
      // The text is rebuilt from the number, so "010" is kept as "10" and counts as a repeat of
      // 10.
      value->text = std::to_string(n);
      value->number = static_cast<double>(n);
      return true;
    }
  }
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

bool parse_values(const GridParameter& parameter, std::string_view values,
                  std::vector<ParameterValue>* out, std::string* err) {
  // After a failure *out still holds the values accepted before the refused item, so callers
  // should use it only when the result is true.
  out->clear();
  std::unordered_set<std::string> seen;
  auto fail = [&](std::string_view item, const std::string& why) {
    *err = std::string(parameter.name) + ": " + why + ": " + quote_text(item);
    return false;
  };
  auto add = [&](ParameterValue value, std::string_view item) {
    // Reals by their value, so that 2.5 and 2.50 count as one.
    std::string key = value.text;
    if (parameter.kind == ValueKind::kReal) {
      char exact[40];
      // "%a" writes a double exactly, so two different values never share a key. Only the key is
      // changed: the value keeps its text as typed.
      std::snprintf(exact, sizeof exact, "%a", value.number);
      key = exact;
    }
    if (!seen.insert(key).second) return fail(item, "listed twice");
    if (out->size() == kMostValues) {
      return fail(item, "more than " + std::to_string(kMostValues) + " values");
    }
    out->push_back(std::move(value));
    return true;
  };
  size_t start = 0;
  while (true) {
    const size_t comma = values.find(',', start);
    const std::string_view item = trim_blanks(values.substr(
        start, comma == std::string_view::npos ? comma : comma - start));
    // The whole list is quoted, since the item has nothing to show. A comma at the end leads here
    // too: for "1," the second item starts at the end of the text and is empty.
    if (item.empty()) return fail(values, "an empty value");
    const size_t dots = item.find("..");
    std::string why;
    if (is_integer_kind(parameter.kind) && dots != std::string_view::npos) {
      int64_t first = 0, last = 0;
      if (!read_integer(parameter.kind, trim_blanks(item.substr(0, dots)),
                        &first, &why) ||
          !read_integer(parameter.kind, trim_blanks(item.substr(dots + 2)),
                        &last, &why)) {
        return fail(item, why);
      }
      if (last < first) return fail(item, "a range that runs backwards");
      // Checked before the loop, so that a huge range is refused without being expanded. Both ends
      // belong to the range: 0..999999 has a difference of 999999 and passes, 0..1000000 does not.
      // The difference is not negative here, so the cast keeps it.
      if (static_cast<uint64_t>(last - first) >= kMostValues) {
        return fail(item,
                    "more than " + std::to_string(kMostValues) + " values");
      }
      for (int64_t n = first; n <= last; ++n) {
        ParameterValue value{std::to_string(n), static_cast<double>(n)};
        // A range can still meet an earlier item: in "3,1..5" the 3 is refused, with the whole
        // range quoted.
        if (!add(std::move(value), item)) return false;
      }
    } else {
      ParameterValue value;
      if (!read_item(parameter, item, &value, &why)) return fail(item, why);
      if (!add(std::move(value), item)) return false;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

std::string values_text(const GridParameter& parameter,
                        const std::vector<ParameterValue>& values) {
  std::string text;
  for (size_t i = 0; i < values.size();) {
    size_t run = 1;
    if (is_integer_kind(parameter.kind)) {
      // Each number is compared with the run's first plus its distance. The integers here are far
      // below 2^53, so the doubles are exact and == is reliable.
      while (i + run < values.size() &&
             values[i + run].number == values[i].number + double(run)) {
        ++run;
      }
    }
    if (!text.empty()) text += ", ";
    if (run >= 3) {
      text += values[i].text + ".." + values[i + run - 1].text;
    } else {
      text += values[i].text;
      // A run of two is not folded: its first value is written and the loop moves on by one. So 1,
      // 2, 3, 7, 8 becomes "1..3, 7, 8".
      run = 1;
    }
    i += run;
  }
  return text;
}
