/*
 * Checks the legend's renaming, the loading of reference curves and the copying of look options
 * into plot settings. The first two tests start from lines_of(), which puts a reference curve
 * behind the keyed lines, so both show how such a curve is treated beside ordinary ones. Messages
 * are compared in full where plot_look.cpp words them, and by their beginning where part of the
 * text comes from the file readers.
 */
#include "study/plot_look.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/test_kit.h"

namespace {

// Lines keyed `keys`, each labelled "line KEY", and a reference curve.
std::vector<PlotSeries> lines_of(const std::vector<std::string>& keys) {
  std::vector<PlotSeries> series;
  for (const std::string& key : keys) {
    PlotSeries line;
    line.key = key;
    line.label = "line " + key;
    series.push_back(line);
  }
  // Always last and always present, so n keys give n + 1 series, and the keyed lines keep the
  // indexes of their keys.
  PlotSeries reference;
  reference.reference = true;
  reference.key = "model";
  reference.label = "model";
  series.push_back(reference);
  return series;
}

// Keeps the order of the series, so comparing the result also shows that no line has moved.
std::vector<std::string> labels_of(const std::vector<PlotSeries>& series) {
  std::vector<std::string> labels;
  for (const PlotSeries& line : series) labels.push_back(line.label);
  return labels;
}

}  // namespace

TEST(PlotLook, TheLegendRenamesTheLinesItNames) {
  const struct {
    const char* tag;
    const char* legend;
    bool applied;
    // Left empty in the refused rows, where it is not compared.
    std::vector<std::string> labels;
    const char* err;
  } kRows[] = {
      {"none", "", true, {"line a=1", "line a=2", "model"}, ""},
      {"one of two", "a=2:second", true, {"line a=1", "second", "model"}, ""},
      {"both, a name with a colon",
       "a=1:first: one,a=2:x",
       true,
       {"first: one", "x", "model"},
       ""},
      {"a reference curve is no line's key",
       "model:m",
       false,
       {},
       "--legend: no line is 'model' (the lines: a=1, a=2)"},
      {"an unknown key",
       "a=3:third",
       false,
       {},
       "--legend: no line is 'a=3' (the lines: a=1, a=2)"},
      {"no name",
       "a=1:",
       false,
       {},
       "--legend takes KEY:NAME items joined by commas: 'a=1:'"},
      {"no key",
       ":x",
       false,
       {},
       "--legend takes KEY:NAME items joined by commas: ':x'"},
      {"an empty item",
       "a=1:x,,a=2:y",
       false,
       {},
       "--legend takes KEY:NAME items joined by commas: ''"},
      {"a trailing comma",
       "a=1:x,",
       false,
       {},
       "--legend takes KEY:NAME items joined by commas: ''"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    // Made anew for each row, because apply_legend() changes the series it is given.
    std::vector<PlotSeries> series = lines_of({"a=1", "a=2"});
    std::string err;
    EXPECT_EQ(apply_legend(row.legend, &series, &err), row.applied);
    EXPECT_EQ(err, row.err);
    // A refusal may come after some lines were renamed: "a=1:x,,a=2:y" has already renamed a=1
    // when it meets the empty item. So the labels are compared only on success.
    if (row.applied) {
      EXPECT_EQ(labels_of(series), row.labels);
    }
  }
  // A picture of one line without a key.
  std::vector<PlotSeries> one = lines_of({""});
  std::string err;
  EXPECT_FALSE(apply_legend("a=1:x", &one, &err));
  EXPECT_EQ(err, "--legend: no line is 'a=1' (the lines: one, without a key)");
}

TEST(PlotLook, ReferenceCurvesAreNamedAfterTheirFile) {
  TempFolder folder;
  const std::string path = folder.path + "/model.csv";
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before add_reference() reads it.
  std::ofstream(path) << "x,y\n0,1\n2,3\n";
  std::vector<PlotSeries> series = lines_of({"a=1"});
  std::string err;
  ASSERT_TRUE(add_reference(path, &series, &err)) << err;
  // One keyed line, the curve from lines_of() and the new one make three. The check is an ASSERT
  // because the lines after it index series[2].
  ASSERT_EQ(series.size(), 3u);
  // The curve at index 1 is labelled "model" as well, so the index matters: 2 is the one read from
  // the file.
  EXPECT_EQ(series[2].label, "model");
  EXPECT_TRUE(series[2].reference);
  // The "x,y" heading is not a point; the two rows after it are.
  EXPECT_EQ(series[2].points.size(), 2u);

  std::ofstream(folder.path + "/bad.csv") << "x,y\n0,zero\n";
  EXPECT_FALSE(add_reference(folder.path + "/bad.csv", &series, &err));
  // A find() result of 0 means that the message begins with this text: the option, the path and
  // then 2, the line of the file that holds "zero".
  EXPECT_EQ(err.find("--reference: " + folder.path + "/bad.csv:2: "), 0u)
      << err;
  EXPECT_FALSE(add_reference(folder.path + "/none.csv", &series, &err));
  EXPECT_EQ(err.find("--reference: "), 0u) << err;
  EXPECT_EQ(series.size(), 3u);  // nothing added by a file refused
}

TEST(PlotLook, WhatIsGivenIsSetAndTheRestKept) {
  PlotSettings settings;
  settings.title = "made";
  settings.x_label = "made x";
  settings.y_label = "made y";
  PlotLook look;
  // The only flag set for the first call, so the title and the x label must keep what settings
  // held before.
  look.y_label_given = true;
  look.y_label = "";  // given empty: no label
  look.width = 300;
  look.height = 200;
  look.font_size = 11;
  look.dpi = 144;
  apply_look(look, &settings);
  EXPECT_EQ(settings.title, "made");
  EXPECT_EQ(settings.x_label, "made x");
  EXPECT_EQ(settings.y_label, "");
  EXPECT_EQ(settings.width, 300);
  EXPECT_EQ(settings.height, 200);
  EXPECT_EQ(settings.font_size, 11);
  // The picture is not yet "png" at this point, so the dpi of 144 has no effect.
  EXPECT_EQ(settings.resolution, 1);  // dpi is for png alone
  look.picture = "png";
  look.title_given = true;
  look.title = "given";
  // Applied again to the same settings: the title now changes, and 144 / 72 gives a resolution of
  // 2.
  apply_look(look, &settings);
  EXPECT_EQ(settings.title, "given");
  EXPECT_EQ(settings.resolution, 2);
}
