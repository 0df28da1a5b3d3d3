// The interactive timeline page of one document: a self-contained HTML file
// holding every wake-up, compactly encoded, the node figures of `stats` and
// the script that draws, zooms and pans them in a browser.
#ifndef SCENARIOS_VIEW_TIMELINE_PAGE_H_
#define SCENARIOS_VIEW_TIMELINE_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "view/wake_stats.h"

// The most wake-ups a page holds in full by default.
constexpr uint64_t kPageWakeupBudget = 25000000;

// The most bins of a row's occupancy over the whole span, when a document
// holds more wake-ups than the page does.
constexpr size_t kPageBins = 4096;

// Reads the document from `in` (named `name` in the figures) and fills *page
// with its page, the figures made as `options` say. A document of more than
// `max_wakeups` wake-ups is held as each row's occupancy (the share of each
// of its bins of the span that the node is awake, and that it shares with
// the sender, as 16-bit fractions; as many bins as row_bins() gives it of
// max_wakeups / 2, at most kPageBins) and the wake-ups that start before
// the least start with max_wakeups starts before it, however they are
// spread; the page says so. A document of no nodes makes a page that says
// so. Returns false and fills *err as collect_stats does.
bool make_timeline_page(std::FILE* in, const std::string& name,
                        const FigureOptions& options, uint64_t max_wakeups,
                        std::string* page, std::string* err);

#endif  // SCENARIOS_VIEW_TIMELINE_PAGE_H_
