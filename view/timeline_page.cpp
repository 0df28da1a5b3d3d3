#include "view/timeline_page.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "view/node_collection.h"
#include "view/occupancy_bins.h"
#include "view/scenario_reader.h"
#include "view/stats_report.h"
#include "view/timeline_page_template.h"

namespace {

// The places of the page's template that make_timeline_page fills, in
// order: meta, the figures and the wake-ups' data. CMakeLists.txt names the
// same to the rule that cuts the template into pieces.
constexpr std::string_view kFilledPlaces[] = {"META", "FIGURES", "DATA"};

constexpr bool fills_the_template_places() {
  if (std::size(kFilledPlaces) != std::size(kTimelinePagePlaces)) return false;
  for (size_t i = 0; i < std::size(kFilledPlaces); ++i) {
    if (kFilledPlaces[i] != kTimelinePagePlaces[i]) return false;
  }
  return std::size(kTimelinePagePieces) == std::size(kTimelinePagePlaces) + 1;
}
static_assert(fills_the_template_places(),
              "the places of view/timeline_page.html that CMakeLists.txt "
              "names differ from those make_timeline_page fills");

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

// The figures of the page's table, exactly as `stats --format json` makes
// them, and the document's number of wake-ups. Fails as collect_stats
// does.
bool page_figures(std::FILE* source, const std::string& name,
                  const FigureOptions& options, std::string* figures,
                  uint64_t* wakeups, std::string* err) {
  std::vector<StatsRow> rows;
  NodeKeys keys;
  if (!collect_stats(source, &rows, &keys, err, options)) return false;
  *wakeups = 0;
  for (const StatsRow& row : rows) *wakeups += row.stats.wakeups;
  ReportOptions report;
  report.format = ReportFormat::kJson;
  report.figures = options;
  StatsReport stats(report);
  stats.add_file(name, std::move(rows), std::move(keys));
  *figures = stats.finish();
  return true;
}

// What a page holds of a document beyond its budget: every row's occupancy
// over the span, and the wake-ups that start before detail_until.
struct PageWindow {
  uint64_t held = 0;  // the budget
  double span_from = 0;
  double span_until = 0;
  double detail_until = 0;
  std::vector<Interval> sender;  // the sender's merged wake-ups
};

// Reads the document's span and its sender. Fails as read_scenario does.
bool read_window(std::FILE* source, PageWindow* window, std::string* err) {
  bool any = false;
  double from = 0, until = 0;
  if (!read_scenario(
          source,
          [&](NodeWakeups& node) {
            for (size_t k = 0; k < node.starts.size(); ++k) {
              const double end = node.starts[k] + node.lengths[k];
              from = any ? std::min(from, node.starts[k])
                         : std::min(0.0, node.starts[k]);
              until = any ? std::max(until, end) : end;
              any = true;
            }
            if (node.is_sender) window->sender = merge_wakeups(node);
            return true;
          },
          err)) {
    return false;
  }
  if (!(until > from)) until = from + 1;
  window->span_from = from;
  window->span_until = until;
  return true;
}

// Ends the window's span at options.span when there is one (and it ends
// after the span's start), as the figures do. Returns true.
bool with_span(const FigureOptions& options, PageWindow* window) {
  if (options.has_span && options.span > window->span_from) {
    window->span_until = options.span;
  }
  return true;
}

// Calls visit(start) for each wake-up's start, reading the document from
// where `again` rewinds it. Fails as `again` or read_scenario does.
bool for_each_start(std::FILE* source, const std::function<bool()>& again,
                    const std::function<void(double)>& visit,
                    std::string* err) {
  if (!again()) return false;
  return read_scenario(
      source,
      [&](NodeWakeups& node) {
        for (double start : node.starts) visit(start);
        return true;
      },
      err);
}

// Sets window->detail_until to the least start with window->held of the
// starts before it (the span's end when there are no more), so that the
// detail holds at most that many wake-ups however they are spread: by
// counts in bins, narrowed pass by pass to the bin that holds that start,
// until its starts are few enough to pick it among them. Fails as
// for_each_start does.
bool cut_by_count(std::FILE* source, const std::function<bool()>& again,
                  PageWindow* window, std::string* err) {
  constexpr size_t kBins = 1 << 16, kFew = 1 << 20;
  double lo = window->span_from, hi = window->span_until;
  uint64_t below = 0;  // the starts before lo
  std::vector<uint64_t> counts(kBins);
  for (int pass = 0; pass < 64; ++pass) {
    std::fill(counts.begin(), counts.end(), 0);
    const double width = (hi - lo) / kBins;
    auto bin_of = [&](double s) {
      const double b = width > 0 ? std::floor((s - lo) / width) : 0;
      return static_cast<size_t>(std::max(0.0, std::min(b, kBins - 1.0)));
    };
    if (!for_each_start(
            source, again,
            [&](double s) {
              if (s >= lo && s <= hi) ++counts[bin_of(s)];
            },
            err)) {
      return false;
    }
    size_t bin = 0;
    while (bin < kBins && below + counts[bin] <= window->held) {
      below += counts[bin++];
    }
    if (bin == kBins) {  // fewer starts than held from lo on
      window->detail_until = hi;
      return true;
    }
    const double next_lo = lo + width * static_cast<double>(bin);
    const double next_hi = bin + 1 == kBins ? hi : next_lo + width;
    if (counts[bin] <= kFew || !(next_hi - next_lo < hi - lo)) {
      std::vector<double> few;
      if (!for_each_start(
              source, again,
              [&](double s) {
                if (s >= lo && s <= hi && bin_of(s) == bin) few.push_back(s);
              },
              err)) {
        return false;
      }
      const size_t k = window->held - below;
      std::nth_element(few.begin(), few.begin() + k, few.end());
      window->detail_until = few[k];
      return true;
    }
    lo = next_lo;
    hi = next_hi;
  }
  window->detail_until = lo;
  return true;
}

// The page's meta up to its nodes: the name, the figures' minimum overlap,
// the wake-ups, the span's end when given and, when `window`, what the page
// holds of them.
std::string meta_head(const std::string& name, const FigureOptions& options,
                      uint64_t wakeups, const PageWindow* window) {
  std::string meta = "{\"name\": ";
  append_json_string(escape_invalid_utf8(name), &meta);
  meta += ", \"minOverlap\": " + shortest_real(options.min_overlap) +
          ", \"wakeups\": " + std::to_string(wakeups);
  if (options.has_span) meta += ", \"span\": " + shortest_real(options.span);
  if (window != nullptr) {
    meta +=
        ", \"limited\": {\"spanFrom\": " + shortest_real(window->span_from) +
        ", \"spanUntil\": " + shortest_real(window->span_until) +
        ", \"detailUntil\": " + shortest_real(window->detail_until) +
        ", \"bins\": " + std::to_string(kPageBins) +
        ", \"held\": " + std::to_string(window->held) + "}";
  }
  return meta;
}

// Encodes the nodes of a document beyond the page's budget, reusing its
// memory from node to node.
class WindowEncoder {
 public:
  WindowEncoder(const PageWindow& window, double min_overlap)
      : window_(window),
        min_overlap_(min_overlap),
        width_((window.span_until - window.span_from) / kPageBins),
        awake_(kPageBins),
        shared_(kPageBins) {}

