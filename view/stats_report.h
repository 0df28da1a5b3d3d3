// The stats of scenarios as a table, CSV or JSON: a row per node of each
// file, or with --summary a row per file.
#ifndef SCENARIOS_VIEW_STATS_REPORT_H_
#define SCENARIOS_VIEW_STATS_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "wake_stats.h"

struct StatsRow {
  std::string key;
  bool sender = false;
  NodeStats stats;
};

enum class ReportFormat { kTable, kCsv, kJson };

struct ReportOptions {
  ReportFormat format = ReportFormat::kTable;
  bool with_filename = false;  // a first column "file" (always in a summary)
  bool summary = false;        // a row per file instead of per node
};

// The figures of one file: sums over its nodes, the mean duty cycle, and of
// the nodes not marked as sender, how many meet the sender and the largest
// first_meeting and longest_wait among those that do.
struct FileSummary {
  uint64_t nodes = 0;
  uint64_t wakeups = 0;
  double awake = 0;
  double mean_duty_cycle = 0;
  double shared = 0;
  uint64_t meetings = 0;
  uint64_t nodes_met = 0;
  double worst_first_meeting = 0;  // both 0 when nodes_met is 0
  double worst_longest_wait = 0;
};

// Returns the summary of one file's rows.
FileSummary summarize(const std::vector<StatsRow>& rows);

// Returns the shortest text that reads back as the same double: the fewest
// significant digits, written without an exponent from 1e-5 up to 1e17
// ("0.4", "12", "397630", "1e+21").
std::string shortest_real(double value);

// Builds a report file by file, keeping what a file adds only as long as the
// format needs it: CSV and JSON as text at once, the table's cells until
// finish() knows the widths of its columns.
// The columns are described once, in a table in stats_report.cpp that all
// three formats walk.
class StatsReport {
 public:
  explicit StatsReport(const ReportOptions& options);

  // Adds the rows of one file, in node order.
  void add_file(const std::string& file, const std::vector<StatsRow>& rows);

  // Returns the whole report, ending with a line feed.
  std::string finish();

 private:
  // One line of the table or of CSV: the file's cell, when there is a file
  // column, then each of `cells`.
  void add_line(const std::string& file, const std::vector<std::string>& cells);
  void add_table_cell(const std::string& cell, size_t column);
  void add_json_file(const std::string& file, const std::vector<StatsRow>& rows,
                     const FileSummary& summary);

  ReportOptions options_;
  // Whether each column's text aligns left (text) or right (figures).
  std::vector<bool> left_;
  // The table's lines, each cell ended by a NUL byte (shown as escape_text
  // shows it by then) and each line by a line feed, and the widest cell of
  // each column so far.
  std::string cells_;
  std::vector<size_t> widths_;
  std::string text_;  // CSV and JSON
  bool first_file_ = true;
};

#endif  // SCENARIOS_VIEW_STATS_REPORT_H_
