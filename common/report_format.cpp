#include "common/report_format.h"

const char kReportFormatNames[] = "table|csv|json";

bool read_report_format(std::string_view name, ReportFormat* format) {
  const std::string_view names = kReportFormatNames;
  size_t at = 0;
  for (int index = 0;; ++index) {
    const size_t bar = names.find('|', at);
    if (names.substr(at, bar == std::string_view::npos ? bar : bar - at) ==
        name) {
      *format = static_cast<ReportFormat>(index);
      return true;
    }
    if (bar == std::string_view::npos) return false;
    at = bar + 1;
  }
}
