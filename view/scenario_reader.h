// Reads a scenario document as a stream, node by node, without holding the
// whole document: each node's role and wake-ups, and where input is bad,
// the place (a JSON Pointer) and what is wrong.
#ifndef SCENARIOS_VIEW_SCENARIO_READER_H_
#define SCENARIOS_VIEW_SCENARIO_READER_H_

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One node as the document gives it.
struct NodeWakeups {
  std::string key;  // "on0", ...
  bool is_sender = false;
  std::vector<double> starts;   // "wake_ts"
  std::vector<double> lengths;  // "wake_duration", as many as starts
};

// Reads the document from `in` and calls visit(node) for each node object, in
// document order, once its members are complete; visit may take the vectors.
// Returns false and fills *err at the first bad input: text that is not JSON,
// a missing "nodes", "is_sender", "wake_ts" or "wake_duration", a member of
// the wrong kind, a negative length, or arrays of different lengths.
bool read_scenario(std::FILE* in,
                   const std::function<void(NodeWakeups& node)>& visit,
                   std::string* err);

// Returns `token` escaped for a JSON Pointer: '~' as "~0", '/' as "~1".
std::string pointer_token(const std::string& token);

#endif  // SCENARIOS_VIEW_SCENARIO_READER_H_
