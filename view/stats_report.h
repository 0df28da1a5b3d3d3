// The stats of a scenario as a table, CSV or JSON: one row per node in node
// order, then a line of totals (and the mean duty cycle).
#ifndef SCENARIOS_VIEW_STATS_REPORT_H_
#define SCENARIOS_VIEW_STATS_REPORT_H_

#include <string>
#include <vector>

#include "wake_stats.h"

struct StatsRow {
  std::string key;
  bool sender = false;
  NodeStats stats;
};

enum class ReportFormat { kTable, kCsv, kJson };

// Returns the report, ending with a line feed.
std::string format_report(const std::vector<StatsRow>& rows,
                          ReportFormat format);

#endif  // SCENARIOS_VIEW_STATS_REPORT_H_
