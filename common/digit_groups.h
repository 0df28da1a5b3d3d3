// Whole numbers for people to read, their digits grouped by thousands.
#ifndef SCENARIOS_COMMON_DIGIT_GROUPS_H_
#define SCENARIOS_COMMON_DIGIT_GROUPS_H_

#include <cstdint>
#include <string>

// Returns `value` with a comma between groups of three digits ("20,000").
std::string group_digits(uint64_t value);

#endif  // SCENARIOS_COMMON_DIGIT_GROUPS_H_
