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
#include "view/page_encoding.h"
#include "view/page_window.h"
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

// The most characters of base64 in one script element of the page.
constexpr size_t kDataPart = size_t{1} << 26;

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

// The figures of the page's table, exactly as `stats --format json` makes
// them, and the document's numbers of wake-ups and nodes. Fails as
// collect_stats does.
bool page_figures(std::FILE* source, const std::string& name,
                  const FigureOptions& options, std::string* figures,
                  uint64_t* wakeups, uint64_t* nodes, std::string* err) {
  std::vector<StatsRow> rows;
  NodeKeys keys;
  if (!collect_stats(source, &rows, &keys, err, options)) return false;
  *wakeups = 0;
  *nodes = rows.size();
  for (const StatsRow& row : rows) *wakeups += row.stats.wakeups;
  ReportOptions report;
  report.format = ReportFormat::kJson;
  report.figures = options;
  StatsReport stats(report);
  stats.add_file(name, std::move(rows), std::move(keys));
  *figures = stats.finish();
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
  WindowEncoder(const PageWindow& window, double min_overlap, uint64_t nodes)
      : window_(window), min_overlap_(min_overlap), nodes_(nodes) {}

  // Appends the node's wake-ups that start in the window, then its awake
  // and shared bins, to *blob: as many as row_bins() gives it of half the
  // budget, each of the span's width over their number. Returns the offset
  // of its bins and sets *count to their number.
  size_t append(const NodeWakeups& node, std::string* blob, size_t* count) {
    starts_.clear();
    lengths_.clear();
    for (size_t k = 0; k < node.starts.size(); ++k) {
      if (node.starts[k] < window_.detail_until) {
        starts_.push_back(node.starts[k]);
        lengths_.push_back(node.lengths[k]);
      }
    }
    encode_wakeups(starts_, lengths_, blob);
    // A bin holds two shares, awake and shared, each about a wake-up's
    // bytes: the rows share half the budget.
    *count = row_bins(node.starts.size(), nodes_, window_.held / 2, kPageBins);
    awake_.assign(*count, 0.0);
    shared_.assign(*count, 0.0);
    const double from = window_.span_from;
    const double width = *count == 0 ? 0 : (window_.span_until - from) / *count;
    const std::vector<Interval> merged = merge_wakeups(node);
    for (const Interval& i : merged) {
      add_to_bins(i.begin, i.end, from, width, &awake_);
    }
    if (!node.is_sender) {
      for_each_shared_stretch(merged, window_.sender, [&](double b, double e) {
        if (e - b >= min_overlap_) add_to_bins(b, e, from, width, &shared_);
      });
    }
    const size_t bins = blob->size();
    append_bins(awake_, width, blob);
    append_bins(shared_, width, blob);
    return bins;
  }

 private:
  const PageWindow& window_;
  const double min_overlap_;
  const uint64_t nodes_;
  std::vector<double> awake_, shared_;
  std::vector<double> starts_, lengths_;
};

// Reads every node, appending its entry of the meta's "nodes" to *meta and
// its wake-ups to *blob: all of them, or, with a `window`, as WindowEncoder
// does. Fails as read_scenario does.
bool read_nodes(std::FILE* source, const FigureOptions& options,
                const PageWindow* window, uint64_t nodes, std::string* meta,
                std::string* blob, std::string* err) {
  std::unique_ptr<WindowEncoder> encoder;
  if (window != nullptr) {
    encoder =
        std::make_unique<WindowEncoder>(*window, options.min_overlap, nodes);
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
          size_t count = 0;
          const size_t bins = encoder->append(node, blob, &count);
          *meta += ", \"bins\": " + std::to_string(bins) +
                   ", \"binCount\": " + std::to_string(count) + "}";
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
  uint64_t wakeups = 0, nodes = 0;
  if (!page_figures(source, name, options, &figures, &wakeups, &nodes, err)) {
    return false;
  }
  // Beyond the budget: the span and the sender first, then each row's
  // occupancy and the wake-ups of a window.
  PageWindow window;
  window.held = max_wakeups;
  const bool limited = wakeups > max_wakeups;
  if (limited &&
      !(read_again() && read_page_window(source, options, &window, err) &&
        cut_detail_by_count(source, read_again, &window, err))) {
    return false;
  }
  if (!read_again()) return false;
  std::string meta =
      meta_head(name, options, wakeups, limited ? &window : nullptr);
  meta += ", \"nodes\": [";
  std::string blob;
  if (!read_nodes(source, options, limited ? &window : nullptr, nodes, &meta,
                  &blob, err)) {
    return false;
  }
  meta += "]}";
  // In parts, for a string in the browser holds at most 2^29 characters;
  // each copy freed once the next is made, to bound the memory.
  std::string data = base64(blob);
  std::string().swap(blob);
  data = in_parts(data, kDataPart,
                  "</script>\n<script class=\"data\" "
                  "type=\"application/octet-stream\">");
  fill_template(meta, figures, data, page);
  return true;
}
