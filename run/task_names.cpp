#include "run/task_names.h"

#include <cstring>
#include <string_view>

#include "common/stable_hash.h"

namespace {

// The name of a file's part for a value: bytes other than letters, digits,
// '.', '+' and '-' as %HH, so that no two values share a name.
std::string name_part(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string part;
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '+' ||
                       c == '-';
    if (plain) {
      part += static_cast<char>(c);
    } else {
      part += '%';
      part += kHex[c >> 4];
      part += kHex[c & 15];
    }
  }
  return part;
}

// 16 hexadecimal digits of a 64-bit hash of `text`: FNV-1a, then
// SplitMix64's finaliser, which is fixed from run to run and version to
// version.
std::string digest_of(std::string_view text) {
  const uint64_t hash = splitmix64_mix(fnv1a(text));
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  for (int shift = 60; shift >= 0; shift -= 4)
    digits += kHex[hash >> shift & 15];
  return digits;
}

}  // namespace

const char* document_suffix(Compression compression) {
  switch (compression) {
    case Compression::kZstd:
      return ".json.zst";
    case Compression::kGzip:
      return ".json.gz";
    case Compression::kNone:
      break;
  }
  return ".json";
}

ValueTexts value_texts(const SweepGrid& grid) {
  ValueTexts texts;
  for (size_t p = 0; p < kParameterCount; ++p) {
    for (const ParameterValue& value : grid.values[p]) {
      if (grid.values[p].size() >= 2) {
        texts.name_parts[p].push_back(std::string(kParameters[p].name) + "-" +
                                      name_part(value.text));
      }
      if (p != param::kSeed) {
        texts.point_parts[p].push_back(std::string(kParameters[p].name) + "=" +
                                       value.text);
      }
    }
  }
  return texts;
}

std::string document_name(const ValueTexts& texts, const SweepTask& task,
                          const char* suffix) {
  size_t bytes = std::strlen(suffix);
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (!texts.name_parts[p].empty()) {
      bytes += texts.name_parts[p][task.choice[p]].size() + 1;
    }
  }
  std::string name;
  name.reserve(bytes);  // the whole of a name that fits, made in place
  std::array<size_t, kParameterCount> ends;  // where each part ends
  size_t parts = 0;
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (texts.name_parts[p].empty()) continue;
    if (!name.empty()) name += '_';
    name += texts.name_parts[p][task.choice[p]];
    ends[parts++] = name.size();
  }
  if (name.empty()) name = "scenario";
  if (name.size() + std::strlen(suffix) <= kMostNameBytes) {
    name += suffix;
    return name;
  }
  const std::string tail = "~" + digest_of(name) + suffix;
  size_t keep = 0;
  for (size_t i = 0; i < parts; ++i) {
    if (ends[i] + tail.size() > kMostNameBytes) break;
    keep = ends[i];
  }
  return (keep > 0 ? name.substr(0, keep) : "scenario") + tail;
}

void seed_point(const ValueTexts& texts, const SweepTask& task,
                std::string* point) {
  point->clear();
  for (size_t p = 0; p < kParameterCount; ++p) {
    if (p == param::kSeed) continue;
    if (!point->empty()) *point += '\n';
    *point += texts.point_parts[p][task.choice[p]];
  }
}
