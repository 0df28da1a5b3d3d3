/*
 * Pins the wording that plot_labels gives to figures, parameters and table columns. The expected
 * texts are written out in full, so a change to a label, a unit or the joining words in the
 * table's code has to be made here too. The tests call only the public functions and share no
 * state.
 */
#include "study/plot_labels.h"

#include <gtest/gtest.h>

#include "study/study_axes.h"

TEST(PlotLabels, EveryFigureHasAHumanLabel) {
  // Each figure an axis takes is in the table: a name of several words is
  // not written with underscores.
  for (const std::string& name : axis_figure_names()) {
    EXPECT_EQ(axis_label(name).find('_'), std::string::npos) << name;
  }
  // The exact texts below cover the ways a label is put together: with the words on those that met
  // and a unit, with a unit alone, without a unit, and from a name that has no row.
  EXPECT_EQ(axis_label("first_meeting_mean"),
            "first meeting, mean among those that met (time units)");
  EXPECT_EQ(axis_label("mean_energy_to_discovery"),
            "energy to discovery, mean over all receivers (power × time "
            "units)");
  // On an axis the duty cycle is in per cent; column_heading() words the same name differently, as
  // the headings' test shows.
  EXPECT_EQ(axis_label("duty_cycle"), "duty cycle (%)");
  EXPECT_EQ(axis_label("n_nodes"), "nodes");
  EXPECT_EQ(short_label("mean_energy"), "energy per receiver");
  EXPECT_EQ(axis_label("no_such_name"), "no such name");
}

// A figure over the receivers that met the sender alone says so in its
// label, its title's name and a caption's note; one over every receiver
// does not.
TEST(PlotLabels, FiguresOverTheMetAloneSaySo) {
  const struct {
    const char* name;
    // The one answer that the axis label, the short label, among_met() and the caption's note must
    // all agree on.
    bool among_met;
  } kRows[] = {
      {"first_meeting_mean", true},
      {"first_meeting_p95", true},
      {"longest_wait_max", true},
      {"mean_energy_to_first_meeting", true},
      {"first_meeting_pooled_p95", true},
      {"first_meeting_among_met", true},
      {"longest_wait", true},
      {"first_meeting", false},  // the censored --cdf reading
      {"first_meeting_rmst", false},
      {"first_meeting_km_median", false},
      {"discovered_share", false},
      {"mean_energy", false},
      {"mean_energy_to_discovery", false},
      {"energy_to_discovery_km_median", false},
      {"energy_to_discovery_km_p95", false},
      {"receivers_powered", false},
      {"duty_cycle", false},
  };
  for (const auto& row : kRows) {
    // Looks for the words in the finished text, so that the label is checked apart from the flag
    // that among_met() returns.
    const bool says =
        axis_label(row.name).find("among those that met") != std::string::npos;
    EXPECT_EQ(says, row.among_met) << row.name;
    EXPECT_EQ(
        short_label(row.name).find("among those that met") != std::string::npos,
        row.among_met)
        << row.name;
    EXPECT_EQ(among_met(row.name), row.among_met) << row.name;
    // The braces make a list of one name, so the note is empty exactly when that figure is over
    // more than those that met.
    EXPECT_EQ(among_met_note({row.name}).empty(), !row.among_met) << row.name;
  }
  // Two names take "are" in place of "is", and only the first label gets a capital.
  EXPECT_EQ(
      among_met_note({"first_meeting_mean", "mean_energy_to_first_meeting"}),
      "First meeting, mean and energy to the first meeting are over the "
      "receivers that met the sender alone, not over those never "
      "discovered. ");
  // Figures over every receiver add no sentence at all, not even a blank.
  EXPECT_EQ(among_met_note({"first_meeting_rmst", "mean_energy_to_discovery"}),
            "");
}

TEST(PlotLabels, ATablesColumnsHaveHeadingsWithTheirUnits) {
  // The rows take each way through column_heading(): a whole name in the table, a figure with a
  // statistic's suffix, the duty cycle's own wording, and the fallback. The last two rows reach
  // the fallback differently: no_such_sd has a known suffix but no known figure, while
  // discovered_by_50 has no known suffix.
  const struct {
    const char* name;
    const char* heading;
  } kRows[] = {
      {"first_meeting_mean",
       "first meeting, mean among those that met (time units)"},
      {"first_meeting_mean_mean",
       "first meeting, mean among those that met: mean over seeds (time "
       "units)"},
      {"mean_energy_sd",
       "energy per receiver: standard deviation (power × time units)"},
      {"first_meeting_mean_ci95",
       "first meeting, mean among those that met: 95% interval's half-width "
       "(time units)"},
      {"meetings_n", "meetings: documents with it"},
      {"span_n", "span: documents with it"},             // a count: no unit
      {"duty_cycle", "duty cycle (share of the time)"},  // not per cent
      {"wakeupfor", "wake-up length (time units)"},
      {"discovered_low95", "share discovered, 95% interval's low end"},
      {"grid_seed", "grid seed"},
      {"no_such_sd", "no such sd"},
      {"discovered_by_50", "discovered by 50"},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(column_heading(row.name), row.heading) << row.name;
  }
}
