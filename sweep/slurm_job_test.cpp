/*
 * Runs the planning, writing, submitting and reading back of a sweep's Slurm array job against
 * temporary folders. Small shell scripts put on PATH play sbatch, squeue, sacct and scontrol, so
 * the results do not depend on a real cluster. Settings filled by the planner feed the script
 * writer, whose files are then handed to the fake sbatch; the record left in the output folder is
 * what a later submission consults. Most cases sit in tables whose rows give an input and the
 * exact message or result, because the wording of refusals is part of what is checked.
 */
#include "sweep/slurm_job.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run/slurm_config.h"
#include "run/sweep_folder.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

// Planning is checked on its own: the job name comes from the output folder, and a path or
// partition that a script line cannot hold is refused with the offending value quoted.
TEST(SlurmJob, NamedForItsFolderWithPathsAScriptCanHold) {
  TempFolder temp;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..7"}, &grid, &tasks);
  ::mkdir((temp.path + "/big").c_str(), 0777);
  const struct {
    const char* name;
    std::string out, generator, partition;
    // Read by `planned`: the expected job name when planning succeeds, the exact error when it
    // does not.
    std::string job_or_message;
    bool planned;
  } kCases[] = {
      {"its folder", temp.path + "/big", "/usr/bin/scenarios", "", "sweep-big",
       true},
      {"its folder, with a slash", temp.path + "/big/", "/g", "debug",
       "sweep-big", true},
      {"the root", "/", "/g", "", "sweep-root", true},
      {"a comma, which squeue reads as two names", temp.path + "/a,b", "/g", "",
       "sweep-a-b", true},
      {"a blank in a path", temp.path + "/big", "/my generator", "",
       "a path in a Slurm script may hold only letters, digits and "
       "._/+-=@:,~ : '/my generator'",
       false},
      {"a blank in the partition", temp.path + "/big", "/g", "a b",
       "--partition: a path in a Slurm script may hold only letters, digits "
       "and ._/+-=@:,~ : 'a b'",
       false},
  };
  for (const auto& c : kCases) {
    SlurmRequest command;
    command.out_dir = c.out;
    command.partition = c.partition;
    // Three slices fit both the seven tasks and the default array limit, so no row is cut or
    // refused because of its slices.
    command.slices = 3;
    SlurmSettings settings;
    std::string err, note;
    EXPECT_EQ(plan_slurm_job(command, tasks, "/sweep", c.generator,
                             kDefaultMaxArraySize, &settings, &note, &err),
              c.planned)
        << c.name;
    // The note speaks only of a cut in slices, so it stays empty for a refused path too; the
    // refusal goes to err.
    EXPECT_EQ(note, "") << c.name;
    EXPECT_EQ(c.planned ? settings.job_name : err, c.job_or_message) << c.name;
    // After a refusal the settings are not looked at, since only a planned job has to fill them.
    if (!c.planned) continue;
    EXPECT_EQ(settings.sweep, "/sweep") << c.name;
    EXPECT_EQ(settings.slices, 3u) << c.name;
    // With no --script given, the path is built on the settings' folder, which planning has made
    // absolute, and not on the folder as the command spelled it.
    EXPECT_EQ(slurm_job_script(command, settings),
              settings.out_dir + "/sweep.sbatch")
        << c.name;
  }
}

