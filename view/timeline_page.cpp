#include "view/timeline_page.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "view/node_collection.h"
#include "view/scenario_reader.h"
#include "view/stats_report.h"
#include "view/timeline_page_template.h"

namespace {

void put_varint(uint64_t value, std::string* out) {
  while (value >= 0x80) {
    out->push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out->push_back(static_cast<char>(value));
}

bool whole(double v) {
  return std::fabs(v) < 9007199254740992.0 && v == std::floor(v);
}

// JSON text that may stand inside a <script> element: every '<' (which JSON
// holds only in strings) as \u003c.
std::string script_safe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// A stream that can be read twice: `in` itself when it can be rewound,
// else a temporary copy of it.
std::FILE* rewindable(std::FILE* in, bool* copied, std::string* err) {
  *copied = false;
  if (std::fseek(in, 0, SEEK_CUR) == 0 && std::ftell(in) >= 0) return in;
  std::FILE* copy = std::tmpfile();
  if (copy == nullptr) {
    *err = std::string("cannot make a temporary file: ") + std::strerror(errno);
    return nullptr;
  }
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (std::fwrite(buffer, 1, got, copy) != got) {
      *err =
          std::string("cannot write a temporary file: ") + std::strerror(errno);
      std::fclose(copy);
      return nullptr;
    }
  }
  if (std::ferror(in) || std::fseek(copy, 0, SEEK_SET) != 0) {
    *err = "cannot read the input";
    std::fclose(copy);
    return nullptr;
  }
  *copied = true;
  return copy;
}

}  // namespace

