// The names of a grid's tasks: each document's file name, and the text of
// the point that a task's seed is derived from, made from pieces of each
// value's text made once a grid.
#ifndef SCENARIOS_RUN_TASK_NAMES_H_
#define SCENARIOS_RUN_TASK_NAMES_H_

#include <array>
#include <string>
#include <vector>

#include "run/grid_tasks.h"

// Returns the file name suffix of the compression: ".json.zst", ".json.gz",
// ".json".
const char* document_suffix(Compression compression);

// The longest name of a document: its temporary ".NAME.part-PID" (a pid of
// 7 digits at most) fits in the 255 bytes a file name may have.
constexpr size_t kMostNameBytes = 255 - 1 - 6 - 7;

// Each value's pieces of the texts that every task needs: "name-part" of a
// document's name (for the parameters that vary; bytes other than letters,
// digits, '.', '+' and '-' as %HH, so that no two values share a name) and
// "name=value" of a point (for all but the seed).
struct ValueTexts {
  std::array<std::vector<std::string>, kParameterCount> name_parts;
  std::array<std::vector<std::string>, kParameterCount> point_parts;
};

// Returns the pieces of every value of `grid`.
ValueTexts value_texts(const SweepGrid& grid);

// Returns the name of a task's document: "name-value" of each parameter
// that varies, joined by '_', and `suffix`. One longer than kMostNameBytes
// keeps the leading parts that fit ("scenario" when none does), then '~'
// and 16 hexadecimal digits of a stable hash of the whole name; no other
// name has a '~', which a value's part writes as %7E.
std::string document_name(const ValueTexts& texts, const SweepTask& task,
                          const char* suffix);

// Sets *point to "name=value" of every parameter but the seed, a line each
// but the last: the text that a task's seed is derived from.
void seed_point(const ValueTexts& texts, const SweepTask& task,
                std::string* point);

#endif  // SCENARIOS_RUN_TASK_NAMES_H_