// Two limits meet here, the grid's task count and Slurm's MaxArraySize. The slices are first cut
// to the tasks and then held against the limit: 8 slices for 7 tasks pass a limit of 7, while 5000
// for 1010 tasks become 1010 and still exceed 1001. The refusal quotes the 5000 that was asked
// for, not the cut number.
TEST(SlurmJob, CutsTheSlicesToTheTasksAndRefusesMoreThanSlurmTakes) {
  TempFolder temp;
  const struct {
    const char* grid;
    uint32_t slices;   // --slices; 0: none given
    uint64_t max;      // this Slurm's MaxArraySize
    // Zero can mean refusal because no row that is accepted plans zero slices.
    uint32_t planned;  // 0: refused
    // A note when the row is planned, an error when it is refused. Row 12 has no note although 200
    // tasks go into 40 slices: the default is fitted silently, and only an explicit --slices is
    // reported as cut.
    const char* note_or_message;
  } kSlices[] = {
      {"seed=1..7", 0, 1001, 7, ""},  // 0
      {"seed=1..7", 3, 1001, 3, ""},  // 1
      {"seed=1..7", 7, 1001, 7, ""},  // 2
      {"seed=1..7", 8, 1001, 7, "--slices 8: the grid has 7 tasks; 7 slices"},
      {"seed=1", 2, 1001, 1, "--slices 2: the grid has 1 task; 1 slice"},  // 4
      {"seed=1..10000", 10001, 100000, 10000,
       "--slices 10001: the grid has 10,000 tasks; 10,000 slices"},  // 5
      {"seed=1..10000", 100000, 100000, 10000,
       "--slices 100000: the grid has 10,000 tasks; 10,000 slices"},  // 6
      {"seed=1..2000", 1001, 1001, 1001, ""},  // 7: indices 0 to 1000
      {"seed=1..2000", 1002, 1001, 0,
       "--slices 1002: this Slurm's MaxArraySize is 1001"},  // 8
      {"seed=1..1010", 5000, 1001, 0,
       "--slices 5000: this Slurm's MaxArraySize is 1001"},  // 9: cut, still
      {"seed=1..7", 5000, 5, 0,
       "--slices 5000: this Slurm's MaxArraySize is 5"},  // 10: 7 past 5
      {"seed=1..7", 8, 7, 7, "--slices 8: the grid has 7 tasks; 7 slices"},
      {"seed=1..200", 0, 40, 40, ""},  // 12: the default within Slurm's
      {"seed=1..7", 0, 0, 0,
       "this Slurm's MaxArraySize is 0: it takes no array job"},  // 13
  };
  // The index is printed on failure and matches the row numbers beside the table, so keep those in
  // step when adding a row.
  for (size_t row = 0; row < sizeof kSlices / sizeof kSlices[0]; ++row) {
    const auto& r = kSlices[row];
    SweepGrid grid;
    std::vector<SweepTask> tasks;
    plan_grid({r.grid}, &grid, &tasks);
    SlurmRequest command;
    command.out_dir = temp.path;
    command.slices = r.slices;
    SlurmSettings settings;
    // The note starts out filled so that rows expecting "" prove that planning clears an old one.
    std::string err, note = "left over";
    const bool planned = plan_slurm_job(command, tasks, "/sweep", "", r.max,
                                        &settings, &note, &err);
    EXPECT_EQ(planned, r.planned != 0) << "row " << row << ": " << err;
    if (!planned) {
      EXPECT_EQ(err, r.note_or_message) << "row " << row;
      continue;
    }
    EXPECT_EQ(settings.slices, r.planned) << "row " << row;
    EXPECT_EQ(note, r.note_or_message) << "row " << row;
  }
}

