#include "view/page_window.h"

#include <algorithm>
#include <cmath>

#include "view/scenario_reader.h"

namespace {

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

}  // namespace

// So that the detail holds at most window->held wake-ups however they are
// spread: by counts in bins, narrowed pass by pass to the bin that holds
// that start, until its starts are few enough to pick it among them.

bool cut_detail_by_count(std::FILE* source, const std::function<bool()>& again,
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

bool read_page_window(std::FILE* source, const FigureOptions& options,
                      PageWindow* window, std::string* err) {
  return read_window(source, window, err) && with_span(options, window);
}
