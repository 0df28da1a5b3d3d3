// The labels of an axis's ticks, all in one notation.
#ifndef SCENARIOS_STUDY_TICK_TEXT_H_
#define SCENARIOS_STUDY_TICK_TEXT_H_

#include <string>
#include <vector>

struct TickText {
  std::vector<std::string> labels;  // one per tick
  std::string factor;  // what every label is times ("×10⁶"), or ""
};

// Returns the labels of increasing `ticks`, no two alike. On a linear axis
// plain decimals ("0.25", "1500") where the largest is from 0.01 to below
// 100,000, otherwise times a common power of ten in `factor` ("0.5", "1"
// and "×10⁶"); on a logarithmic axis plain decimals within that range,
// otherwise each as a power of ten ("10⁻⁶", "2×10⁻⁶"). Ticks that such a
// notation cannot tell apart have 17 significant digits each.
TickText tick_text(const std::vector<double>& ticks, bool log);

// Returns `label` with `factor` added: inside its last parentheses ("time
// (×10³ time units)"), or after it in its own ("energy (×10³)").
std::string label_with_factor(const std::string& label,
                              const std::string& factor);

#endif  // SCENARIOS_STUDY_TICK_TEXT_H_
