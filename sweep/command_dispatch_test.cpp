#include "sweep/command_dispatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/build_version.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// Replaces each '%' of `text` with `folder`.
std::string in_folder(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find('%')) != std::string::npos;) {
    text.replace(at, 1, folder);
  }
  return text;
}

// Each command's line reaches its own handler: init writes the grid, run
// makes the folder that status, merge, summary, receivers and plot then
// read, slurm writes its script; help and --version write what they say.
// The rows run in order, each on what the ones before left.
TEST(CommandDispatch, EachCommandReachesItsHandler) {
  TempFolder temp;
  const std::string version =
      std::string("scenario-sweep ") + kScenariosVersionLine + "\n";
  const struct {
    std::vector<const char*> args;  // '%': the test's folder
    int status;
    const char* out;   // how what it writes begins
    const char* said;  // a line it says on the console, or ""
  } rows[] = {
      {{"--version"}, 0, version.c_str(), ""},
      {{"help", "merge"},
       0,
       "Usage: scenario-sweep merge [--out DIR | DIR]\n",
       ""},
      {{"init"}, 0, "# ", ""},
      {{"init", "%/grid.txt"}, 0, "", ""},
      {{"init", "%/grid.txt"}, 2, "", "%/grid.txt"},
      {{"run", "--grid", "%/grid.txt", "--out", "%/s", "-j", "1", "seed=1..2",
        "simtime=1000", "n_nodes=3"},
       0,
       "",
       ""},
      {{"status", "%/s"}, 0, "tasks: 2 in all, 2 done, 0 failed", ""},
      {{"merge", "%/s"}, 0, "", "2 of 2 tasks done, 0 failed, 0 missing"},
      {{"merge", "%/none"}, 2, "", "%/none/sweep.txt"},
      {{"summary", "--format", "csv", "%/s"}, 0, "file,status,grid_seed,", ""},
      {{"receivers", "--format", "csv", "%/s"},
       0,
       "file,grid_seed,seed,receiver,",
       ""},
      {{"plot", "--cdf", "first_meeting", "%/s"}, 0, "<?xml", ""},
      {{"slurm", "--grid", "%/grid.txt", "--out", "%/q", "seed=1..2"},
       0,
       "",
       "submit it with: sbatch %/q/sweep.sbatch"},
  };
  for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
    const auto& r = rows[row];
    std::vector<std::string> words = {"scenario-sweep"};
    for (const char* arg : r.args) words.push_back(in_folder(arg, temp.path));
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    SweepCommand command;
    std::string err, topic;
    ASSERT_TRUE(parse_sweep_command(static_cast<int>(argv.size()), argv.data(),
                                    &command, &err, &topic))
        << "row " << row << ": " << err;
    const std::string path = temp.path + "/out-" + std::to_string(row);
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(out, 0) << "row " << row;
    CapturedConsole console;
    const ExitOutcome outcome = dispatch_command(command, out, console.get());
    ::close(out);
    EXPECT_EQ(outcome.status, r.status) << "row " << row;
    EXPECT_EQ(outcome.signal, 0) << "row " << row;
    const std::string written = read_file(path);
    EXPECT_EQ(written.substr(0, std::string(r.out).size()), r.out)
        << "row " << row << ": " << written.substr(0, 200);
    const std::string said = console.text();
    if (*r.said == '\0') {
      EXPECT_EQ(said, "") << "row " << row;
    } else {
      EXPECT_NE(said.find(in_folder(r.said, temp.path)), std::string::npos)
          << "row " << row << ": " << said;
    }
  }
  EXPECT_EQ(read_file(temp.path + "/out-2"),
            read_file(temp.path + "/grid.txt"));  // the same grid, either way
  EXPECT_TRUE(exists(temp.path + "/s/manifest.csv"));
  EXPECT_TRUE(exists(temp.path + "/q/sweep.sbatch"));
}

// What help and --version write, and init to standard output, fails as
// an output error, said on the console.
TEST(CommandDispatch, OutputThatCannotBeWrittenIsAnOutputError) {
  TempFolder temp;
  const std::string path = temp.path + "/read-only";
  put_file(path, "");
  const SweepCommand commands[] = {
      {HelpRequest{"run"}}, {VersionRequest{}}, {InitRequest{}}};
  for (size_t row = 0; row < sizeof commands / sizeof commands[0]; ++row) {
    const int out = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(out, 0);
    CapturedConsole console;
    EXPECT_EQ(dispatch_command(commands[row], out, console.get()).status, 3)
        << "row " << row;
    ::close(out);
    EXPECT_EQ(console.text().rfind("scenario-sweep: ", 0), 0u)
        << "row " << row << ": " << console.text();
  }
}

// Run alone draws a progress line.
TEST(CommandDispatch, RunAloneDrawsProgress) {
  EXPECT_TRUE(draws_progress({RunRequest{}}));
  EXPECT_FALSE(draws_progress({SlurmRequest{}}));
  EXPECT_FALSE(draws_progress({MergeRequest{}}));
  EXPECT_FALSE(draws_progress({StudyCommand{}}));
  EXPECT_FALSE(draws_progress({HelpRequest{}}));
}

}  // namespace
