/*
 * Checks the two scripts in two ways. Some tests search the generated text for exact strings,
 * which ties them to the wording and line breaks of slurm_script and merge_script. The last two
 * run a script under bash in a temporary folder, with a small shell script in place of the sweep
 * program and the SLURM_ variables set by hand. Bash takes #SBATCH lines as comments, so these
 * tests redirect the output themselves.
 */
#include "run/slurm_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "common/file_text.h"
#include "run/sweep_folder.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

TEST(SlurmScript, RequestsFollowTheTasks) {
  std::vector<SweepTask> tasks(250);
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].index = static_cast<uint32_t>(i);
    // One task alone has the large peak, so the expected memory holds only if the maximum is
    // taken.
    tasks[i].peak_bytes = i == 7 ? 300.0 * 1024 * 1024 : 1e6;
    tasks[i].text_bytes = 1e9;  // 1 GB each: 3 a slice, 5 minutes a slice
  }
  SlurmSettings settings;
  settings.cpus_per_task = 2;
  size_requests(tasks, &settings);
  EXPECT_EQ(settings.slices, 100u);
  EXPECT_EQ(settings.memory_mib, 600u + 64u + 1u);  // 250 x 256 B: 1 MiB up
  EXPECT_EQ(settings.time_minutes, 3u + 10u);  // 150 s at 20 MB/s, rounded up
  // The merge reads 250 GB at 100 MB/s: 2,500 s, rounded up.
  EXPECT_EQ(settings.merge_minutes, 42u + 10u);
  // The first call stored its choices here, and a nonzero value counts as the caller's request;
  // back at 0, both are chosen anew.
  settings.slices = 0;
  settings.time_minutes = 0;
  tasks.resize(3);
  size_requests(tasks, &settings);
  EXPECT_EQ(settings.slices, 3u);
}