void encode_wakeups(const std::vector<double>& starts,
                    const std::vector<double>& lengths, std::string* out) {
  bool integers = true;
  double previous = 0;
  for (size_t i = 0; i < starts.size() && integers; ++i) {
    integers = whole(starts[i]) && whole(lengths[i]) && lengths[i] >= 0 &&
               whole(starts[i] - previous);
    previous = starts[i];
  }
  out->push_back(integers ? 0 : 1);
  put_varint(starts.size(), out);
  if (!integers) {
    for (const std::vector<double>* values : {&starts, &lengths}) {
      for (double v : *values) {
        unsigned char bytes[8];
        std::memcpy(bytes, &v, 8);  // little-endian on the machines built for
        out->append(reinterpret_cast<const char*>(bytes), 8);
      }
    }
    return;
  }
  previous = 0;
  for (double start : starts) {
    const int64_t delta = static_cast<int64_t>(start - previous);
    put_varint(delta >= 0 ? static_cast<uint64_t>(delta) * 2
                          : static_cast<uint64_t>(-(delta + 1)) * 2 + 1,
               out);
    previous = start;
  }
  std::vector<std::pair<double, uint64_t>> runs;
  for (double length : lengths) {
    if (!runs.empty() && runs.back().first == length) {
      ++runs.back().second;
    } else {
      runs.emplace_back(length, 1);
    }
  }
  put_varint(runs.size(), out);
  for (const auto& run : runs) {
    put_varint(static_cast<uint64_t>(run.first), out);
    put_varint(run.second, out);
  }
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {

// Appends `bins` as 16-bit little-endian fractions of `width` each.
void append_bins(const std::vector<double>& bins, double width,
                 std::string* out) {
  for (double covered : bins) {
    const double share = width > 0 ? std::min(1.0, covered / width) : 0;
    const auto q = static_cast<uint16_t>(std::lround(share * 65535));
    out->push_back(static_cast<char>(q & 0xFF));
    out->push_back(static_cast<char>(q >> 8));
  }
}

// Adds [begin, end) to the bins of [from, from + width * bins.size()).
void add_to_bins(double begin, double end, double from, double width,
                 std::vector<double>* bins) {
  if (!(width > 0)) return;
  const double last = static_cast<double>(bins->size());
  double bin = std::floor((begin - from) / width);
  bin = std::max(0.0, std::min(bin, last - 1));
  for (auto b = static_cast<size_t>(bin); b < bins->size(); ++b) {
    const double lo = std::max(begin, from + width * static_cast<double>(b));
    const double hi = std::min(end, from + width * static_cast<double>(b + 1));
    if (hi <= lo && lo >= end) break;
    if (hi > lo) (*bins)[b] += hi - lo;
  }
}

}  // namespace

bool make_timeline_page(std::FILE* in, const std::string& name,
                        const FigureOptions& options, uint64_t max_wakeups,
                        std::string* page, std::string* err) {
  bool copied = false;
  std::FILE* source = rewindable(in, &copied, err);
  if (source == nullptr) return false;
  struct Closer {
    std::FILE* f;
    bool own;
    ~Closer() {
      if (own) std::fclose(f);
    }
  } closer{source, copied};
  const long start = std::ftell(source);
  auto read_again = [&]() {
    if (std::fseek(source, start, SEEK_SET) == 0) return true;
    *err =
        std::string("cannot read the document again: ") + std::strerror(errno);
    return false;
  };

  // The figures, exactly as `stats --format json` makes them.
  std::vector<StatsRow> rows;
  NodeKeys keys;
  if (!collect_stats(source, &rows, &keys, err, options)) return false;
  if (rows.size() > kPageNodeBudget) {
    *err = "the document has " + std::to_string(rows.size()) +
           " nodes, more than a page draws (" +
           std::to_string(kPageNodeBudget) + "); plot draws some of them";
    return false;
  }
  uint64_t wakeups = 0;
  for (const StatsRow& row : rows) wakeups += row.stats.wakeups;
  ReportOptions report;
  report.format = ReportFormat::kJson;
  report.figures = options;
  StatsReport stats(report);
  stats.add_file(name, std::move(rows), std::move(keys));
  const std::string figures = stats.finish();

  // Beyond the budget: the span and the sender first, then each row's
  // occupancy and the wake-ups of a window.
  const bool limited = wakeups > max_wakeups;
  double span_from = 0, span_until = 0, detail_until = 0;
  std::vector<Interval> sender;
  if (limited) {
    if (!read_again()) return false;
    bool any = false;
    if (!read_scenario(
            source,
            [&](NodeWakeups& node) {
              for (size_t k = 0; k < node.starts.size(); ++k) {
                const double end = node.starts[k] + node.lengths[k];
                span_from = any ? std::min(span_from, node.starts[k])
                                : std::min(0.0, node.starts[k]);
                span_until = any ? std::max(span_until, end) : end;
                any = true;
              }
              if (node.is_sender) sender = merge_wakeups(node);
              return true;
            },
            err)) {
      return false;
    }
    if (!(span_until > span_from)) span_until = span_from + 1;
    // A window from the start that holds about max_wakeups wake-ups, if they
    // are spread evenly.
    detail_until = span_from + (span_until - span_from) *
                                   static_cast<double>(max_wakeups) /
                                   static_cast<double>(wakeups);
  }

  if (!read_again()) return false;
  std::string blob;
  std::string meta = "{\"name\": ";
  append_json_string(escape_invalid_utf8(name), &meta);
  meta += ", \"minOverlap\": " + shortest_real(options.min_overlap) +
          ", \"wakeups\": " + std::to_string(wakeups);
  if (limited) {
    meta += ", \"limited\": {\"spanFrom\": " + shortest_real(span_from) +
            ", \"spanUntil\": " + shortest_real(span_until) +
            ", \"detailUntil\": " + shortest_real(detail_until) +
            ", \"bins\": " + std::to_string(kPageBins) +
            ", \"held\": " + std::to_string(max_wakeups) + "}";
  }
  meta += ", \"nodes\": [";
  bool first = true;
  const double width = (span_until - span_from) / kPageBins;
  std::vector<double> awake(kPageBins), shared(kPageBins);
  std::vector<double> starts, lengths;
  if (!read_scenario(
          source,
          [&](NodeWakeups& node) {
            meta += first ? "\n" : ",\n";
            first = false;
            meta += "{\"key\": ";
            append_json_string(node.key, &meta);
            meta += std::string(", \"sender\": ") +
                    (node.is_sender ? "true" : "false") +
                    ", \"offset\": " + std::to_string(blob.size());
            if (!limited) {
              encode_wakeups(node.starts, node.lengths, &blob);
              meta += "}";
              return true;
            }
            starts.clear();
            lengths.clear();
            for (size_t k = 0; k < node.starts.size(); ++k) {
              if (node.starts[k] < detail_until) {
                starts.push_back(node.starts[k]);
                lengths.push_back(node.lengths[k]);
              }
            }
            encode_wakeups(starts, lengths, &blob);
            std::fill(awake.begin(), awake.end(), 0.0);
            std::fill(shared.begin(), shared.end(), 0.0);
            const std::vector<Interval> merged = merge_wakeups(node);
            for (const Interval& i : merged) {
              add_to_bins(i.begin, i.end, span_from, width, &awake);
            }
            if (!node.is_sender) {
              for_each_shared_stretch(merged, sender, [&](double b, double e) {
                if (e - b >= options.min_overlap) {
                  add_to_bins(b, e, span_from, width, &shared);
                }
              });
            }
            meta += ", \"bins\": " + std::to_string(blob.size()) + "}";
            append_bins(awake, width, &blob);
            append_bins(shared, width, &blob);
            return true;
          },
          err)) {
    return false;
  }
  meta += "]}";
  const std::string data = base64(blob);

  // The page: the template with its three places filled.
  const std::string tmpl = kTimelinePageTemplate;
  const struct {
    const char* place;
    const std::string* text;
  } fills[] = {{"/*@META@*/", &meta},
               {"/*@FIGURES@*/", &figures},
               {"/*@DATA@*/", &data}};
  page->clear();
  page->reserve(tmpl.size() + meta.size() + figures.size() + data.size());
  size_t at = 0;
  for (const auto& fill : fills) {
    const size_t place = tmpl.find(fill.place, at);
    page->append(tmpl, at, place - at);
    *page += fill.text == &data ? data : script_safe(*fill.text);
    at = place + std::strlen(fill.place);
  }
  page->append(tmpl, at, std::string::npos);
  return true;
}
