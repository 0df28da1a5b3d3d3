#include "sweep/sweep_status.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "run/figure_records.h"
#include "run/folder_lock.h"
#include "run/sweep_folder.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// A folder of five tasks: 0 done, 1 recorded ok but its file gone, 2
// failed, 3 being made (a partial file), 4 recorded by another grid.
struct StatusFolder {
  StatusFolder() {
    plan_grid({"seed=1..5"}, &grid, &tasks);
    SweepGrid other;
    std::vector<SweepTask> other_tasks;
    plan_grid({"seed=1..5", "n_nodes=9"}, &other, &other_tasks);
    ::mkdir((dir + "/" + kJournalFolder).c_str(), 0777);
    put_file(dir + "/" + kIdentityFile, grid_text(grid));
    const ManifestRow ok = {"ok", 4, 7, "crc32:00000001", ""};
    const ManifestRow failed = {"failed", 0, 0, "crc32:00000001", "no"};
    put_file(dir + "/" + kManifestFile,
             manifest_header() + manifest_row(grid, tasks[1], ok) +
                 manifest_row(grid, tasks[2], failed));
    put_file(dir + "/" + kJournalFolder + "/1-of-2.csv",
             manifest_header() + manifest_row(grid, tasks[0], ok) +
                 manifest_row(other, other_tasks[4], ok) +
                 "cut short,ok");  // a row being written
    put_file(dir + "/" + tasks[0].file, "1234");
    put_file(dir + "/." + tasks[3].file + ".part-4242", "12");
    put_file(dir + "/.manifest.csv.part-0123456789abcdef", "");
  }
  TempFolder temp;
  const std::string& dir = temp.path;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
};

// Runs the status action on `dir`, each Slurm tool given `tool_seconds`;
// returns its outcome, and what it wrote in *out.
ExitOutcome status_outcome(const std::string& dir, ReportFormat format,
                           double tool_seconds, std::string* out,
                           std::string* said) {
  StatusRequest command;
  command.out_dir = dir;
  command.format = format;
  TempFolder where;
  const std::string path = where.path + "/out";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0666);
  CapturedConsole console;
  const ExitOutcome outcome =
      sweep_status(command, tool_seconds, fd, console.get());
  ::close(fd);
  *out = read_file(path);
  *said = console.text();
  return outcome;
}

// Runs the status action on `dir`; returns its exit status, and what it
// wrote in *out.
int run_status(const std::string& dir, ReportFormat format, std::string* out,
               std::string* said) {
  return status_outcome(dir, format, kSlurmToolSeconds, out, said).status;
}

}  // namespace

TEST(SweepStatus, CountsDoneFailedRunningAndMissingTasks) {
  StatusFolder folder;
  // Task 3's slice of 5 is held, as a run making it holds it.
  FolderLock lock;
  std::string why;
  bool busy = false;
  ASSERT_TRUE(lock.open(folder.dir, &why, &busy)) << why;
  ASSERT_TRUE(lock.take_slice(folder.tasks[3].index % 5 + 1, 5, &why)) << why;
  lock.release_gate();
  const std::string held = read_file(folder.dir + "/" + kLockFile);
  TaskRecords records;
  FolderFigures figures;
  std::string err;
  ASSERT_TRUE(
      read_records_now(folder.dir, folder.grid, &records, &figures, &err))
      << err;
  const TaskCounts counts =
      count_tasks(folder.dir, folder.grid, folder.tasks, records, figures);
  EXPECT_EQ(counts.tasks, 5u);
  EXPECT_EQ(counts.done, 1u);
  EXPECT_EQ(counts.failed, 1u);
  EXPECT_EQ(counts.running, 1u);
  EXPECT_EQ(counts.missing, 2u);

  std::string out, said;
  EXPECT_EQ(run_status(folder.dir, ReportFormat::kTable, &out, &said), 2);
  EXPECT_EQ(out, "tasks: 5 in all, 1 done, 1 failed, 1 running, 2 missing\n");
  EXPECT_EQ(said, "");
  // Nothing was written or taken: the lock file, the journal as they were.
  EXPECT_EQ(read_file(folder.dir + "/" + kLockFile), held);
  std::string taken;
  EXPECT_TRUE(lock.take_slice(folder.tasks[3].index % 5 + 1, 5, &taken))
      << taken;
  EXPECT_TRUE(exists(folder.dir + "/" + kJournalFolder + "/1-of-2.csv"));

  // A folder of no sweep, or with a journal that is no manifest.
  EXPECT_EQ(run_status(folder.dir + "/none", ReportFormat::kTable, &out, &said),
            2);
  EXPECT_EQ(said, "scenario-sweep: cannot open '" + folder.dir +
                      "/none/sweep.txt': No such file or directory\n");
  put_file(folder.dir + "/" + kJournalFolder + "/2-of-2.csv", "what,ever\n");
  EXPECT_EQ(run_status(folder.dir, ReportFormat::kJson, &out, &said), 2);
  EXPECT_EQ(out, "");
}

