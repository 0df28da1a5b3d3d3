#include "study/plot_request.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/memory_limit.h"
#include "run/grid_file.h"
#include "run/sweep_plan.h"
#include "study/cdf_series.h"
#include "study/study_axes.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// A folder `name` of the example grid with wakeupfor 1 and 2, every task
// done with 2 receivers, one met at `met`, the other not by 30.
void fill_folder(const std::string& name, double met, StudyFolder* folder) {
  folder->name = name;
  std::string err;
  ASSERT_TRUE(
      read_grid_text(example_grid_text(), "example", &folder->grid, &err));
  SweepGrid over;
  for (const char* setting : {"seed=1", "simtime=30", "wakeupfor=1,2"}) {
    ASSERT_TRUE(read_setting(setting, &over, &err)) << setting;
  }
  override_grid(over, &folder->grid);
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(folder->grid, plenty, &folder->tasks, &err)) << err;
  for (const SweepTask& task : folder->tasks) {
    TaskResult result;
    result.task = &task;
    result.status = "ok";
    result.span = 30;
    result.receivers = 2;
    result.undiscovered = 1;
    result.first_meetings = {met};
    result.longest_waits = {met};
    folder->results.push_back(result);
  }
}

// Returns `svg` with each text's wrapped lines joined by blanks.
std::string joined_lines(const std::string& svg) {
  return std::regex_replace(svg, std::regex("</tspan><tspan [^>]*>"), " ");
}

}  // namespace

TEST(PlotRequest, TheHelpNamesEveryFigureWithinEightyColumns) {
  const std::string help = plot_figures_help();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help[0], '\n');
  EXPECT_EQ(help.back(), '\n');
  std::istringstream lines(help);
  std::string line, words;
  while (std::getline(lines, line)) {
    EXPECT_LT(line.size(), 80u) << line;
    words += " " + line;
  }
  for (const std::string& name : axis_figure_names()) {
    const size_t at = words.find(" " + name);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_NE(std::string(",;").find(words[at + 1 + name.size()]),
              std::string::npos)
        << name;
  }
  EXPECT_NE(words.find(cdf_names()), std::string::npos);
}

