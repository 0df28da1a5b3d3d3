#include "stats_report.h"

#include <gtest/gtest.h>

namespace {

std::vector<StatsRow> rows() {
  return {{"on0", true, {3, 12, 0.5, 12, 3}},
          {"on1", false, {3, 11, 0.34375, 3, 2}},
          {"a,\"b\"", false, {2, 8, 0.25, 0, 0}}};
}

TEST(FormatReport, Table) {
  EXPECT_EQ(format_report(rows(), ReportFormat::kTable),
            "node   sender  wakeups  awake  duty_cycle  shared_with_sender  "
            "meetings\n"
            "on0    *             3     12      0.5000                  12  "
            "       3\n"
            "on1                  3     11      0.3438                   3  "
            "       2\n"
            "a,\"b\"                2      8      0.2500                   0  "
            "       0\n"
            "total                8     31      0.3646                  15  "
            "       5\n");
}

TEST(FormatReport, Csv) {
  EXPECT_EQ(format_report(rows(), ReportFormat::kCsv),
            "node,sender,wakeups,awake,duty_cycle,shared_with_sender,meetings\n"
            "on0,true,3,12,0.5000,12,3\n"
            "on1,false,3,11,0.3438,3,2\n"
            "\"a,\"\"b\"\"\",false,2,8,0.2500,0,0\n"
            "total,,8,31,0.3646,15,5\n");
}

TEST(FormatReport, Json) {
  const std::vector<StatsRow> one = {{"on0", true, {3, 12, 0.5, 12, 3}}};
  EXPECT_EQ(format_report(one, ReportFormat::kJson), R"({
    "nodes": [
        {
            "node": "on0",
            "sender": true,
            "wakeups": 3,
            "awake": 12.0,
            "duty_cycle": 0.5,
            "shared_with_sender": 12.0,
            "meetings": 3
        }
    ],
    "total": {
        "nodes": 1,
        "wakeups": 3,
        "awake": 12.0,
        "mean_duty_cycle": 0.5,
        "shared_with_sender": 12.0,
        "meetings": 3
    }
}
)");
}

}  // namespace