// A partial file is a running task's only while a run holds its slice: a
// run killed outright leaves the file, but not its lock.
TEST(SweepStatus, APartialFileRunsOnlyWhileARunHoldsItsSlice) {
  const struct {
    const char* holder;
    uint32_t index, count;  // the slice held; count 0: none, or a merge
    bool merge, lock_file;
    uint64_t running;
  } kHolders[] = {
      {"none: a run killed outright", 0, 0, false, false, 0},  // 0
      {"a lock file no one holds", 0, 0, false, true, 0},      // 1
      {"task 3's slice", 4, 5, false, true, 1},                // 2
      {"another slice of 5", 2, 5, false, true, 0},            // 3
      {"the whole grid's run", 1, 1, false, true, 1},          // 4
      {"slice 2 of 2, task 3's", 2, 2, false, true, 1},        // 5
      {"slice 1 of 2", 1, 2, false, true, 0},                  // 6
      {"a merge", 0, 0, true, true, 0},                        // 7
  };
  for (size_t row = 0; row < sizeof kHolders / sizeof kHolders[0]; ++row) {
    const auto& h = kHolders[row];
    StatusFolder folder;
    ASSERT_EQ(folder.tasks[3].index, 3u);
    FolderLock lock;
    std::string err;
    bool busy = false;
    if (h.lock_file) {
      ASSERT_TRUE(lock.open(folder.dir, &err, &busy)) << "row " << row;
      if (h.merge) {
        ASSERT_TRUE(lock.take_whole(&err)) << "row " << row;
      } else if (h.count != 0) {
        ASSERT_TRUE(lock.take_slice(h.index, h.count, &err)) << "row " << row;
      }
      lock.release_gate();
    }
    TaskRecords records;
    FolderFigures figures;
    ASSERT_TRUE(
        read_records_now(folder.dir, folder.grid, &records, &figures, &err))
        << "row " << row << ": " << err;
    const TaskCounts counts =
        count_tasks(folder.dir, folder.grid, folder.tasks, records, figures);
    EXPECT_EQ(counts.running, h.running) << "row " << row << ": " << h.holder;
    EXPECT_EQ(counts.missing, 3 - h.running)
        << "row " << row << ": " << h.holder;
    std::string out, said;
    EXPECT_EQ(run_status(folder.dir, ReportFormat::kTable, &out, &said), 2)
        << "row " << row;
    EXPECT_EQ(out, "tasks: 5 in all, 1 done, 1 failed, " +
                       std::to_string(h.running) + " running, " +
                       std::to_string(3 - h.running) + " missing\n")
        << "row " << row << ": " << h.holder;
    // Probing takes nothing and makes no lock file.
    EXPECT_EQ(exists(folder.dir + "/" + kLockFile), h.lock_file)
        << "row " << row;
  }
}