// Follows one job through planning, writing and submission, then swaps the fake sbatch for failing
// ones. What matters after each failure is whether a job was already accepted, since then the
// message must carry its id.
TEST(SlurmJob, WritesTheScriptAndHandsItToSbatch) {
  TempFolder temp;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..7"}, &grid, &tasks);
  SlurmRequest command;
  command.out_dir = temp.path;
  // A script path away from the default shows that --script wins over OUT/sweep.sbatch.
  command.script = temp.path + "/job.sh";
  command.cpus_per_task = 2;
  SlurmSettings settings;
  std::string err, note;
  ASSERT_TRUE(plan_slurm_job(command, tasks, "/sweep", "/gen",
                             kDefaultMaxArraySize, &settings, &note, &err));
  const std::string script = slurm_job_script(command, settings);
  EXPECT_EQ(script, temp.path + "/job.sh");
  ASSERT_TRUE(write_slurm_job(settings, script, &err)) << err;
  EXPECT_EQ(read_file(script), slurm_script(settings));
  struct stat info {};
  ASSERT_EQ(::stat(script.c_str(), &info), 0);
  // The owner's execute bit is what is checked; the group's and others' bits are left open.
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  // Slurm does not create missing folders for a job's output files, so the log folder has to exist
  // before submission.
  EXPECT_TRUE(exists(temp.path + "/logs"));
  // No --slices was given, so each of the 7 tasks gets its own array task. Memory and time are
  // taken from the settings, which keeps this check independent of how requests are sized.
  EXPECT_EQ(slurm_job_summary(settings, tasks.size(), script),
            "'" + script + "': 7 tasks in 7 array tasks, each with 2 CPUs, " +
                std::to_string(settings.memory_mib) + " MiB and " +
                std::to_string(settings.time_minutes) + " minutes");

  // sbatch from PATH: one that takes it, one that does not, one that says
  // no job id, none at all.
  const std::string bin = temp.path + "/bin";
  ::mkdir(bin.c_str(), 0777);
  // The fake appends its arguments to a file, one line per call, so both the calls and their order
  // can be compared. Its answer has a cluster suffix, which must not end up in the job id.
  put_script(bin, "sbatch",
             "echo \"$@\" >>" + bin + "/took\necho '4242;cluster'\n");
  SubmittedJob job;
  bool found = false;
  {
    PathSetting path(bin);
    ASSERT_TRUE(
        submit_slurm_job(script, temp.path, settings.job_name, 7, &job, &err))
        << err;
    // The array, told its merge is queued, then the merge after any end.
    EXPECT_EQ(read_file(bin + "/took"),
              "--parsable --export=ALL,SCENARIO_SWEEP_MERGE=queued " + script +
                  "\n--parsable --dependency=afterany:4242 "
                  "--kill-on-invalid-dep=no --job-name=" +
                  settings.job_name + "-merge-4242 " + temp.path +
                  "/merge.sbatch\n");
    EXPECT_EQ(read_file(temp.path + "/merge.sbatch"), merge_script(settings));
    EXPECT_EQ(job.id, "4242");
    EXPECT_EQ(read_file(temp.path + "/" + kJobFile),
              "4242 " + settings.job_name + " 7\n");
    // Submitted, but not recorded: the message names the job.
    EXPECT_FALSE(
        submit_slurm_job(script, temp.path + "/gone", "n", 7, &job, &err));
    // The record is written under a temporary name beside its final one; the comparison stops at
    // ".part-" because what follows is not fixed by the test.
    EXPECT_EQ(err.substr(0, err.find(".part-")),
              "job 4242 was submitted, but cannot create '" + temp.path +
                  "/gone/.slurm-job.txt");
    // On a nonzero exit, sbatch's own error text is passed on with the exit status added, so the
    // user sees Slurm's reason.
    put_script(bin, "sbatch",
               "echo 'sbatch: error: Batch job submission failed: Invalid "
               "partition name specified' >&2\nexit 1\n");
    EXPECT_FALSE(submit_slurm_job(script, temp.path, "n", 7, &job, &err));
    EXPECT_EQ(err,
              "sbatch: error: Batch job submission failed: Invalid partition "
              "name specified (exit status 1)");
    // Exit status 0 is not enough: this is the sentence sbatch prints without --parsable, and an
    // id is not picked out of it. The line end shows up as \x0A in the message.
    put_script(bin, "sbatch", "echo 'Submitted batch job 12'\n");
    EXPECT_FALSE(submit_slurm_job(script, temp.path, "n", 7, &job, &err));
    EXPECT_EQ(err, "sbatch printed no job id: 'Submitted batch job 12\\x0A'");
  }
  // PATH now names a folder that does not exist, so the failure comes from starting sbatch and not
  // from its answer.
  PathSetting path(temp.path + "/nothing");
  EXPECT_FALSE(submit_slurm_job(script, temp.path, "n", 7, &job, &err));
  EXPECT_EQ(err, "cannot run sbatch: No such file or directory");
  // The record is the first job's still.
  ASSERT_TRUE(read_submitted_job(temp.path, &job, &found, &err)) << err;
  EXPECT_TRUE(found);
  // The failed submissions to this folder after the first left its record as it was, so it still
  // names 4242 with the 7 array tasks.
  EXPECT_EQ(job.id + " " + job.name + " " + std::to_string(job.tasks),
            "4242 " + settings.job_name + " 7");
  // The array taken, its merge refused: the message says how to queue it.
  PathSetting again(bin);
  // Only the call whose arguments end in merge.sbatch fails; the array's call falls through the
  // case and gets id 4300.
  put_script(bin, "sbatch",
             "case \"$*\" in *merge.sbatch) echo 'sbatch: error: "
             "QOSMaxSubmitJobPerUserLimit' >&2; exit 1;; esac\necho 4300\n");
  EXPECT_FALSE(submit_slurm_job(script, temp.path, "n", 7, &job, &err));
  EXPECT_EQ(err,
            "job 4300 was submitted, but its merge was not: sbatch: error: "
            "QOSMaxSubmitJobPerUserLimit (exit status 1); queue it with: "
            "sbatch --dependency=afterany:4300 --kill-on-invalid-dep=no "
            "--job-name=n-merge-4300 " +
                temp.path + "/merge.sbatch");
  // The record is written before the merge is queued, so it names the new array even though the
  // call returned false. A later submission can then still see that job as live.
  EXPECT_EQ(read_file(temp.path + "/" + kJobFile), "4300 n 7\n");
}

