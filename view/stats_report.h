// The stats of scenarios as a table, CSV or JSON: a row per node of each
// file, or with --summary a row per file, rendered from the figures of
// view/file_summary.h.
#ifndef SCENARIOS_VIEW_STATS_REPORT_H_
#define SCENARIOS_VIEW_STATS_REPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/report_format.h"
#include "view/file_summary.h"
#include "view/wake_stats.h"

// What a report shows: its format, its columns and its rows.
struct ReportOptions {
  ReportFormat format = ReportFormat::kTable;
  bool with_filename = false;  // a first column "file" (always in a summary)
  bool summary = false;        // a row per file instead of per node
  bool header = true;          // CSV's header line
  FigureOptions figures;       // the span, for the energy
};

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

  // The report's text in pieces, and the writers of each format into it.
  // Each returns false as soon as the sink refuses a piece.
  class PieceWriter;
  bool write_json(PieceWriter* out) const;
  bool write_json_file(const File& file, PieceWriter* out) const;
  bool write_lines(PieceWriter* out) const;  // the table or CSV

  ReportOptions options_;
  std::vector<const char*> names_;  // the columns' names, the file's first
  std::vector<bool> left_;      // whether a column's text aligns left (text)
  std::vector<size_t> widths_;  // the table's widest cell of each column
  std::vector<File> files_;
};

#endif  // SCENARIOS_VIEW_STATS_REPORT_H_
