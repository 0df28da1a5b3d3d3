// The stats of scenarios as a table, CSV or JSON: a row per node of each
// file, or with --summary a row per file, rendered from the figures of
// view/file_summary.h.
#ifndef SCENARIOS_VIEW_STATS_REPORT_H_
#define SCENARIOS_VIEW_STATS_REPORT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/report_format.h"
#include "view/file_summary.h"
#include "view/scenario_reader.h"
#include "view/wake_stats.h"

// What a report shows: its format, its columns and its rows.
struct ReportOptions {
  ReportFormat format = ReportFormat::kTable;
  bool with_filename = false;  // a first column "file" (always in a summary)
  bool summary = false;        // a row per file instead of per node
  bool header = true;          // CSV's header line
  FigureOptions figures;       // the span, for the energy
  // Files of at most this many rows are rendered to text as they are
  // prepared; larger ones keep their rows, smaller than their text, and are
  // rendered by write().
  size_t rendered_rows = 4096;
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

// Builds a report file by file, keeping each file's text, or for a file of
// more than options.rendered_rows rows its rows (a key and its figures,
// about 110 bytes a node and the key's bytes), and writes it at the end in
// pieces of about 1 MiB. The columns are described once, in a table in
// stats_report.cpp that all three formats walk. A file is prepared (its
// summary, text and widths made) apart from being added, so that threads
// can prepare files at once and add them in order.
class StatsReport {
  struct File;

 public:
  explicit StatsReport(const ReportOptions& options);

  // One file prepared for the report.
  class Part {
   public:
    Part();
    Part(Part&&) noexcept;
    Part& operator=(Part&&) noexcept;
    ~Part();

   private:
    friend class StatsReport;
    std::unique_ptr<File> file_;
    std::vector<size_t> widths_;  // the table's widest cell of each column
  };

  // Returns the file's part: its summary, and its text or its rows and the
  // keys they view. Only reads the report: threads may call it at once.
  Part prepare(std::string file, std::vector<StatsRow> rows,
               NodeKeys keys = {}) const;
  // Returns the part of a file known by its summary alone. REQUIRES:
  // options.summary, and `summary` is summarize() of the file's rows with
  // options.figures.
  Part prepare_summary(std::string file, const FileSummary& summary) const;
  // Adds a prepared file after those added before.
  void add(Part part);

  // Adds the rows of one file, in node order, and the keys they view,
  // which it keeps with them.
  void add_file(std::string file, std::vector<StatsRow> rows,
                NodeKeys keys = {});
  ~StatsReport();

  // Adds one file by its summary alone. REQUIRES: options.summary, and
  // `summary` is summarize() of the file's rows with options.figures.
  void add_summary(std::string file, const FileSummary& summary);

  // Writes the whole report, ending with a line feed, through `sink`.
  // Returns false, with *err filled, as soon as the sink does.
  bool write(const TextSink& sink, std::string* err) const;

  // Returns the whole report as one text.
  std::string finish() const;

 private:
  // The cells of each line of one file: the rows, then the table's total
  // line; or the summary's one line. Each line's cells go to `line`.
  template <typename Line>
  void for_each_line(const File& file, bool table, Line line) const;
  // Fills part's widths with the widest of the file's table cells, and
  // renders it when it is small.
  Part finish_part(std::unique_ptr<File> file) const;

  // The report's text in pieces, and the writers of each format into it.
  // Each returns false as soon as the sink refuses a piece.
  class PieceWriter;
  bool write_json(PieceWriter* out) const;
  bool write_json_file(const File& file, PieceWriter* out) const;
  bool write_lines(PieceWriter* out) const;  // the table or CSV
  // Appends one line of the table or CSV, of cells already escaped for the
  // table when `escaped`.
  template <typename Cells>
  void append_line(const Cells& cells, bool escaped, std::string* out) const;

  ReportOptions options_;
  std::vector<const char*> names_;  // the columns' names, the file's first
  std::vector<bool> left_;      // whether a column's text aligns left (text)
  std::vector<size_t> widths_;  // the table's widest cell of each column
  std::vector<std::unique_ptr<File>> files_;
};

#endif  // SCENARIOS_VIEW_STATS_REPORT_H_