// Option values are put on #SBATCH lines, so a value that could split or extend such a line is
// refused. In row 4 the line break would otherwise start a second #SBATCH line. Options that the
// scripts set themselves are refused as well, even in the bare form "--output".
TEST(SlurmJob, TakesSbatchsOptionsThatAnSbatchLineCanHold) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..3"}, &grid, &tasks);
  const struct {
    // A pointer to member lets one table cover several string fields of the request; null sends
    // the value through sbatch_args instead.
    std::string SlurmRequest::*field;  // null: --sbatch-arg
    const char* value;
    const char* message;  // "": taken
  } kOptions[] = {
      {&SlurmRequest::constraint, "skylake|icelake&ib", ""},  // 0
      {&SlurmRequest::mail_user, "a.b@example.org", ""},      // 1
      {&SlurmRequest::account, "a b",
       "--account: an sbatch option's value may hold no blank, quote, '\\' "
       "or '$': 'a b'"},  // 2
      {&SlurmRequest::qos, "$(id)",
       "--qos: an sbatch option's value may hold no blank, quote, '\\' or "
       "'$': '$(id)'"},  // 3
      {&SlurmRequest::dependency, "afterok:1\n#SBATCH --x",
       "--dependency: an sbatch option's value may hold no blank, quote, "
       "'\\' or '$': 'afterok:1\\x0A#SBATCH --x'"},  // 4
      {nullptr, "--gres=gpu:2", ""},                 // 5
      {nullptr, "--exclusive", ""},                  // 6
      {nullptr, "gres=gpu:2",
       "--sbatch-arg: not an option of sbatch, as --name=value: "
       "'gres=gpu:2'"},  // 7
      {nullptr, "--",
       "--sbatch-arg: not an option of sbatch, as --name=value: '--'"},  // 8
      {nullptr, "--array=0-5",
       "--sbatch-arg: --array is the scripts' own; scenario-sweep sets it"},
      {nullptr, "--output",
       "--sbatch-arg: --output is the scripts' own; scenario-sweep sets it"},
      {nullptr, "--dependency=afterok:1",
       "--sbatch-arg: --dependency is the scripts' own; scenario-sweep sets "
       "it"},  // 11
  };
  for (size_t row = 0; row < sizeof kOptions / sizeof kOptions[0]; ++row) {
    const auto& o = kOptions[row];
    SlurmRequest command;
    command.out_dir = "/d";
    if (o.field == nullptr) {
      // A valid option goes first, so that the row's value is shown to be checked in second place
      // too.
      command.sbatch_args = {"--requeue", o.value};
    } else {
      command.*o.field = o.value;
    }
    SlurmSettings settings;
    std::string err, note;
    EXPECT_EQ(plan_slurm_job(command, tasks, "/sweep", "", kDefaultMaxArraySize,
                             &settings, &note, &err),
              *o.message == '\0')
        << "row " << row;
    EXPECT_EQ(err, o.message) << "row " << row;
    if (*o.message != '\0') continue;
    // The line end after the value makes sure that it closes its script line, with nothing added
    // behind it.
    EXPECT_NE(slurm_script(settings).find(std::string(o.value) + "\n"),
              std::string::npos)
        << "row " << row;
  }
}

