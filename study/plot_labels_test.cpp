#include "study/plot_labels.h"

#include <gtest/gtest.h>

#include "study/study_axes.h"

TEST(PlotLabels, EveryFigureHasAHumanLabel) {
  // Each figure an axis takes is in the table: a name of several words is
  // not written with underscores.
  for (const std::string& name : axis_figure_names()) {
    EXPECT_EQ(axis_label(name).find('_'), std::string::npos) << name;
  }
  EXPECT_EQ(axis_label("first_meeting_mean"),
            "first meeting, mean (time units)");
  EXPECT_EQ(axis_label("duty_cycle"), "duty cycle (%)");
  EXPECT_EQ(axis_label("n_nodes"), "nodes");
  EXPECT_EQ(short_label("mean_energy"), "energy per receiver");
  EXPECT_EQ(axis_label("no_such_name"), "no such name");
}
