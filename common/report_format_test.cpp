#include "common/report_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReportFormat, NamesReadInTheirOrder) {
  const struct {
    const char* name;
    bool ok;
    ReportFormat format;
  } rows[] = {
      {"table", true, ReportFormat::kTable},
      {"csv", true, ReportFormat::kCsv},
      {"json", true, ReportFormat::kJson},
      {"", false, ReportFormat::kTable},
      {"CSV", false, ReportFormat::kTable},
      {"table|csv", false, ReportFormat::kTable},
      {"jso", false, ReportFormat::kTable},
      {"jsonl", false, ReportFormat::kTable},
  };
  for (const auto& row : rows) {
    ReportFormat format = ReportFormat::kTable;
    EXPECT_EQ(read_report_format(row.name, &format), row.ok) << row.name;
    EXPECT_EQ(format, row.format) << row.name;
  }
  EXPECT_EQ(std::string(kReportFormatNames), "table|csv|json");
}

}  // namespace