// Runs the whole action over an output folder that may already name a job. Jobs are told apart by
// id: in row 6 job 900 has the same name and does not block. The merge has an id of its own, 813
// in row 3, and is recognised by the array's id at the end of its name.
TEST(SlurmJob, RefusesASubmissionWhileTheFoldersJobIsLive) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..3"}, &grid, &tasks);
  const struct {
    const char* record;  // slurm-job.txt before; null: none
    // In row 0 squeue would fail, yet the job is submitted: without a record there is nothing to
    // ask about. In row 7 the same kind of failure refuses the job, because not knowing counts as
    // live.
    const char* squeue;  // the fake squeue's script
    bool submitted;
    const char* message;  // when refused, after "scenario-sweep: "
  } kCases[] = {
      {nullptr, "exit 7\n", true, ""},  // 0
      {"812 sweep-f\n", "echo '812_0|RUNNING|sweep-f'\n", false,
       "job 812 of this folder is still queued or running: wait for it, or "
       "scancel it"},  // 1
      {"812 sweep-f\n", "echo '812_[1-3]|PENDING|sweep-f'\n", false,
       "job 812 of this folder is still queued or running: wait for it, or "
       "scancel it"},  // 2
      {"812 sweep-f\n",
       "echo '812_0|COMPLETED|sweep-f'; echo '813|PENDING|sweep-f-merge-812'\n",
       false,
       "job 812 of this folder is still queued or running: wait for it, or "
       "scancel it"},  // 3: its merge waits
      {"812 sweep-f\n",
       "echo '812_0|COMPLETED|sweep-f'; echo '812_1|FAILED|sweep-f'\n", true,
       ""},                                     // 4: ended, still listed
      {"812 sweep-f\n", "exit 0\n", true, ""},  // 5: no longer listed
      {"812 sweep-f\n", "echo '900_0|RUNNING|sweep-f'\n", true,
       ""},  // 6: another job of the name
      {"812 sweep-f\n",
       "echo 'squeue: error: Unable to contact slurm controller' >&2\n"
       "exit 1\n",
       false,
       "cannot ask Slurm whether job 812 of this folder is still queued or "
       "running: squeue: error: Unable to contact slurm controller (exit "
       "status 1)"},  // 7
      {"812 sweep f\n", "exit 0\n", false,
       "'%/f/slurm-job.txt' does not name a job: '812 sweep f\\x0A'"},  // 8
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    TempFolder temp;
    // The folder's last name, f, gives the job name sweep-f that the fake squeue lists.
    const std::string bin = temp.path + "/bin", out = temp.path + "/f";
    ::mkdir(bin.c_str(), 0777);
    ::mkdir(out.c_str(), 0777);
    put_script(bin, "squeue", c.squeue);
    // An empty answer from sacct leaves the decision to what squeue prints.
    put_script(bin, "sacct", "exit 0\n");
    // The limit must be answered, or a line about it could join the console text that is compared
    // exactly below.
    put_script(bin, "scontrol", "echo 'MaxArraySize = 1001'\n");
    // The file "took" proves that sbatch was called, and 4243 differs from the recorded 812, so a
    // rewritten record can be told from an old one.
    put_script(bin, "sbatch", "echo x >>" + bin + "/took\necho 4243\n");
    if (c.record != nullptr) put_file(out + "/" + kJobFile, c.record);
    PathSetting path(bin);
    SlurmRequest command;
    command.out_dir = out;
    command.submit = true;
    CapturedConsole console;
    EXPECT_EQ(
        make_slurm_job(command, grid, tasks, "/gen", console.get()).status,
        c.submitted ? 0 : 2)
        << "row " << row << ": " << console.text();
    EXPECT_EQ(exists(bin + "/took"), c.submitted) << "row " << row;
    // Seeds 1 to 3 make three array tasks, hence the 3 in the new record. A refused row must have
    // a record, since its text is turned into a string here.
    EXPECT_EQ(read_file(out + "/" + kJobFile),
              c.submitted ? std::string("4243 sweep-f 3\n") : c.record)
        << "row " << row;
    if (c.submitted) continue;
    std::string message = c.message;
    // The temporary folder's path is known only at run time, so the table writes it as '%'.
    if (message.find('%') != std::string::npos) {
      message.replace(message.find('%'), 1, temp.path);
    }
    EXPECT_EQ(console.text(), "scenario-sweep: " + message + "\n")
        << "row " << row;
    // Refused before anything is written.
    EXPECT_FALSE(exists(out + "/sweep.sbatch")) << "row " << row;
  }
}

