// What a page holds of a document beyond its budget: the span, the sender,
// and where the detail of whole wake-ups ends, cut by their count.
#ifndef SCENARIOS_VIEW_PAGE_WINDOW_H_
#define SCENARIOS_VIEW_PAGE_WINDOW_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "view/node_collection.h"
#include "view/wake_stats.h"

// A window of a document: every row's occupancy over the span, and the
// wake-ups that start before detail_until.
struct PageWindow {
  uint64_t held = 0;  // the budget
  double span_from = 0;
  double span_until = 0;
  double detail_until = 0;
  std::vector<Interval> sender;  // the sender's merged wake-ups
};

// Reads the document's span and its sender into *window, the span ending at
// options.span when there is one that ends after the span's start, as the
// figures do. Fails as read_scenario does.
bool read_page_window(std::FILE* source, const FigureOptions& options,
                      PageWindow* window, std::string* err);

// Sets window->detail_until to the least start with window->held of the
// starts before it (the span's end when there are no more), reading the
// document again from where `again` rewinds it, pass by pass. Fails as
// `again` or read_scenario does. REQUIRES: read_page_window() filled it.
bool cut_detail_by_count(std::FILE* source, const std::function<bool()>& again,
                         PageWindow* window, std::string* err);

#endif  // SCENARIOS_VIEW_PAGE_WINDOW_H_
