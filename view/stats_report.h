// The stats of scenarios as a table, CSV or JSON: a row per node of each
// file, or with --summary a row per file.
#ifndef SCENARIOS_VIEW_STATS_REPORT_H_
#define SCENARIOS_VIEW_STATS_REPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/report_format.h"
#include "view/wake_stats.h"

// One node's row. Its key is a view of the text that the reader kept.
struct StatsRow {
  std::string_view key;
  bool sender = false;
  NodeStats stats;
  bool has_power = false;  // the node's power_on and power_off, when given
  double power_on = 0;
  double power_off = 0;
};

struct ReportOptions {
  ReportFormat format = ReportFormat::kTable;
  bool with_filename = false;  // a first column "file" (always in a summary)
  bool summary = false;        // a row per file instead of per node
  bool header = true;          // CSV's header line
  FigureOptions figures;       // the span, for the energy
};

// A figure's distribution over the receivers that met the sender: its mean,
// and its median, 95th percentile and maximum by nearest rank (the value at
// rank ceil(p * n) of the n values in order). All 0 when n is 0.
struct Distribution {
  double mean = 0;
  double median = 0;
  double p95 = 0;
  double max = 0;
};

// Returns the distribution of `values`, which it reorders.
Distribution distribution_of(std::vector<double>* values);

// A node's energy over the span [0, span]: awake at power_on, asleep at
// power_off, in the document's power unit times its time unit.
double node_energy(const StatsRow& row, double span);

// The energy a receiver spends until its first meeting, over
// [0, max(0, first_meeting)]. REQUIRES: row.stats.met.
double energy_to_first_meeting(const StatsRow& row);

// The figures of one file. Sums over all nodes: wakeups, awake, the mean
// duty cycle; over the receivers (the nodes not marked as sender): shared,
// meetings, and the distributions of first_meeting and longest_wait over
// those that met the sender; the span; means of the energy and the mean
// power over the receivers with power figures, and of the energy until the
// first meeting over those that met the sender.
struct FileSummary {
  uint64_t nodes = 0;
  uint64_t receivers = 0;
  uint64_t wakeups = 0;
  double awake = 0;
  double mean_duty_cycle = 0;
  double shared = 0;
  uint64_t meetings = 0;
  uint64_t receivers_met = 0;
  Distribution first_meeting;
  Distribution longest_wait;
  double span = 0;
  uint64_t powered = 0;  // receivers with power figures
  double mean_energy = 0;
  double mean_power = 0;     // none when the span is 0
  uint64_t powered_met = 0;  // of them, those that met the sender
  double mean_energy_to_first_meeting = 0;
};

// Returns the end of a file's span: options.span, or by default the latest
// end of any of its wake-ups (0 when none ends after 0).
double span_of(const std::vector<StatsRow>& rows, const FigureOptions& options);

// Returns the summary of one file's rows, over the span of span_of().
FileSummary summarize(const std::vector<StatsRow>& rows,
                      const FigureOptions& options = FigureOptions());

// One figure of a file's summary, under its summary column's name; absent
// where the report leaves it empty (no receiver met the sender, say).
struct SummaryFigure {
  const char* name;
  bool present;
  bool whole;  // a count
  double value;
};

// Returns the summary's figures in the order of the summary's columns.
std::vector<SummaryFigure> summary_figures(const FileSummary& summary);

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

  // Adds one file by its summary alone. REQUIRES: options.summary, and
  // `summary` is summarize() of the file's rows with options.figures.
  void add_summary(std::string file, const FileSummary& summary);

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
  // Widens the table's columns to the file's cells.
  void widen_columns(const File& file);

  ReportOptions options_;
  std::vector<const char*> names_;  // the columns' names, the file's first
  std::vector<bool> left_;      // whether a column's text aligns left (text)
  std::vector<size_t> widths_;  // the table's widest cell of each column
  std::vector<File> files_;
};

#endif  // SCENARIOS_VIEW_STATS_REPORT_H_
