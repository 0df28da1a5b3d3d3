// What summary, plot and receivers are asked to make of a study's folders:
// the table's form and columns, the grouping, the figures' meetings, and a
// picture's axes, lines and look.
#ifndef SCENARIOS_STUDY_STUDY_REQUEST_H_
#define SCENARIOS_STUDY_STUDY_REQUEST_H_

#include <cstddef>
#include <string>
#include <vector>

#include "common/report_format.h"

// What plot's picture says and how it is made, beyond what it shows.
struct PlotLook {
  bool title_given = false, x_label_given = false, y_label_given = false;
  std::string title, x_label, y_label;  // --title, --x-label, --y-label
  std::string legend;                   // --legend KEY:NAME,...
  std::string reference;                // --reference FILE.csv
  double width = 504, height = 0;       // --size, pixels of 1/72 inch
  double font_size = 9;                 // --font-size, points
  std::string picture = "svg";          // --picture svg|pdf|png
  unsigned dpi = 300;                   // --dpi, for png
  bool caption = true;                  // false: --no-caption
};

// Which intervals of the censoring-aware figures summary's group table
// has (--intervals): none, Greenwood's (receivers taken for independent),
// or Greenwood's and those by resampling documents.
enum class IntervalKind { kNone, kGreenwood, kBoot };

struct StudyRequest {
  // the folders read, the operands or --out's
  std::vector<std::string> dirs;
  size_t jobs = 0;  // -j; 0: the processors this process may use
  // summary, plot, receivers; status takes the format
  ReportFormat format = ReportFormat::kTable;
  bool grouped = false;  // --group-by
  std::string group_by;  // its parameters; empty: all but the seed
  double min_overlap = 0;
  std::vector<double> by_times;   // --by-time: summary's discovered_by_T
  std::vector<double> quantiles;  // --quantiles: summary's time_to_Ppct
  IntervalKind intervals = IntervalKind::kGreenwood;  // --intervals
  bool intervals_given = false;
  bool model = false;   // --model: summary's discovery model columns
  std::string columns;  // --columns: the table's columns; empty for all
  int digits = 0;       // --digits: significant digits; 0 for the format's
  std::string x, y, by, cdf;  // plot
  bool log_x = false, log_y = false;
  bool weigh_documents = false;  // --weigh documents: --cdf's weights
  bool hazard = false;           // --hazard: the hazard by period
  bool from_documents = false;   // --from-documents: not the figure records
  PlotLook look;                 // plot: what it says and how it is drawn
  std::string command_line;      // as a shell would read it back, for
                                 // a picture's metadata
};

// Returns how many groups' figures are made at a time: -j, else the
// processors this process may use.
size_t study_jobs(const StudyRequest& command);

#endif  // SCENARIOS_STUDY_STUDY_REQUEST_H_