// A task is done as merge has it, with documents kept or not: its ok row
// holds while its document is there, of its size, or, without documents,
// while a record of its figures is (figures.rec's or a slice's). Tasks 0
// and 1 done (rows in manifest.csv and in a journal), 2 without its
// document or figures, 3 with a document of another size or figures of
// other parameters, 4 failed.
TEST(SweepStatus, CountsATaskDoneByItsRowAndWhatItKeeps) {
  for (const bool keep : {true, false}) {
    const char* row = keep ? "documents kept" : "documents = none";
    TempFolder temp;
    const std::string& dir = temp.path;
    SweepGrid grid;
    std::vector<SweepTask> tasks;
    std::vector<std::string> settings = {"seed=1..5"};
    if (!keep) settings.push_back("documents=none");
    plan_grid(settings, &grid, &tasks);
    ASSERT_EQ(grid.keep_documents, keep) << row;
    const std::string journal = dir + "/" + kJournalFolder;
    ::mkdir(journal.c_str(), 0777);
    put_file(dir + "/" + kIdentityFile, grid_text(grid));
    const ManifestRow ok = {"ok", 4, 7, "crc32:00000001", ""};
    const ManifestRow failed = {"failed", 0, 0, "crc32:00000001", "no"};
    put_file(dir + "/" + kManifestFile,
             manifest_header() + manifest_row(grid, tasks[0], ok) +
                 manifest_row(grid, tasks[4], failed));
    put_file(journal + "/1-of-2.csv", manifest_header() +
                                          manifest_row(grid, tasks[1], ok) +
                                          manifest_row(grid, tasks[2], ok) +
                                          manifest_row(grid, tasks[3], ok));
    if (keep) {
      put_file(dir + "/" + tasks[0].file, "1234");
      put_file(dir + "/" + tasks[1].file, "1234");
      put_file(dir + "/" + tasks[3].file, "12345");
    } else {
      const TaskResult figures;
      std::string merged = figure_records_header(kRecordedMinOverlap);
      encode_figure_record(tasks[0].index, task_parameters(grid, tasks[0]),
                           figures, &merged);
      put_file(dir + "/" + kFigureRecordsFile, merged);
      std::string slice = figure_records_header(kRecordedMinOverlap);
      encode_figure_record(tasks[1].index, task_parameters(grid, tasks[1]),
                           figures, &slice);
      encode_figure_record(tasks[3].index, task_parameters(grid, tasks[3]) + 1,
                           figures, &slice);
      put_file(journal + "/1-of-2.rec", slice);
    }
    std::string out, said;
    EXPECT_EQ(run_status(dir, ReportFormat::kTable, &out, &said), 2) << row;
    EXPECT_EQ(out, "tasks: 5 in all, 2 done, 1 failed, 0 running, 2 missing\n")
        << row;
    EXPECT_EQ(said, "") << row;

    // The rest made and the failed task's row made ok: every task done.
    put_file(journal + "/2-of-2.csv", manifest_header() +
                                          manifest_row(grid, tasks[2], ok) +
                                          manifest_row(grid, tasks[3], ok) +
                                          manifest_row(grid, tasks[4], ok));
    if (keep) {
      for (const size_t i : {2, 3, 4})
        put_file(dir + "/" + tasks[i].file, "abcd");
    } else {
      std::string slice = figure_records_header(kRecordedMinOverlap);
      for (const size_t i : {2, 3, 4}) {
        encode_figure_record(tasks[i].index, task_parameters(grid, tasks[i]),
                             TaskResult(), &slice);
      }
      put_file(journal + "/2-of-2.rec", slice);
    }
    EXPECT_EQ(run_status(dir, ReportFormat::kTable, &out, &said), 0) << row;
    EXPECT_EQ(out, "tasks: 5 in all, 5 done, 0 failed, 0 running, 0 missing\n")
        << row;
    // A slice's damaged figure records are refused, as merge refuses them;
    // with documents kept, they are not read.
    put_file(journal + "/3-of-3.rec", "not records");
    EXPECT_EQ(run_status(dir, ReportFormat::kTable, &out, &said), keep ? 0 : 2)
        << row;
  }
}

