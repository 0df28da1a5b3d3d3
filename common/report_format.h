// The forms a report takes: an aligned table, CSV or JSON.
#ifndef SCENARIOS_COMMON_REPORT_FORMAT_H_
#define SCENARIOS_COMMON_REPORT_FORMAT_H_

enum class ReportFormat { kTable, kCsv, kJson };

#endif  // SCENARIOS_COMMON_REPORT_FORMAT_H_