// The record is parsed strictly, because its id is later matched against Slurm's jobs. A missing
// line end, a doubled or trailing blank, or a fourth word refuses it. So does a written task count
// of 0, which in memory means that no count was recorded.
TEST(SlurmJob, ReadsOnlyARecordOfAJobsIdNameAndTasks) {
  const struct {
    const char* text;  // of slurm-job.txt; null: none there
    // `found` says only that something is there: it is true for a malformed record, and false just
    // when the file is missing, which is no error. The count in row 9 is 2 to the power 64, one
    // more than uint64_t holds, and must be refused, not wrapped to 0.
    bool read, found;
    const char* job_or_message;
  } kRecords[] = {
      {nullptr, true, false, ""},                    // 0
      {"17 sweep-a\n", true, true, "17 sweep-a 0"},  // 1: tasks not said
      {"17 sweep-a 1001\n", true, true, "17 sweep-a 1001"},  // 2
      {"17 sweep-a", false, true, "'%' does not name a job: '17 sweep-a'"},
      {"17 sweep a\n", false, true,
       "'%' does not name a job: '17 sweep a\\x0A'"},  // 4
      {"17;$(rm -rf ~) x\n", false, true,
       "'%' does not name a job: '17;$(rm -rf ~) x\\x0A'"},  // 5
      {"0 x\n", false, true, "'%' does not name a job: '0 x\\x0A'"},
      {"", false, true, "'%' does not name a job: ''"},  // 7
      {"17 sweep-a 0\n", false, true,
       "'%' does not name a job: '17 sweep-a 0\\x0A'"},  // 8
      {"17 sweep-a 18446744073709551616\n", false, true,
       "'%' does not name a job: '17 sweep-a 18446744073709551616\\x0A'"},
      {"17 sweep-a 5 6\n", false, true,
       "'%' does not name a job: '17 sweep-a 5 6\\x0A'"},  // 10
      {"17 sweep-a \n", false, true,
       "'%' does not name a job: '17 sweep-a \\x0A'"},  // 11
  };
  for (size_t row = 0; row < sizeof kRecords / sizeof kRecords[0]; ++row) {
    const auto& r = kRecords[row];
    TempFolder temp;
    const std::string path = temp.path + "/" + kJobFile;
    if (r.text != nullptr) put_file(path, r.text);
    SubmittedJob job;
    bool found = false;
    std::string err;
    EXPECT_EQ(read_submitted_job(temp.path, &job, &found, &err), r.read)
        << "row " << row;
    EXPECT_EQ(found, r.found) << "row " << row;
    std::string expected = r.job_or_message;
    if (expected.find('%') != std::string::npos) {
      expected.replace(expected.find('%'), 1, path);
    }
    // Three outcomes are folded into one text: the error when reading fails, the job when one is
    // found, and "" when there is none.
    EXPECT_EQ(r.read ? (found ? job.id + " " + job.name + " " +
                                    std::to_string(job.tasks)
                              : "")
                     : err,
              expected)
        << "row " << row;
  }
  // A folder or a link planted in its place is no record.
  TempFolder temp;
  const std::string path = temp.path + "/" + kJobFile;
  // Reading /dev/zero would never reach an end, so the kind of file must be settled before its
  // content is read.
  ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
  SubmittedJob job;
  bool found = false;
  std::string err;
  EXPECT_FALSE(read_submitted_job(temp.path, &job, &found, &err));
  EXPECT_EQ(err, "'" + path + "' is not a file");
}