TEST(SweepStatus, ReportsAsTextCsvAndJson) {
  TaskCounts counts;
  counts.tasks = 12345;
  counts.done = 12000;
  counts.running = 45;
  counts.missing = 300;
  JobStatus queued;
  queued.job = {"81", "sweep-big"};
  queued.asked = true;
  queued.state.source = JobSource::kQueue;
  queued.state.pending = 1000;
  queued.state.running = 2;
  queued.state.completed = 3;
  queued.state.merges = 1;
  JobStatus unknown = queued;
  unknown.asked = false;
  unknown.error = "squeue: error: \"no\", it said";
  const struct {
    ReportFormat format;
    const JobStatus* job;
    const char* text;
  } kReports[] = {
      {ReportFormat::kTable, nullptr,
       "tasks: 12,345 in all, 12,000 done, 0 failed, 45 running, 300 "
       "missing\n"},  // 0
      {ReportFormat::kTable, &queued,
       "tasks: 12,345 in all, 12,000 done, 0 failed, 45 running, 300 "
       "missing\n"
       "slurm job 81 (sweep-big): 1,000 pending, 2 running, 3 completed, 0 "
       "failed in the queue; the merge is yet to run\n"},  // 1
      {ReportFormat::kCsv, nullptr,
       "tasks,done,failed,running,missing,job,job_name,job_state,job_tasks,"
       "job_pending,job_running,job_completed,job_failed,job_unknown,"
       "job_merges,job_note\n"
       "12345,12000,0,45,300,,,,,,,,,,,\n"},  // 2
      {ReportFormat::kCsv, &unknown,
       "tasks,done,failed,running,missing,job,job_name,job_state,job_tasks,"
       "job_pending,job_running,job_completed,job_failed,job_unknown,"
       "job_merges,job_note\n"
       "12345,12000,0,45,300,81,sweep-big,unknown,,,,,,,,\"squeue: error: "
       "\"\"no\"\", it said\"\n"},  // 3
      {ReportFormat::kJson, nullptr,
       "{\"tasks\": 12345, \"done\": 12000, \"failed\": 0, \"running\": 45, "
       "\"missing\": 300, \"job\": null}\n"},  // 4
      {ReportFormat::kJson, &queued,
       "{\"tasks\": 12345, \"done\": 12000, \"failed\": 0, \"running\": 45, "
       "\"missing\": 300, \"job\": {\"id\": \"81\", \"name\": \"sweep-big\", "
       "\"state\": \"queue\", \"tasks\": null, \"pending\": 1000, "
       "\"running\": 2, \"completed\": 3, \"failed\": 0, \"unknown\": 0, "
       "\"merges\": 1, \"note\": \"\"}}\n"},
      {ReportFormat::kJson, &unknown,
       "{\"tasks\": 12345, \"done\": 12000, \"failed\": 0, \"running\": 45, "
       "\"missing\": 300, \"job\": {\"id\": \"81\", \"name\": \"sweep-big\", "
       "\"state\": \"unknown\", \"tasks\": null, \"pending\": null, "
       "\"running\": null, \"completed\": null, \"failed\": null, "
       "\"unknown\": null, \"merges\": null, \"note\": "
       "\"squeue: error: \\\"no\\\", it said\"}}\n"},  // 6
  };
  for (size_t row = 0; row < sizeof kReports / sizeof kReports[0]; ++row) {
    EXPECT_EQ(status_report(counts, kReports[row].job, kReports[row].format),
              kReports[row].text)
        << "row " << row;
  }
}

TEST(SweepStatus, ExitStatusSaysWhetherEveryTaskIsDone) {
  const struct {
    uint64_t done, failed, running, missing;
    int status;
  } kCases[] = {
      {4, 0, 0, 0, 0}, {3, 1, 0, 0, 2}, {2, 1, 1, 0, 2},
      {3, 0, 1, 0, 4}, {3, 0, 0, 1, 4}, {0, 0, 0, 0, 0},
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    TaskCounts counts;
    counts.done = c.done;
    counts.failed = c.failed;
    counts.running = c.running;
    counts.missing = c.missing;
    counts.tasks = c.done + c.failed + c.running + c.missing;
    EXPECT_EQ(status_exit(counts).status, c.status) << "row " << row;
  }
}

TEST(SweepStatus, ASqueueThatDoesNotAnswerIsCutShort) {
  StatusFolder folder;
  put_file(folder.dir + "/" + kJobFile, "5 sweep-a\n");
  TempFolder bin;
  PathSetting path(bin.path);
  const struct {
    const char* squeue;
    double seconds;
    ExitOutcome outcome;
    const char* said;
    const char* report;  // its second line
  } kCases[] = {
      // Said in one line; the tasks give the exit status (one failed).
      {"exec /bin/sleep 60\n", 1, kRefused,
       "scenario-sweep: cannot ask Slurm: squeue did not answer in 1 s\n",
       "slurm job 5 (sweep-a): cannot ask Slurm: squeue did not answer in 1 "
       "s\n"},  // 0
      // A stop while it waits ends the status by it, writing nothing.
      {"kill -TERM $PPID\nexec /bin/sleep 60\n", kSlurmToolSeconds,
       stopped_by(SIGTERM), "", ""},  // 1
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    put_script(bin.path, "squeue", kCases[row].squeue);
    std::string out, said;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(status_outcome(folder.dir, ReportFormat::kTable,
                             kCases[row].seconds, &out, &said),
              kCases[row].outcome)
        << "row " << row;
    EXPECT_LT(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count(),
        20)
        << "row " << row;
    EXPECT_EQ(said, kCases[row].said) << "row " << row;
    const size_t second = out.find('\n') + 1;
    EXPECT_EQ(out.substr(second == 0 ? out.size() : second), kCases[row].report)
        << "row " << row;
  }
}

