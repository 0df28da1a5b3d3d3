// The page's encoding of a node's wake-ups, compact in the common case of
// whole numbers, and the base64 text that carries it inside the page.
#ifndef SCENARIOS_VIEW_PAGE_ENCODING_H_
#define SCENARIOS_VIEW_PAGE_ENCODING_H_

#include <cstddef>
#include <string>
#include <vector>

// Appends one node's wake-ups to *out in the page's encoding: a mode byte,
// then the count as a varint; mode 0 (every start and length a whole number
// below 2^53 in size): the starts' differences, each from the one before
// (the first from 0), as zigzag varints, then the lengths as runs, a varint
// count of runs and each run's length and count as varints; mode 1
// otherwise: the starts, then the lengths, as little-endian doubles.
// REQUIRES: starts.size() == lengths.size().
void encode_wakeups(const std::vector<double>& starts,
                    const std::vector<double>& lengths, std::string* out);

// Returns `bytes` in base64 (RFC 4648, with padding).
std::string base64(const std::string& bytes);

// Returns `text` cut into parts of at most `part` characters, rounded down
// to a multiple of 4 (so that each part is base64 of its own), with
// `between` between them: a single part when it fits, none when empty.
// REQUIRES: part >= 4.
std::string in_parts(const std::string& text, size_t part,
                     const std::string& between);

#endif  // SCENARIOS_VIEW_PAGE_ENCODING_H_