// Each refusal must leave the parent folder as it was, including an output folder that the attempt
// itself had made.
TEST(SlurmJob, ARefusedJobWritesNothingAndAShellReadsItsAdvice) {
  TempFolder temp;
  SweepGrid grid, other;
  std::vector<SweepTask> tasks, other_tasks;
  plan_grid({"seed=1..3"}, &grid, &tasks);
  plan_grid({"seed=1..4"}, &other, &other_tasks);
  // A plain file in the place of a parent folder makes row 2 fail when the log folder is created.
  put_file(temp.path + "/file", "");
  std::string err;
  bool another = false;
  // The folder "held" is first claimed by the grid of four seeds, so the three-seed grid of the
  // rows meets another sweep's sweep.txt there.
  ASSERT_TRUE(
      open_sweep_folder(temp.path + "/held", grid_text(other), &err, &another));
  const std::string held = read_file(temp.path + "/held/sweep.txt");
  // The fake tool has a folder of its own, so that it does not appear in the listing of temp.path
  // below.
  TempFolder bin;  // Slurm's word, with no Slurm around
  put_script(bin.path, "scontrol", "echo 'MaxArraySize = 1001'\n");
  PathSetting path(bin.path);
  const struct {
    const char* out;     // under the folder
    const char* script;  // under it too; "": the default
    // Status 2 stands for a request that is refused, 3 for output that could not be written.
    int status;
    const char* message;  // after "scenario-sweep: " and the folder
  } kRefused[] = {
      {"/b c", "", 2,
       "a path in a Slurm script may hold only letters, digits and "
       "._/+-=@:,~ : '%/b c'"},  // 0
      {"/new", "/none/x.sbatch", 3,
       "cannot write the script '%/none/x.sbatch': No such file or "
       "directory"},  // 1
      {"/file/sub", "", 3,
       "cannot make the folder '%/file/sub/logs': Not a directory"},  // 2
      {"/held", "", 2,
       "'%/held' holds another sweep: its sweep.txt has 'seed = 1..4' where "
       "this one has 'seed = 1..3'; use another folder"},  // 3
      {"/new", "/new", 3,
       "cannot write the script '%/new': Is a directory"},  // 4
  };
  // Replaces every '%', as a message may hold more than one. The loop ends only because the
  // folder's path holds no '%' itself.
  auto with_folder = [&](std::string text) {
    for (size_t at; (at = text.find('%')) != std::string::npos;) {
      text.replace(at, 1, temp.path);
    }
    return text;
  };
  for (size_t row = 0; row < sizeof kRefused / sizeof kRefused[0]; ++row) {
    const auto& r = kRefused[row];
    SlurmRequest command;
    command.out_dir = temp.path + r.out;
    if (*r.script != '\0') command.script = temp.path + r.script;
    CapturedConsole console;
    EXPECT_EQ(
        make_slurm_job(command, grid, tasks, "/gen", console.get()).status,
        r.status)
        << "row " << row;
    EXPECT_EQ(console.text(),
              "scenario-sweep: " + with_folder(r.message) + "\n")
        << "row " << row;
    // Rows 1 and 4 name an output folder "new" that did not exist before. In row 4 the script path
    // is that same folder, already made when the script is opened, so its absence here shows that
    // it was removed again. The rows share one parent, so a leftover would also fail the rows
    // after it.
    EXPECT_EQ(folder_entries(temp.path),
              (std::vector<std::string>{".", "..", "file", "held"}))
        << "row " << row;
  }
  EXPECT_EQ(read_file(temp.path + "/held/sweep.txt"), held);
  EXPECT_FALSE(exists(temp.path + "/held/logs"));

  SlurmRequest command;
  command.out_dir = temp.path + "/made";
  // Unlike the output folder, the script's own path may hold a blank and a quote; it only has to
  // be quoted for the shell in the advice.
  command.script = temp.path + "/x y's.sbatch";
  CapturedConsole console;
  EXPECT_EQ(make_slurm_job(command, grid, tasks, "/gen", console.get()).status,
            0);
  const std::string text = console.text();
  // The first line, the summary, is skipped. In the advice the quote is written as '\'' : close
  // the quoted text, add an escaped quote, open it again.
  EXPECT_EQ(text.substr(text.find('\n') + 1),
            "scenario-sweep: submit it with: sbatch '" + temp.path +
                "/x y'\\''s.sbatch'\n");
  EXPECT_TRUE(exists(temp.path + "/x y's.sbatch"));
}