  // Appends the node's wake-ups that start in the window, then its awake
  // and shared bins, to *blob. Returns the offset of its bins.
  size_t append(const NodeWakeups& node, std::string* blob) {
    starts_.clear();
    lengths_.clear();
    for (size_t k = 0; k < node.starts.size(); ++k) {
      if (node.starts[k] < window_.detail_until) {
        starts_.push_back(node.starts[k]);
        lengths_.push_back(node.lengths[k]);
      }
    }
    encode_wakeups(starts_, lengths_, blob);
    std::fill(awake_.begin(), awake_.end(), 0.0);
    std::fill(shared_.begin(), shared_.end(), 0.0);
    const double from = window_.span_from;
    const std::vector<Interval> merged = merge_wakeups(node);
    for (const Interval& i : merged) {
      add_to_bins(i.begin, i.end, from, width_, &awake_);
    }
    if (!node.is_sender) {
      for_each_shared_stretch(merged, window_.sender, [&](double b, double e) {
        if (e - b >= min_overlap_) add_to_bins(b, e, from, width_, &shared_);
      });
    }
    const size_t bins = blob->size();
    append_bins(awake_, width_, blob);
    append_bins(shared_, width_, blob);
    return bins;
  }

 private:
  const PageWindow& window_;
  const double min_overlap_;
  const double width_;
  std::vector<double> awake_, shared_;
  std::vector<double> starts_, lengths_;
};

// Reads every node, appending its entry of the meta's "nodes" to *meta and
// its wake-ups to *blob: all of them, or, with a `window`, as WindowEncoder
// does. Fails as read_scenario does.
bool read_nodes(std::FILE* source, const FigureOptions& options,
                const PageWindow* window, std::string* meta, std::string* blob,
                std::string* err) {
  std::unique_ptr<WindowEncoder> encoder;
  if (window != nullptr) {
    encoder = std::make_unique<WindowEncoder>(*window, options.min_overlap);
  }
  bool first = true;
  return read_scenario(
      source,
      [&](NodeWakeups& node) {
        *meta += first ? "\n" : ",\n";
        first = false;
        *meta += "{\"key\": ";
        append_json_string(node.key, meta);
        *meta += std::string(", \"sender\": ") +
                 (node.is_sender ? "true" : "false") +
                 ", \"offset\": " + std::to_string(blob->size());
        if (encoder == nullptr) {
          encode_wakeups(node.starts, node.lengths, blob);
          *meta += "}";
        } else {
          const size_t bins = encoder->append(node, blob);
          *meta += ", \"bins\": " + std::to_string(bins) + "}";
        }
        return true;
      },
      err);
}

// Fills *page with the template's pieces around its places, filled in
// order.
void fill_template(const std::string& meta, const std::string& figures,
                   const std::string& data, std::string* page) {
  const std::string safe_meta = script_safe(meta);
  const std::string safe_figures = script_safe(figures);
  const std::string* fills[] = {&safe_meta, &safe_figures, &data};
  static_assert(std::size(fills) == std::size(kFilledPlaces));
  page->clear();
  size_t size = kTimelinePagePieces[0].size();
  for (size_t i = 0; i < std::size(fills); ++i) {
    size += fills[i]->size() + kTimelinePagePieces[i + 1].size();
  }
  page->reserve(size);
  page->append(kTimelinePagePieces[0]);
  for (size_t i = 0; i < std::size(fills); ++i) {
    *page += *fills[i];
    page->append(kTimelinePagePieces[i + 1]);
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

  std::string figures;
  uint64_t wakeups = 0;
  if (!page_figures(source, name, options, &figures, &wakeups, err)) {
    return false;
  }
  // Beyond the budget: the span and the sender first, then each row's
  // occupancy and the wake-ups of a window.
  PageWindow window;
  window.held = max_wakeups;
  const bool limited = wakeups > max_wakeups;
  if (limited && !(read_again() && read_window(source, &window, err) &&
                   with_span(options, &window) &&
                   cut_by_count(source, read_again, &window, err))) {
    return false;
  }
  if (!read_again()) return false;
  std::string meta =
      meta_head(name, options, wakeups, limited ? &window : nullptr);
  meta += ", \"nodes\": [";
  std::string blob;
  if (!read_nodes(source, options, limited ? &window : nullptr, &meta, &blob,
                  err)) {
    return false;
  }
  meta += "]}";
  fill_template(meta, figures, base64(blob), page);
  return true;
}
