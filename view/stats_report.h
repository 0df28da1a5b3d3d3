// The stats of scenarios as a table, CSV or JSON: a row per node of each
// file, or with --summary a row per file.
#ifndef SCENARIOS_VIEW_STATS_REPORT_H_
#define SCENARIOS_VIEW_STATS_REPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wake_stats.h"

// One node's row. Its key is a view of the text that the reader kept.
struct StatsRow {
  std::string_view key;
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

// Where a report's text goes, piece by piece. Returns false, with *err
// filled, when it cannot take a piece.
using TextSink = std::function<bool(std::string_view piece, std::string* err)>;

// Builds a report file by file, keeping each file's rows (a key and its
// figures, about 110 bytes a node and the key's bytes; with --summary only a
// file's summary), and writes it at the end in pieces of about 1 MiB. The
// columns are described once, in a table in stats_report.cpp that all three
// formats walk.
class StatsReport {
 public:
  explicit StatsReport(const ReportOptions& options);

  // Adds the rows of one file, in node order, and the keys they view,
  // which it keeps with them.
  void add_file(std::string file, std::vector<StatsRow> rows,
                NodeKeys keys = {});

  // Writes the whole report, ending with a line feed, through `sink`.
  // Returns false, with *err filled, as soon as the sink does.
  bool write(const TextSink& sink, std::string* err) const;

  // Returns the whole report as one text.
  std::string finish() const;

 private:
  struct File {
    std::string name;
    NodeKeys keys;
    std::vector<StatsRow> rows;  // none with --summary
    FileSummary summary;
  };

  // The cells of each line of one file: the rows, then the table's total
  // line; or the summary's one line. Each line's cells go to `line`.
  template <typename Line>
  void for_each_line(const File& file, bool table, Line line) const;

  ReportOptions options_;
  std::vector<const char*> names_;  // the columns' names, the file's first
  std::vector<bool> left_;      // whether a column's text aligns left (text)
  std::vector<size_t> widths_;  // the table's widest cell of each column
  std::vector<File> files_;
};

#endif  // SCENARIOS_VIEW_STATS_REPORT_H_
