#include "view/timeline_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The page of `document`, made with a budget of `max_wakeups`; fails the
// test when none is made.
std::string page_of(const std::string& document, uint64_t max_wakeups) {
  std::FILE* in = std::tmpfile();
  std::fwrite(document.data(), 1, document.size(), in);
  std::rewind(in);
  std::string page, err;
  EXPECT_TRUE(
      make_timeline_page(in, "doc", FigureOptions(), max_wakeups, &page, &err))
      << err;
  std::fclose(in);
  return page;
}

// The number after `"name": ` in the page's meta.
double meta_number(const std::string& page, const std::string& name) {
  const size_t at = page.find("\"" + name + "\": ");
  if (at == std::string::npos) return -1;
  return std::strtod(page.c_str() + at + name.size() + 4, nullptr);
}

}  // namespace

// The detail of a budgeted page holds at most its budget of wake-ups, and
// nearly that many, however they are spread: cut by count, not by assuming
// an even spread over the span.
TEST(TimelinePage, CutsTheDetailByCount) {
  std::string doc = "{\"nodes\": {";
  for (int node = 0; node < 2; ++node) {
    doc += std::string(node ? ", " : "") + "\"on" + std::to_string(node) +
           "\": {\"is_sender\": " + (node ? "false" : "true") +
           ", \"wake_ts\": [";
    for (int k = 0; k < 200000; ++k) {
      doc += (k ? "," : "") + std::to_string(10 * k + node);
    }
    doc += "], \"wake_duration\": [";
    for (int k = 0; k < 200000; ++k) doc += k ? ",2" : "2";
    doc += "]}";
  }
  doc +=
      ", \"on2\": {\"is_sender\": false, \"wake_ts\": [1e12], "
      "\"wake_duration\": [1]}}}";
  const struct {
    uint64_t budget;
    double least, most;  // the starts before detailUntil
  } kRows[] = {{1000, 990, 1000}, {1, 0, 1}, {399999, 399000, 399999}};
  for (const auto& row : kRows) {
    const std::string page = page_of(doc, row.budget);
    const double until = meta_number(page, "detailUntil");
    // Starts 10k and 10k + 1 for k below 200,000: those before `until`.
    double held = 0;
    for (int node = 0; node < 2; ++node) {
      held += std::max(0.0, std::min(200000.0, std::ceil((until - node) / 10)));
    }
    EXPECT_LE(held, row.most) << row.budget << ": until " << until;
    EXPECT_GE(held, row.least) << row.budget << ": until " << until;
  }
}

TEST(TimelinePage, ADocumentOfNoNodesMakesAPage) {
  const std::string page = page_of("{\"nodes\": {}}", kPageWakeupBudget);
  EXPECT_NE(page.find("\"nodes\": []"), std::string::npos);
}

// Beyond the budget, each row holds the bins row_bins() gives it of half
// the budget, as its
// meta says, and just those: the next row's data follows four bytes a bin
// (awake and shared, 16 bits each) after its bins begin.
TEST(TimelinePage, GivesEachRowItsShareOfTheBins) {
  std::string doc = "{\"nodes\": {";
  const int counts[] = {5000, 10, 0, 3000};
  for (int node = 0; node < 4; ++node) {
    doc += std::string(node ? ", " : "") + "\"on" + std::to_string(node) +
           "\": {\"is_sender\": " + (node ? "false" : "true") +
           ", \"wake_ts\": [";
    for (int k = 0; k < counts[node]; ++k) {
      doc += (k ? "," : "") + std::to_string(10 * k + node);
    }
    doc += "], \"wake_duration\": [";
    for (int k = 0; k < counts[node]; ++k) doc += k ? ",2" : "2";
    doc += "]}";
  }
  doc += "}}";
  const struct {
    uint64_t budget;
    size_t bins[4];
  } kRows[] = {{4000, {500, 10, 0, 500}},
               {8000, {1000, 10, 0, 1000}},
               {9, {1, 1, 0, 1}},
               {7, {0, 0, 0, 0}}};
  for (const auto& row : kRows) {
    const std::string page = page_of(doc, row.budget);
    size_t at = page.find("\"nodes\": [");
    double bins_before = -1, count_before = 0;
    for (int node = 0; node < 4; ++node) {
      at = page.find("{\"key\": \"on" + std::to_string(node) + "\"", at);
      ASSERT_NE(at, std::string::npos) << row.budget << ", node " << node;
      const std::string entry = page.substr(at, page.find('}', at) - at);
      if (bins_before >= 0) {
        EXPECT_EQ(meta_number(entry, "offset"), bins_before + 4 * count_before)
            << row.budget << ", node " << node;
      }
      bins_before = meta_number(entry, "bins");
      count_before = meta_number(entry, "binCount");
      EXPECT_EQ(count_before, row.bins[node])
          << row.budget << ", node " << node;
    }
  }
}
