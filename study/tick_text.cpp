/*
 * Turns the numbers at an axis's ticks into text, one notation for the whole axis. tick_text()
 * picks the notation from the largest magnitude and passes the ticks to a helper, which gives back
 * an empty list when its notation does not suit every tick; the 17-digit form then takes over.
 * label_with_factor() puts a common factor into the axis's own label.
 */
#include "study/tick_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Compares neighbours only, which is enough because increasing ticks put equal labels side by
// side.
bool distinct(const std::vector<std::string>& labels) {
  return std::adjacent_find(labels.begin(), labels.end()) == labels.end();
}

// Exponent `e` in superscript digits: "⁻³".
std::string superscript(int e) {
  static const char* const kDigits[] = {"⁰", "¹", "²", "³", "⁴",
                                        "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string text = e < 0 ? "⁻" : "";
  const std::string digits = std::to_string(e < 0 ? -e : e);
  for (char c : digits) text += kDigits[c - '0'];
  return text;
}

// `v` with `decimals` decimals, "-0.0" as "0.0".
std::string fixed(double v, int decimals) {
  // Room for the longest double: 309 digits before the point, a sign, the point and 16 decimals.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  const std::string s = text;
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) {
    return s.substr(1);
  }
  return s;
}

// The ticks divided by `scale`, with the fewest decimals (at most 16) that
// tell them apart; empty when none do.
std::vector<std::string> decimals_of(const std::vector<double>& ticks,
                                     double scale) {
  for (int d = 0; d <= 16; ++d) {
    std::vector<std::string> labels;
    bool exact = true;
    for (double t : ticks) {
      const double v = t / scale;
      labels.push_back(fixed(v, d));
      // Being distinct is not enough: 0, 0.25, 0.5 with one decimal differ, yet 0.25 would read
      // 0.2. Each label must parse back to within 1e-9 of its value, so two decimals are used.
      exact = exact && std::fabs(std::strtod(labels.back().c_str(), nullptr) -
                                 v) <= std::fabs(v) * 1e-9;
    }
    if (exact && distinct(labels)) return labels;
  }
  return {};
}

std::vector<std::string> general(const std::vector<double>& ticks) {
  std::vector<std::string> labels;
  for (double t : ticks) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", t);
    labels.push_back(text);
  }
  return labels;
}

// Each tick as m×10ⁿ ("10⁵" for m = 1); empty when one is not so.
std::vector<std::string> powers_of_ten(const std::vector<double>& ticks) {
  std::vector<std::string> labels;
  for (double t : ticks) {
    if (!(t > 0)) return {};
    // The 1e-9 keeps a logarithm that falls just short of a whole number, as 2.9999999999999996
    // for 1000, from giving the exponent below.
    const int e = static_cast<int>(std::floor(std::log10(t) + 1e-9));
    const double m = t / std::pow(10.0, e);
    const double whole = std::round(m);
    if (!(whole >= 1 && whole <= 9 && std::fabs(m - whole) < 1e-6)) return {};
    labels.push_back((whole == 1 ? "" : fixed(whole, 0) + "×") + "10" +
                     superscript(e));
  }
  return distinct(labels) ? labels : std::vector<std::string>();
}

}  // namespace

TickText tick_text(const std::vector<double>& ticks, bool log) {
  double largest = 0;
  for (double t : ticks) largest = std::max(largest, std::fabs(t));
  TickText text;
  if (largest == 0 || (largest >= 0.01 && largest < 100000)) {
    text.labels = decimals_of(ticks, 1);
  } else if (log) {
    text.labels = powers_of_ten(ticks);
  } else {
    const int e = static_cast<int>(std::floor(std::log10(largest)));
    const double scale = std::pow(10.0, e);
    // A largest tick of 5e-324 gives e = -324, whose power underflows to 0 and cannot divide.
    if (scale > 0 && std::isfinite(scale)) {
      text.labels = decimals_of(ticks, scale);
      if (!text.labels.empty()) text.factor = "×10" + superscript(e);
    }
  }
  if (text.labels.empty()) {
    text.labels = general(ticks);
    text.factor.clear();
  }
  return text;
}

std::string label_with_factor(const std::string& label,
                              const std::string& factor) {
  if (factor.empty()) return label;
  const size_t open = label.rfind('(');
  // Only a label that ends in ")" has its unit there; parentheses further in are left alone.
  if (!label.empty() && label.back() == ')' && open != std::string::npos) {
    return label.substr(0, open + 1) + factor + " " + label.substr(open + 1);
  }
  return label + (label.empty() ? "(" : " (") + factor + ")";
}
