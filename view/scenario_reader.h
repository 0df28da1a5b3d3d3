// Reads a scenario document as a stream, node by node, without holding the
// whole document: each node's role and wake-ups, and where input is bad,
// the place (a JSON Pointer) and what is wrong.
#ifndef SCENARIOS_VIEW_SCENARIO_READER_H_
#define SCENARIOS_VIEW_SCENARIO_READER_H_

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "view/input_source.h"

// Objects and arrays may nest this deep at most.
constexpr int kMaxDepth = 512;
// A node's key may hold this many bytes at most.
constexpr size_t kMaxNodeKeyBytes = 4096;

// The keys of a document's nodes, each once.
using NodeKeys = std::unordered_set<std::string>;

// One node as the document gives it.
struct NodeWakeups {
  std::string key;  // "on0", ...
  // The same key where the reader keeps it, in the NodeKeys it fills: it
  // lives as long as they do.
  const std::string* kept_key = nullptr;
  bool is_sender = false;
  std::vector<double> starts;   // "wake_ts"
  std::vector<double> lengths;  // "wake_duration", as many as starts
  // "power_on" and "power_off", when the node has both.
  bool has_power = false;
  double power_on = 0;
  double power_off = 0;
};

// Reads the document from `in` and calls visit(node) for each node object, in
// document order, once its members are complete; visit may take the vectors,
// and returns false to stop reading there (read_scenario then returns true).
// Returns false and fills *err at the first bad input: text that is not JSON
// (invalid UTF-8, a NUL byte or anything but white space after the document
// included), nesting deeper than kMaxDepth, a number beyond the range of a
// double, a missing or repeated "nodes", "is_sender", "wake_ts" or
// "wake_duration" (or a repeated "power_on" or "power_off", which are not
// numbers), a second node marked as sender, a repeated node key or one longer
// than kMaxNodeKeyBytes, a member of the wrong kind, a negative length, a
// wake-up that ends beyond the range of a double, or arrays of different
// lengths. Strings that the view does not use are checked and skipped, never
// held whole. Throws std::bad_alloc when memory runs out. Every byte taken from
// `in` is added to *digest when it is given. The keys are kept in *keys when it
// is given (to be checked for repeats), in a set of the reader's own otherwise.
// REQUIRES: *keys is empty.
bool read_scenario(std::FILE* in,
                   const std::function<bool(NodeWakeups& node)>& visit,
                   std::string* err, StreamDigest* digest = nullptr,
                   NodeKeys* keys = nullptr);

// Sets *value to the number read_scenario takes from `text`, the text of one
// JSON number, as it reads a power figure or a schedule's entry. Returns
// false where it refuses it: not one JSON number, or beyond the range of a
// double.
bool read_number_text(std::string_view text, double* value);

// Returns `token` escaped for a JSON Pointer: '~' as "~0", '/' as "~1".
std::string pointer_token(std::string_view token);

#endif  // SCENARIOS_VIEW_SCENARIO_READER_H_
