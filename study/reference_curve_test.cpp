/*
 * Hands CSV text straight to read_reference_curves() and checks the curves or the error that come
 * back. No file is opened: "m.csv" only heads the error messages, and "m" names the curves whose
 * rows give no name. Accepted input is checked point by point, refused input by its whole message,
 * so a change of wording there shows up here.
 */
#include "study/reference_curve.h"

#include <gtest/gtest.h>

TEST(ReferenceCurve, ReadsCurvesByName) {
  std::vector<PlotSeries> curves;
  std::string err;
  // One text holds several cases: a byte-order mark before the header, CRLF and LF line ends, a
  // blank row, blanks around -4, and an empty third column, which falls back to "m" as a missing
  // one would.
  ASSERT_TRUE(read_reference_curves(
      "m.csv",
      "\xEF\xBB\xBFx,y,name\r\n0,1,model\r\n\r\n1,2.5e-3,model\n2, -4 ,\n"
      "3,5,model\n",
      "m", &curves, &err))
      << err;
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].label, "model");
  EXPECT_TRUE(curves[0].reference);
  ASSERT_EQ(curves[0].points.size(), 3u);
  EXPECT_EQ(curves[0].points[1].x, 1);
  EXPECT_EQ(curves[0].points[1].y, 2.5e-3);
  EXPECT_EQ(curves[1].label, "m");  // without a name
  EXPECT_EQ(curves[1].points[0].y, -4);
}

TEST(ReferenceCurve, JoinsACurvesRowsInIncreasingX) {
  // Two curves' rows interleaved and out of order, as a model's script may
  // write them: each is drawn left to right, never back to its first x.
  std::vector<PlotSeries> curves;
  std::string err;
  // Curve a has x 2 twice, with y 5 before 6: a sort that is not stable could swap them, and the
  // table below expects the file's order.
  ASSERT_TRUE(read_reference_curves("m.csv",
                                    "10,1,a\n1,9,b\n0.5,20,a\n5,3,b\n"
                                    "2,5,a\n2,6,a\n0.1,50,b\n",
                                    "m", &curves, &err))
      << err;
  ASSERT_EQ(curves.size(), 2u);
  const struct {
    size_t curve;
    std::vector<double> x, y;
  } kRows[] = {
      {0, {0.5, 2, 2, 10}, {20, 5, 6, 1}},  // 0: a; x 2 twice, as written
      {1, {0.1, 1, 5}, {50, 9, 3}},         // 1: b
  };
  for (size_t r = 0; r < 2; ++r) {
    const PlotSeries& curve = curves[kRows[r].curve];
    // Must stop the test on a mismatch, since the loop below indexes the expected values by the
    // curve's own size.
    ASSERT_EQ(curve.points.size(), kRows[r].x.size()) << "row " << r;
    for (size_t i = 0; i < curve.points.size(); ++i) {
      EXPECT_EQ(curve.points[i].x, kRows[r].x[i]) << "row " << r << " " << i;
      EXPECT_EQ(curve.points[i].y, kRows[r].y[i]) << "row " << r << " " << i;
    }
  }
}

TEST(ReferenceCurve, RefusesABadRowByItsLine) {
  const struct {
    const char* text;
    const char* err;
  } kRows[] = {
      {"", "m.csv: no points"},                                         // 0
      {"x,y\n", "m.csv: no points"},                                    // 1
      {"1,2\n3\n", "m.csv:2: x,y or x,y,name, not 1 columns"},          // 2
      {"1,2\n\n1,2,a,b\n", "m.csv:3: x,y or x,y,name, not 4 columns"},  // 3
      {"1,abc\n", "m.csv:1: y is not a finite number: 'abc'"},          // 4
      {"nan,1\n", "m.csv:1: x is not a finite number: 'nan'"},          // 5
      {"1e999,1\n", "m.csv:1: x is not a finite number: '1e999'"},      // 6
      {"1,2\nx,y\n", "m.csv:2: x is not a finite number: 'x'"},         // 7
      {"1,\n", "m.csv:1: y is not a finite number: ''"},                // 8
      // Too small for a double: refused as the generator refuses it.
      {"1e-320,1\n",  // 9
       "m.csv:1: x underflows the range of a double: '1e-320'"},
      {"1,4.9e-324\n",  // 10
       "m.csv:1: y underflows the range of a double: '4.9e-324'"},
      {"1e-400,1\n",  // 11
       "m.csv:1: x underflows the range of a double: '1e-400'"},
      {"1,-1e-320\n",  // 12
       "m.csv:1: y underflows the range of a double: '-1e-320'"},
      {"1e400,1\n", "m.csv:1: x is not a finite number: '1e400'"},  // 13
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    std::vector<PlotSeries> curves;
    std::string err;
    EXPECT_FALSE(
        read_reference_curves("m.csv", kRows[r].text, "m", &curves, &err))
        << "row " << r;
    EXPECT_EQ(err, kRows[r].err) << "row " << r;
  }
}