// Submits and waits in one call, then checks the report on array tasks that ended without
// completing.
TEST(SlurmJob, AWaitNamesTheTasksNotCompletedByTheirStates) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..3"}, &grid, &tasks);
  TempFolder temp;
  const std::string bin = temp.path + "/bin", out = temp.path + "/f";
  ::mkdir(bin.c_str(), 0777);
  ::mkdir(out.c_str(), 0777);
  // Every task is listed as already ended, so there is nothing left to wait for. Slurm's
  // "CANCELLED by 0" must be reported as plain CANCELLED.
  put_script(bin, "squeue",
             "echo '4243_0|TIMEOUT|sweep-f'; echo '4243_1|COMPLETED|sweep-f'; "
             "echo '4243_2|CANCELLED by 0|sweep-f'\n");
  put_script(bin, "sacct", "exit 0\n");
  put_script(bin, "scontrol", "echo 'MaxArraySize = 1001'\n");
  put_script(bin, "sbatch", "echo 4243\n");
  PathSetting path(bin);
  SlurmRequest command;
  command.out_dir = out;
  command.submit = command.wait = true;
  CapturedConsole console;
  // The returned outcome is not checked, since it depends on the merge that follows the wait and
  // only the report matters here.
  make_slurm_job(command, grid, tasks, "/gen", console.get());
  const std::string said = console.text();
  // One task completed and two did not, at indices 0 and 2, and those become --array=0,2 in the
  // advice. The lines are searched for as one block, so their order and adjacency count, while
  // other output may come before or after.
  EXPECT_NE(said.find("scenario-sweep: job 4243: 0 pending, 0 running, 1 "
                      "completed, 2 failed (1 TIMEOUT, 1 CANCELLED) in the "
                      "queue\n"
                      "scenario-sweep: array tasks not completed: 0 TIMEOUT; "
                      "2 CANCELLED\n"
                      "scenario-sweep: submit them again: sbatch --array=0,2 " +
                      out + "/sweep.sbatch\n"),
            std::string::npos)
      << said;
}