TEST(SlurmScript, RunsASliceATaskAndQueuesTheMergeAfterAny) {
  SlurmSettings s;
  s.sweep = "/usr/bin/scenario-sweep";
  s.generator = "/usr/bin/scenarios";
  s.out_dir = "/data/sweep";
  s.job_name = "sweep-sweep";
  s.slices = 4;
  s.cpus_per_task = 2;
  s.memory_mib = 300;
  s.time_minutes = 15;
  s.merge_minutes = 12;
  const std::string text = slurm_script(s);
  // The order of these strings in the script is not checked, but one that spans several lines also
  // fixes the breaks between them.
  for (const char* line :
       {"#SBATCH --array=0-3\n", "#SBATCH --cpus-per-task=2\n",
        "#SBATCH --mem=300M\n", "#SBATCH --time=15\n",
        "#SBATCH --output=/data/sweep/logs/slice-%a.log\n",
        "#SBATCH --open-mode=append\n",
        "if [ \"${SCENARIO_SWEEP_MERGE:-}\" != queued ] &&\n"
        "  mkdir /data/sweep/logs/.merge-\"$SLURM_ARRAY_JOB_ID\" 2>/dev/null",
        "--job-name=sweep-sweep-merge-\"$SLURM_ARRAY_JOB_ID\" "
        "--dependency=afterany:\"$SLURM_ARRAY_JOB_ID\"",
        "${SLURM_JOB_ACCOUNT:+--account=\"$SLURM_JOB_ACCOUNT\"}",
        " /data/sweep/merge.sbatch ||\n",
        "  job=$(mktemp /data/sweep/.slurm-job.txt.XXXXXX) &&\n"
        "    { printf '%s %s %s\\n' \"$SLURM_ARRAY_JOB_ID\" sweep-sweep 4 "
        ">\"$job\" && mv -f \"$job\" /data/sweep/slurm-job.txt ||\n"
        "      rm -f \"$job\"; }\n",
        "slice=\"$((SLURM_ARRAY_TASK_ID + 1))/4\"\n",
        "/usr/bin/scenario-sweep run --grid /data/sweep/sweep.txt --out "
        "/data/sweep --generator /usr/bin/scenarios \\\n  --slice "
        "\"$slice\" -j 2\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("#SBATCH --partition"), std::string::npos);
  const std::string merge = merge_script(s);
  for (const char* line :
       {"#SBATCH --job-name=sweep-sweep-merge\n", "#SBATCH --mem=256M\n",
        "#SBATCH --time=12\n", "#SBATCH --output=/data/sweep/logs/merge.log\n",
        "#SBATCH --open-mode=append\n",
        "  /usr/bin/scenario-sweep merge /data/sweep 2>&1 | tee "}) {
    EXPECT_NE(merge.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(merge.find("--array"), std::string::npos);
  // Without a generator's path the tasks run the built-in one.
  s.generator = "";
  // The search runs on from --out to --slice, so nothing may remain where the generator's option
  // stood.
  EXPECT_NE(slurm_script(s).find("/usr/bin/scenario-sweep run --grid "
                                 "/data/sweep/sweep.txt --out /data/sweep \\\n"
                                 "  --slice "),
            std::string::npos);
  EXPECT_EQ(slurm_script(s).find("--generator"), std::string::npos);

  // A cap on the array tasks that run at once is Slurm's "%N".
  const struct {
    uint32_t slices, max_running;
    const char* line;
  } kArrays[] = {
      {1, 0, "#SBATCH --array=0-0\n"},
      {4, 1, "#SBATCH --array=0-3%1\n"},
      {100000, 250, "#SBATCH --array=0-99999%250\n"},
  };
  // The highest index is one less than slices, and a max_running of 0 leaves out the '%' part
  // altogether.
  for (const auto& a : kArrays) {
    s.slices = a.slices;
    s.max_running = a.max_running;
    EXPECT_NE(slurm_script(s).find(a.line), std::string::npos) << a.line;
  }
}

TEST(SlurmScript, OnlyPlainPathsStandInTheScript) {
  std::string err;
  EXPECT_TRUE(is_plain_path("/home/a-b/sweep_1.0+x", &err));
  // A blank or ';' would end the word for the shell, a quote would open a string, '$(' would run a
  // command, and '%' starts a Slurm file name pattern.
  for (const char* path : {"/a b", "/a'b", "/a%b", "/a$(x)", "/a;b", ""}) {
    EXPECT_FALSE(is_plain_path(path, &err)) << path;
  }
}

TEST(SlurmScript, BothJobsTakeTheSharedOptionsAndTheArrayItsDependency) {
  SlurmSettings s;
  s.sweep = "/bin/sweep";
  s.out_dir = "/d";
  s.job_name = "sweep-d";
  s.slices = 2;
  s.partition = "big";
  s.account = "proj7";
  s.qos = "long";
  s.constraint = "skylake|icelake";
  s.mail_type = "END,FAIL";
  s.mail_user = "me@example.org";
  s.requeue = true;
  s.sbatch_args = {"--gres=gpu:1", "--exclusive"};
  s.dependency = "afterok:41";
  const std::string array = slurm_script(s), merge = merge_script(s);
  const struct {
    const char* line;
    // Whether each script should hold the line; false checks that it is absent.
    bool in_array, in_merge;
  } kLines[] = {
      {"#SBATCH --partition=big\n", true, true},                    // 0
      {"#SBATCH --account=proj7\n", true, true},                    // 1
      {"#SBATCH --qos=long\n", true, true},                         // 2
      {"#SBATCH --constraint=skylake|icelake\n", true, true},       // 3
      {"#SBATCH --mail-type=END,FAIL\n", true, true},               // 4
      {"#SBATCH --mail-user=me@example.org\n", true, true},         // 5
      {"#SBATCH --requeue\n", true, true},                          // 6
      {"#SBATCH --gres=gpu:1\n#SBATCH --exclusive\n", true, true},  // 7
      {"#SBATCH --dependency=afterok:41\n", true, false},           // 8
  };
  // Row 7 looks for both sbatch_args as one string, so they must keep their order with nothing
  // between them.
  for (size_t row = 0; row < sizeof kLines / sizeof kLines[0]; ++row) {
    const auto& l = kLines[row];
    EXPECT_EQ(array.find(l.line) != std::string::npos, l.in_array)
        << "row " << row;
    EXPECT_EQ(merge.find(l.line) != std::string::npos, l.in_merge)
        << "row " << row;
  }
  // Every #SBATCH line comes before the first command, where sbatch reads
  // them.
  for (const std::string* text : {&array, &merge}) {
    const size_t first = text->find("\nset -u\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text->find("#SBATCH", first), std::string::npos) << *text;
  }
}

TEST(SlurmScript, TheMergeTriesABusyFolderAgain) {
  // A merge that finds the folder busy (status 2, "is busy") the first
  // `busy` times, then ends with status `last`.
  const struct {
    // status is the exit status expected of the whole script, runs the number of times it should
    // call the merge.
    int busy, last, status, runs;
  } kCases[] = {
      {0, 0, 0, 1},                          // 0
      {2, 0, 0, 3},                          // 1
      {kMergeTries - 1, 0, 0, kMergeTries},  // 2: the last try works
      {kMergeTries + 3, 0, 2, kMergeTries},  // 3: busy to the end
      {0, 2, 2, 1},  // 4: a task failed or is missing: no use trying again
      {1, 3, 3, 2},  // 5
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    TempFolder temp;
    // The fake sweep counts its calls in the file runs, and exits with 9, which no row expects, if
    // its arguments are wrong. While the count is at most busy it prints the busy message and
    // exits with 2, then with last: for busy 2 and last 0, call 3 succeeds. The message must
    // contain the phrase merge_script greps for.
    put_script(temp.path, "sweep",
               "n=$(cat " + temp.path +
                   "/runs 2>/dev/null || echo 0)\n"
                   "n=$((n + 1)); echo $n >" +
                   temp.path +
                   "/runs\n"
                   "[ \"$1 $2\" = 'merge " +
                   temp.path +
                   "' ] || exit 9\n"
                   "[ $n -le " +
                   std::to_string(c.busy) + " ] || exit " +
                   std::to_string(c.last) +
                   "\necho \"scenario-sweep: '$2' is busy: another run or "
                   "merge works in it; wait for it to end\" >&2\nexit 2\n");
    SlurmSettings s;
    s.sweep = temp.path + "/sweep";
    s.out_dir = temp.path;
    s.job_name = "sweep-t";
    // The logs folder has to be there before the script runs, since tee writes into it and the
    // script does not create it.
    put_file(temp.path + "/merge.sbatch", merge_script(s));
    ::mkdir((temp.path + "/logs").c_str(), 0777);
    // With the default pause, a row that uses all 5 tries would sleep 60 s four times.
    // SLURM_JOB_ID is needed because of set -u.
    const std::string command =
        "SLURM_JOB_ID=7 SCENARIO_SWEEP_MERGE_PAUSE=0 bash " + temp.path +
        "/merge.sbatch >" + temp.path + "/log 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "row " << row;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << "row " << row;
    EXPECT_EQ(read_file(temp.path + "/runs"), std::to_string(c.runs) + "\n")
        << "row " << row;
    // Its messages reach the log, and it leaves nothing behind.
    EXPECT_EQ(
        read_file(temp.path + "/log").find("is busy") != std::string::npos,
        c.busy > 0)
        << "row " << row;
    // The expected list includes the dot entries, so a leftover .merge-7.txt should show up here;
    // runs and log lie one folder up.
    EXPECT_EQ(folder_entries(temp.path + "/logs"),
              (std::vector<std::string>{".", ".."}))
        << "row " << row;
  }
}

TEST(SlurmScript, ASlicesLogEndsWithItsOutcome) {
  // What the run does; the log's last line after it.
  const struct {
    // Shell lines that play the run. Row 0 ends with the prefix of a slice's report, so nothing is
    // added; row 2's message lacks it, and an outcome line follows. In row 4 $PPID is the batch
    // script's bash, whose trap sets stopped once the run has ended, and 143 is 128 + 15.
    const char* run;
    int status;
    const char* last;
  } kCases[] = {
      {"echo 'scenario-sweep: slice 4/5: 3 of 3 tasks done (0 already), 0 "
       "failed, 0 not recorded, 0 not started' >&2\n",
       0,
       "scenario-sweep: slice 4/5: 3 of 3 tasks done (0 already), 0 failed, 0 "
       "not recorded, 0 not started"},  // 0: its own report
      {"exit 0\n", 0, "scenario-sweep: slice 4/5: every task of it done"},  // 1
      {"echo 'scenario-sweep: the folder is busy' >&2; exit 2\n", 2,
       "scenario-sweep: slice 4/5: ended with exit status 2"},  // 2
      {"kill -9 $$\n", 137,
       "scenario-sweep: slice 4/5: killed by signal 9 (out of memory, or past "
       "its time limit?); submit it again to go on"},  // 3
      // A time limit: SIGTERM to the shell and the run, which reports and
      // ends by it.
      {"kill -TERM $PPID; echo 'scenario-sweep: stopped by SIGTERM: 1 of 3 "
       "tasks done' >&2; kill -TERM $$\n",
       143,
       "scenario-sweep: slice 4/5: stopped by SIGTERM (time limit, or "
       "scancel?), exit status 143; submit it again to go on"},  // 4
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    TempFolder temp;
    // It runs the slice the array task's id says.
    put_script(temp.path, "sweep",
               "[ \"$6 $7\" = '--slice 4/5' ] || exit 9\n" +
                   std::string(kCases[row].run));
    // With no generator the arguments are run --grid FILE --out DIR --slice 4/5, which puts the
    // slice in $6 and $7; a generator would move it by two.
    SlurmSettings s;
    s.sweep = temp.path + "/sweep";
    s.out_dir = temp.path;
    s.job_name = "sweep-t";
    s.slices = 5;
    put_file(temp.path + "/sweep.sbatch", slurm_script(s));
    ::mkdir((temp.path + "/logs").c_str(), 0777);
    // Index 3 is slice 4. outcome_lines reads this file by name, so the output must be redirected
    // here.
    const std::string log = temp.path + "/logs/slice-3.log";
    // The value queued keeps the script from calling sbatch, and a minimum index other than 3
    // keeps it from writing slurm-job.txt.
    const std::string command =
        "SLURM_JOB_ID=8 SLURM_ARRAY_JOB_ID=7 SLURM_ARRAY_TASK_ID=3 "
        "SLURM_ARRAY_TASK_MIN=0 SCENARIO_SWEEP_MERGE=queued bash " +
        temp.path + "/sweep.sbatch >>" + log + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kCases[row].status)
        << "row " << row << ": " << read_file(log);
    std::string text = read_file(log);
    ASSERT_FALSE(text.empty()) << "row " << row;
    // Without the final newline, rfind finds the break before the last line. If there is none,
    // npos + 1 wraps to 0 and the whole text is compared.
    text.pop_back();
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), kCases[row].last)
        << "row " << row << ": " << read_file(log);
  }
}