TEST(PlotRequest, EachFoldersLinesInTurnAfterItsName) {
  std::vector<StudyFolder> folders(2);
  fill_folder("early", 4, &folders[0]);
  fill_folder("late", 9, &folders[1]);
  const StudyProvenance provenance = study_provenance(
      0, {{"early", "crc32:00000001"}, {"late", "crc32:00000002"}});
  StudyRequest command;
  command.x = "wakeupfor";
  command.y = "first_meeting_km_median";
  command.jobs = 1;
  command.by = "wakeupfor";
  command.x = "n_nodes";
  std::string svg, err;
  std::vector<std::string> notes;
  ASSERT_TRUE(make_plot(command, folders, provenance, &svg, &notes, &err))
      << err;
  // One parameter names the lines: its name and unit head the legend,
  // each line its value.
  for (const char* label : {">wake-up length (time units)<", ">early: 1<",
                            ">early: 2<", ">late: 1<", ">late: 2<"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_NE(svg.find("<metadata>"), std::string::npos);
  EXPECT_NE(svg.find("crc32:00000002"), std::string::npos);
  // --legend renames a key's lines of every folder, the names given whole;
  // the others are named whole too, with their units, under no heading.
  command.look.legend = "wakeupfor=2:later";
  ASSERT_TRUE(make_plot(command, folders, provenance, &svg, &notes, &err))
      << err;
  EXPECT_EQ(svg.find("wake-up length = 2"), std::string::npos);
  EXPECT_EQ(svg.find("wake-up length (time units)"), std::string::npos);
  EXPECT_NE(svg.find(">later<"), std::string::npos);
  EXPECT_NE(joined_lines(svg).find(">late: wake-up length = 1 time unit<"),
            std::string::npos)
      << svg;
  command.look.legend = "";

  // A folder's failure is said after its name, when there are several.
  command.cdf = "first_meeting";
  command.by = "seed";
  EXPECT_FALSE(make_plot(command, folders, provenance, &svg, &notes, &err));
  EXPECT_EQ(err, "early: --by: not a parameter other than the seed: 'seed'");
  folders.pop_back();
  EXPECT_FALSE(make_plot(command, folders, provenance, &svg, &notes, &err));
  EXPECT_EQ(err, "--by: not a parameter other than the seed: 'seed'");
}

TEST(PlotRequest, AReferenceIsInTheUnitsTheAxisShows) {
  std::vector<StudyFolder> folders(1);
  fill_folder("study", 4, &folders[0]);
  const StudyProvenance provenance =
      study_provenance(0, {{"study", "crc32:00000001"}});
  StudyRequest command;
  command.x = "duty_cycle";
  command.y = "first_meeting_km_median";
  command.jobs = 1;
  TempFolder dir;
  command.look.reference = dir.path + "/model.csv";
  // The axis shows the duty cycle in per cent: 10 and 20 lie on the study's
  // points (wakeupfor 1 and 2 of 10); 0.1 and 0.2 are a fraction, a
  // hundred times to the left, and said to be.
  const struct {
    const char* rows;
    bool noted;
  } kRows[] = {
      {"10,4\n20,4\n", false},   // 0
      {"0.1,4\n0.2,4\n", true},  // 1
      {"15,1\n500,2\n", false},  // 2: overlapping is enough
  };
  for (size_t r = 0; r < sizeof kRows / sizeof kRows[0]; ++r) {
    put_file(command.look.reference, kRows[r].rows);
    std::string svg, err;
    std::vector<std::string> notes;
    ASSERT_TRUE(make_plot(command, folders, provenance, &svg, &notes, &err))
        << "row " << r << ": " << err;
    ASSERT_EQ(notes.size(), kRows[r].noted ? 1u : 0u) << "row " << r;
    if (kRows[r].noted) {
      EXPECT_EQ(notes[0],
                "--reference: curve 'model' has x from 0.1 to 0.2, the "
                "study's from 10 to 20: its x is in the axis's units, duty "
                "cycle (%)")
          << "row " << r;
    }
  }
}

TEST(PlotRequest, ACdfOnALogAxisStartsAtTheFirstPositiveTime) {
  // Every folder's receivers met at 0 or at 4: the log axis starts at 4,
  // and the caption says so before where the picture came from.
  std::vector<StudyFolder> folders(2);
  fill_folder("zero", 0, &folders[0]);
  fill_folder("four", 4, &folders[1]);
  const StudyProvenance provenance = study_provenance(
      0, {{"zero", "crc32:00000001"}, {"four", "crc32:00000002"}});
  StudyRequest command;
  command.cdf = "first_meeting";
  command.log_x = true;
  command.jobs = 1;
  std::string svg, err;
  std::vector<std::string> notes;
  ASSERT_TRUE(make_plot(command, folders, provenance, &svg, &notes, &err))
      << err;
  EXPECT_NE(svg.find("The logarithmic time axis starts at the first positive "
                     "time, 4: each curve's share at 0 is drawn from "
                     "there. scenarios "),
            std::string::npos)
      << svg;
  command.log_x = false;
  ASSERT_TRUE(make_plot(command, folders, provenance, &svg, &notes, &err))
      << err;
  EXPECT_EQ(svg.find("The logarithmic"), std::string::npos);
}

TEST(PlotRequest, TheCaptionCanGoAndTheMetadataNamesTheCommand) {
  std::vector<StudyFolder> folders(1);
  fill_folder("study", 4, &folders[0]);
  const StudyProvenance provenance =
      study_provenance(0, {{"study", "crc32:00000001"}});
  StudyRequest command;
  command.cdf = "first_meeting";
  command.jobs = 1;
  command.command_line = "scenario-sweep plot study --cdf first_meeting";
  std::string svg, err;
  std::vector<std::string> notes;
  const std::string metadata =
      "&quot;command&quot;: &quot;scenario-sweep plot study --cdf "
      "first_meeting&quot;}</metadata>";
  const struct {
    bool caption;
    bool drawn;
  } kRows[] = {{true, true}, {false, false}};
  for (size_t r = 0; r < 2; ++r) {
    command.look.caption = kRows[r].caption;
    ASSERT_TRUE(make_plot(command, folders, provenance, &svg, &notes, &err))
        << err;
    EXPECT_EQ(svg.find("fill=\"#555555\"") != std::string::npos, kRows[r].drawn)
        << "row " << r;
    EXPECT_EQ(svg.find("crc32:00000001 of study<") != std::string::npos,
              kRows[r].drawn)
        << "row " << r;
    EXPECT_NE(svg.find(metadata), std::string::npos) << "row " << r;
  }
}