TEST(SweepStatus, AnArraySlurmKnowsInPartAddsUpToItsTasks) {
  StatusFolder folder;
  TempFolder bin;
  PathSetting path(bin.path);
  const struct {
    const char* record;  // slurm-job.txt
    const char* squeue;  // what the fake squeue prints
    const char* sacct;
    const char* report;  // the report's second line, or what is said
  } kCases[] = {
      // The queue forgot part of an ended array of 1,001 tasks.
      {"5 sweep-a 1001\n", "echo '5_[0-235]|COMPLETED|sweep-a'", "exit 1",
       "slurm job 5 (sweep-a): 236 of the array's 1,001 tasks in the queue: "
       "0 pending, 0 running, 236 completed, 0 failed; 765 unknown\n"},  // 0
      // The accounting too may know only some.
      {"5 sweep-a 1001\n", "exit 0",
       "echo '5_[0-9]|COMPLETED|sweep-a'; echo '5_10|FAILED|sweep-a'",
       "slurm job 5 (sweep-a): 11 of the array's 1,001 tasks by the "
       "accounting: 0 pending, 0 running, 10 completed, 1 failed (1 FAILED); "
       "990 unknown\n"},  // 1
      // A range past the array is cut to its tasks, not wrapped to none.
      {"5 sweep-a 1001\n", "echo '5_[0-18446744073709551615]|PENDING|sweep-a'",
       "exit 1",
       "slurm job 5 (sweep-a): 1,001 pending, 0 running, 0 completed, 0 "
       "failed in the queue\n"},  // 2
      // A record of before the tasks were kept: the counts as Slurm has them.
      {"5 sweep-a\n", "echo '5_[0-235]|COMPLETED|sweep-a'", "exit 1",
       "slurm job 5 (sweep-a): 0 pending, 0 running, 236 completed, 0 failed "
       "in the queue\n"},  // 3
      {"5 sweep-a\n", "echo '5_[0-18446744073709551615]|PENDING|sweep-a'",
       "exit 1",
       "slurm job 5 (sweep-a): 18,446,744,073,709,551,615 pending, 0 "
       "running, 0 completed, 0 failed in the queue\n"},  // 4
      // A bound past 64 bits is not understood: the job's state unknown.
      {"5 sweep-a 1001\n", "echo '5_[0-18446744073709551616]|PENDING|sweep-a'",
       "exit 1",
       "slurm job 5 (sweep-a): cannot ask Slurm: line 1 of Slurm's answer "
       "is not a job's state: '5_[0-18446744073709551616]|PENDING|sweep-a'"
       "\n"},  // 5
      // squeue's escape sequences are shown, on the console and in the
      // report.
      {"5 sweep-a 1001\n",
       "printf 'squeue: \\033[2J\\033]0;x\\007\\n' >&2; exit 1", "exit 1",
       "scenario-sweep: cannot ask Slurm: squeue: \\x1B[2J\\x1B]0;x\\x07 "
       "(exit status 1)\n"},  // 6: what is said
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    const auto& c = kCases[row];
    put_file(folder.dir + "/" + kJobFile, c.record);
    put_script(bin.path, "squeue", std::string(c.squeue) + "\n");
    put_script(bin.path, "sacct", std::string(c.sacct) + "\n");
    std::string out, said;
    run_status(folder.dir, ReportFormat::kTable, &out, &said);
    const size_t second = out.find('\n') + 1;
    EXPECT_EQ(row == 6
                  ? said
                  : out.substr(second, out.find('\n', second) + 1 - second),
              c.report)
        << "row " << row;
  }
  // In CSV and JSON the figures add up to the array's tasks.
  put_file(folder.dir + "/" + kJobFile, "5 sweep-a 1001\n");
  put_script(bin.path, "squeue", "echo '5_[0-235]|COMPLETED|sweep-a'\n");
  std::string out, said;
  run_status(folder.dir, ReportFormat::kCsv, &out, &said);
  EXPECT_EQ(out.substr(out.find('\n') + 1),
            "5,1,1,0,3,5,sweep-a,queue,1001,0,0,236,0,765,0,\n");
  run_status(folder.dir, ReportFormat::kJson, &out, &said);
  EXPECT_NE(out.find("\"tasks\": 1001, \"pending\": 0, \"running\": 0, "
                     "\"completed\": 236, \"failed\": 0, \"unknown\": 765, "
                     "\"merges\": 0"),
            std::string::npos)
      << out;
}

