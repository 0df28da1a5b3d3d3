// The forms a report takes: an aligned table, CSV or JSON, and their names.
#ifndef SCENARIOS_COMMON_REPORT_FORMAT_H_
#define SCENARIOS_COMMON_REPORT_FORMAT_H_

#include <string_view>

enum class ReportFormat { kTable, kCsv, kJson };

// The formats' names in the order of ReportFormat, joined by '|', as an
// option's usage shows them.
extern const char kReportFormatNames[];

// Reads a format's name into *format. Returns false when it names none.
bool read_report_format(std::string_view name, ReportFormat* format);

#endif  // SCENARIOS_COMMON_REPORT_FORMAT_H_