TEST(SweepStatus, NamesTheTasksNotCompletedAndHowToSubmitThemAgain) {
  StatusFolder folder;
  TempFolder bin;
  PathSetting path(bin.path);
  put_file(folder.dir + "/" + kJobFile, "5 sweep-a 8\n");
  // Gone from the queue; the accounting has each task's end.
  put_script(bin.path, "squeue", "exit 0\n");
  put_script(bin.path, "sacct",
             "printf '%s\\n' '5_0|COMPLETED|sweep-a' '5_1|TIMEOUT|sweep-a' "
             "'5_2|TIMEOUT|sweep-a' '5_3|OUT_OF_MEMORY|sweep-a' "
             "'5_4|COMPLETED|sweep-a' '5_5|CANCELLED by 1000|sweep-a' "
             "'5_6|NODE_FAIL|sweep-a' '5_7|TIMEOUT|sweep-a'\n");
  std::string out, said;
  run_status(folder.dir, ReportFormat::kTable, &out, &said);
  EXPECT_EQ(out.substr(out.find('\n') + 1),
            "slurm job 5 (sweep-a): 0 pending, 0 running, 2 completed, 6 "
            "failed (3 TIMEOUT, 1 OUT_OF_MEMORY, 1 CANCELLED, 1 NODE_FAIL) by "
            "the accounting\n"
            "array tasks not completed: 1-2,7 TIMEOUT; 3 OUT_OF_MEMORY; 5 "
            "CANCELLED; 6 NODE_FAIL\n"
            "submit them again: sbatch --array=1-3,5-7 " +
                folder.dir + "/sweep.sbatch\n");

  // Tasks the queue does not list (one cancelled while pending) are
  // submitted again once none is pending or running.
  const struct {
    const char* squeue;
    const char* lines;  // after the job's line
  } kGaps[] = {
      {"echo '5_[1-2]|COMPLETED|sweep-a'; echo '5_4|TIMEOUT|sweep-a'",
       "array tasks not completed: 0,3,5-7 UNKNOWN; 4 TIMEOUT\n"
       "submit them again: sbatch --array=0,3-7 %\n"},  // 0
      {"echo '5_[1-2]|COMPLETED|sweep-a'; echo '5_4|TIMEOUT|sweep-a'; "
       "echo '5_7|RUNNING|sweep-a'",
       "array tasks not completed: 0,3,5-6 UNKNOWN; 4 TIMEOUT; 7 RUNNING\n"
       "submit them again: sbatch --array=4 %\n"},  // 1
      // Slurm knows none of them: the folder's figures say it.
      {"exit 0", ""},  // 2
  };
  put_script(bin.path, "sacct", "exit 1\n");
  for (size_t row = 0; row < sizeof kGaps / sizeof kGaps[0]; ++row) {
    put_script(bin.path, "squeue", std::string(kGaps[row].squeue) + "\n");
    std::string lines = kGaps[row].lines;
    if (!lines.empty()) {
      lines.replace(lines.find('%'), 1, folder.dir + "/sweep.sbatch");
    }
    run_status(folder.dir, ReportFormat::kTable, &out, &said);
    const size_t third = out.find('\n', out.find('\n') + 1) + 1;
    EXPECT_EQ(third == 0 ? out : out.substr(third), lines) << "row " << row;
  }
}
