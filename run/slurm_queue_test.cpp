/*
 * Checks the path from Slurm's job lines to counts, id lists and messages. Two tests hand text
 * straight to read_job_states and compare the counts or the refusal. Two more write small shell
 * scripts named squeue and sacct into a temporary folder and call ask_slurm, which covers starting
 * the tools, falling back to sacct, error text and the time limit. The last fills an ArrayState
 * from text and checks the wording and the ids to submit again. Most cases sit in tables whose row
 * number is printed when a check fails.
 */
#include "run/slurm_queue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/file_text.h"
#include "tests/sweep_fixture.h"

namespace {

// The figures of a state as one text: "P/R/C/F/M".
std::string figures(const ArrayState& s) {
  // One string compares five counts at once: "11/0/0/0/0" is eleven pending and nothing else.
  // `unknown`, `tasks` and the id lists are not part of it, so a test that cares for those has to
  // check them itself.
  return std::to_string(s.pending) + "/" + std::to_string(s.running) + "/" +
         std::to_string(s.completed) + "/" + std::to_string(s.failed) + "/" +
         std::to_string(s.merges);
}

// Seconds since `start`.
double since(std::chrono::steady_clock::time_point start) {
  // The steady clock never goes back, so a change of the system's time during a test cannot
  // distort the measured span.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

// Whether the process whose id the file at `path` holds has ended (gone, or
// a zombie no one reaped yet), waiting up to 10 s for it.
bool ended(const std::string& path) {
  // The scripts write the id with echo, so it is cut at the newline before it goes into a /proc
  // path.
  const std::string pid = read_file(path).substr(0, read_file(path).find('\n'));
  for (int i = 0; i < 1000; ++i) {
    const std::string stat = read_file("/proc/" + pid + "/stat");
    // The second field of stat is the program's name in parentheses and may itself hold spaces or
    // a ')'. Searching from the end finds the one that closes it, and the state letter follows: ")
    // Z " is a zombie.
    const size_t paren = stat.rfind(')');
    if (stat.empty() || (paren != std::string::npos &&
                         stat.compare(paren + 1, 3, " Z ") == 0)) {
      return true;
    }
    // A kill takes effect a little after it is sent, hence the polling: 1000 rounds of 10 ms make
    // up the 10 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(SlurmQueue, ReadsTheArraysTasksByStateAndItsMerges) {
  // Row 4 ends in "\r\n" and still reads; its COMPLETING counts as running, and "CANCELLED by 0"
  // as failed along with FAILED, TIMEOUT and OUT_OF_MEMORY, which makes 4. In row 5 the ids 8120
  // and 81 must not pass for 812, a merge counts by its full name, and the bare "812|REQUEUED" is
  // the one pending.
  const struct {
    const char* text;  // of job 812, its merge named sweep-a-merge-812
    const char* figures;
  } kAnswers[] = {
      {"", "0/0/0/0/0"},                                                // 0
      {"\n  \n", "0/0/0/0/0"},                                          // 1
      {"812_0|RUNNING|sweep-a\n812_1|PENDING|sweep-a\n", "1/1/0/0/0"},  // 2
      // squeue without --array, a cap on those at once, a step.
      {"812_[2-5,9%2]|PENDING|sweep-a\n812_[10-20:2]|PENDING|sweep-a",
       "11/0/0/0/0"},  // 3: 4 + 1 + 6
      {"812_0|COMPLETED|sweep-a\n812_1|FAILED|sweep-a\n"
       "812_2|TIMEOUT|sweep-a\n812_3|CANCELLED by 0|sweep-a\n"
       "812_4|OUT_OF_MEMORY|sweep-a\n812_5|COMPLETING|sweep-a\r\n",
       "0/1/1/4/0"},  // 4
      // The merge waits, an old one ended, another job's waits; other
      // jobs of the same name.
      {"813|PENDING|sweep-a-merge-812\n800|COMPLETED|sweep-a-merge-812\n"
       "701|PENDING|sweep-a-merge-700\n"
       "8120_1|RUNNING|sweep-a\n81_1|RUNNING|sweep-a\n812|REQUEUED|sweep-a\n",
       "1/0/0/0/1"},                           // 5
      {"812_7|SUSPENDED|x|y\n", "0/1/0/0/0"},  // 6: a name with a bar
  };
  for (size_t row = 0; row < sizeof kAnswers / sizeof kAnswers[0]; ++row) {
    // A new state for each row, so that no count can carry over from the row before.
    ArrayState state;
    std::string err;
    EXPECT_TRUE(read_job_states(kAnswers[row].text, "812", 0,
                                "sweep-a-merge-812", &state, &err))
        << "row " << row << ": " << err;
    EXPECT_EQ(figures(state), kAnswers[row].figures) << "row " << row;
  }

  // One defect a row: no bar, a state Slurm lacks, a range from high to low, an unclosed bracket,
  // a step of 0, an id that is no number, and a tool's error text in place of an answer. The
  // second row has its bad line after a good one, which shows that the message counts lines from 1
  // and quotes the bad one.
  const struct {
    const char* text;
    const char* message;
  } kRefused[] = {
      {"812_0 RUNNING\n",
       "line 1 of Slurm's answer is not a job's state: '812_0 RUNNING'"},
      {"812_0|RUNNING|a\n812_1|DANCING|a\n",
       "line 2 of Slurm's answer is not a job's state: '812_1|DANCING|a'"},
      {"812_[3-1]|PENDING|a\n",
       "line 1 of Slurm's answer is not a job's state: '812_[3-1]|PENDING|a'"},
      {"812_[1-|PENDING|a\n",
       "line 1 of Slurm's answer is not a job's state: '812_[1-|PENDING|a'"},
      {"812_[1-9:0]|PENDING|a\n",
       "line 1 of Slurm's answer is not a job's state: "
       "'812_[1-9:0]|PENDING|a'"},
      {"812_x|PENDING|a\n",
       "line 1 of Slurm's answer is not a job's state: '812_x|PENDING|a'"},
      {"slurm_load_jobs error: Unable to contact slurm controller\n",
       "line 1 of Slurm's answer is not a job's state: 'slurm_load_jobs "
       "error: Unable to contact slurm controller'"},
  };
  for (const auto& r : kRefused) {
    ArrayState state;
    std::string err;
    EXPECT_FALSE(read_job_states(r.text, "812", 0, "m", &state, &err))
        << r.text;
    EXPECT_EQ(err, r.message);
  }
}

TEST(SlurmQueue, ArrayRangesCountOnlyTheArraysTasks) {
  // `size` cuts ranges to ids below it: in row 2, "0-3,5,7-9" with size 8 leaves 0-3, 5 and 7, so
  // 6; in row 5, from 5 in steps of 2 below 10 come 5, 7 and 9, so 3. Row 4 spans 2^64 ids, one
  // more than 64 bits can count, and row 6 passes the limit by adding one id to a full count; both
  // must stay at UINT64_MAX and not wrap to 0. Row 7 is refused although size would have cut the
  // range, since its upper end does not fit 64 bits.
  const struct {
    const char* id;  // of job 123, its tasks pending
    uint64_t size;   // the array's tasks; 0: not known
    // What read_job_states returns. An id outside the array, as in rows 14 and 18, is still well
    // formed: it reads as true and counts nothing.
    bool read;
    uint64_t pending;
  } kRanges[] = {
      {"123_[0-3]", 10, true, 4},                               // 0
      {"123_[0-3,5,7-9%4]", 10, true, 8},                       // 1
      {"123_[0-3,5,7-9%4]", 8, true, 6},                        // 2
      {"123_[0-18446744073709551615]", 1001, true, 1001},       // 3
      {"123_[0-18446744073709551615]", 0, true, UINT64_MAX},    // 4
      {"123_[5-18446744073709551615:2]", 10, true, 3},          // 5
      {"123_[0-18446744073709551614,7]", 0, true, UINT64_MAX},  // 6
      {"123_[0-18446744073709551616]", 1001, false, 0},         // 7
      {"123_[18446744073709551616]", 0, false, 0},              // 8
      {"123_[5-2]", 10, false, 0},                              // 9
      {"123_[]", 10, false, 0},                                 // 10
      {"123_[0-3,]", 10, false, 0},                             // 11
      {"123_[-3]", 10, false, 0},                               // 12
      {"123_7", 10, true, 1},                                   // 13
      {"123_10", 10, true, 0},                                  // 14
      {"123_18446744073709551615", 0, true, 1},                 // 15
      {"123_18446744073709551616", 0, false, 0},                // 16
      {"123", 10, true, 1},                                     // 17
      {"123_[10-20]", 10, true, 0},                             // 18
  };
  for (size_t row = 0; row < sizeof kRanges / sizeof kRanges[0]; ++row) {
    const auto& r = kRanges[row];
    ArrayState state;
    std::string err;
    EXPECT_EQ(read_job_states(std::string(r.id) + "|PENDING|a\n", "123", r.size,
                              "m", &state, &err),
              r.read)
        << "row " << row << ": " << err;
    // Checked for refused rows too, where pending must still be 0.
    EXPECT_EQ(state.pending, r.pending) << "row " << row;
  }
}

TEST(SlurmQueue, AsksSqueueThenSacctWithoutAShell) {
  TempFolder temp;
  // ask_slurm finds its tools by name on PATH, so rewriting a script in this folder changes what
  // the next call gets as its answer.
  PathSetting path(temp.path);
  ArrayState state;
  std::string err;
  // squeue's words as it got them; the array in the queue.
  put_script(
      temp.path, "squeue",
      "printf '%s\\n' \"$@\" >" + temp.path +
          "/asked\n"
          "echo '5_0|RUNNING|sweep-a'; echo '6|PENDING|sweep-a-merge-5'\n");
  ASSERT_TRUE(ask_slurm("5", "sweep-a", 0, kSlurmToolSeconds, &state, &err))
      << err;
  EXPECT_EQ(state.source, JobSource::kQueue);
  EXPECT_EQ(figures(state), "0/1/0/0/1");
  EXPECT_EQ(array_state_text(state),
            "0 pending, 1 running, 0 completed, 0 failed in the queue; the "
            "merge is yet to run");
  std::string asked;
  EXPECT_TRUE(read_file_text(temp.path + "/asked", 1000, &asked, &err));
  // The script printed each argument on a line of its own, so this shows where one argument ends
  // and the next begins. The '|' and '%' of the format arrive untouched, which a shell in between
  // would not have allowed, and both job names travel in one --name.
  EXPECT_EQ(asked,
            "--noheader\n--array\n--states=all\n--name=sweep-a,sweep-a-merge-"
            "5\n"
            "--format=%i|%T|%j\n");

  // Gone from the queue: sacct says how it ended, or cannot.
  put_script(temp.path, "squeue", "exit 0\n");
  put_script(temp.path, "sacct",
             "echo '5_0|COMPLETED|sweep-a'; echo '5_1|NODE_FAIL|sweep-a'\n");
  // An empty answer with exit status 0 is what sends ask_slurm on to sacct. The same `state`
  // serves all calls here, so the running task and the merge of the first answer must be gone
  // after this one.
  ASSERT_TRUE(ask_slurm("5", "sweep-a", 0, kSlurmToolSeconds, &state, &err))
      << err;
  EXPECT_EQ(state.source, JobSource::kAccounting);
  EXPECT_EQ(array_state_text(state),
            "0 pending, 0 running, 1 completed, 1 failed (1 NODE_FAIL) by the "
            "accounting");
  put_script(temp.path, "sacct",
             "echo 'sacct: error: Slurm accounting storage is disabled' >&2\n"
             "exit 1\n");
  // A failing sacct does not fail the call: squeue did answer, so the result is kGone with sacct's
  // message as its note. That message already starts with "sacct: ", and the prefix is not put
  // there twice.
  ASSERT_TRUE(ask_slurm("5", "sweep-a", 0, kSlurmToolSeconds, &state, &err))
      << err;
  EXPECT_EQ(state.source, JobSource::kGone);
  EXPECT_EQ(array_state_text(state),
            "no longer in the queue; sacct: error: Slurm accounting storage "
            "is disabled (exit status 1)");
  put_script(temp.path, "sacct",
             "printf 'sacct: \\033]0;owned\\007\\n' >&2; exit 1\n");
  ASSERT_TRUE(ask_slurm("5", "sweep-a", 0, kSlurmToolSeconds, &state, &err))
      << err;
  // Octal 033 and 007 are the bytes 0x1B and 0x07. They come out as visible text, so the note
  // cannot steer the terminal it is printed on.
  EXPECT_EQ(state.note, "sacct: \\x1B]0;owned\\x07 (exit status 1)");
  put_script(temp.path, "sacct", "exit 0\n");  // a job it never knew
  ASSERT_TRUE(ask_slurm("5", "sweep-a", 0, kSlurmToolSeconds, &state, &err))
      << err;
  // sacct succeeded without a line, so there is no reason to give; the note of the call before
  // must not linger.
  EXPECT_EQ(array_state_text(state), "no longer in the queue");

  // Slurm out of reach, squeue killed, an answer of another form, none.
  const struct {
    // The first message keeps its own "squeue: ", while the second gets it added. The script
    // killed by signal 9 wrote nothing, so the signal alone explains it. The last script exits 0,
    // yet its answer cannot be read, and that fails the call as well. sacct is still in the folder
    // during these rows, but a failed squeue is reported and not passed over in its favour.
    const char* squeue;
    const char* message;
  } kFailures[] = {
      {"echo 'squeue: error: Unable to contact slurm controller' >&2\nexit 1\n",
       "squeue: error: Unable to contact slurm controller (exit status 1)"},
      {"echo 'slurm_load_jobs error: Socket timed out' >&2\nexit 1\n",
       "squeue: slurm_load_jobs error: Socket timed out (exit status 1)"},
      {"kill -9 $$\n", "squeue (stopped by signal 9)"},
      // Its escape sequences shown, not passed on to a terminal.
      {"printf 'squeue: \\033[2J\\033]0;x\\007\\233\\r\\n' >&2; exit 2\n",
       "squeue: \\x1B[2J\\x1B]0;x\\x07\\x9B\\x0D (exit status 2)"},
      {"echo '5_0 RUNNING'\n",
       "line 1 of Slurm's answer is not a job's state: '5_0 RUNNING'"},
  };
  for (const auto& f : kFailures) {
    put_script(temp.path, "squeue", f.squeue);
    EXPECT_FALSE(ask_slurm("5", "sweep-a", 0, kSlurmToolSeconds, &state, &err))
        << f.squeue;
    EXPECT_EQ(err, f.message);
  }
  ::unlink((temp.path + "/squeue").c_str());
  // With the script unlinked there is nothing to start, and the message carries the system's
  // reason in place of an exit status.
  EXPECT_FALSE(ask_slurm("5", "sweep-a", 0, kSlurmToolSeconds, &state, &err));
  EXPECT_EQ(err, "cannot run squeue: No such file or directory");
}

TEST(SlurmQueue, CutsAToolPastItsTimeWithAllItStarted) {
  TempFolder temp;
  PathSetting path(temp.path);
  const std::string started = temp.path + "/started";
  const struct {
    // In row 1 the shell is gone at once and its line would be a valid answer, but the sleep holds
    // the output open, so the call has to run into its limit. In row 2 the sleep inherits the
    // ignored SIGTERM from the shell, so both processes outlast the first signal.
    const char* squeue;  // each starts a sleep far past the limit
  } kSlow[] = {
      {"exec /bin/sleep 60 & echo $! >started; wait\n"},  // 0
      // 1: ends at once, and what it started keeps its standard output.
      {"/bin/sleep 60 & echo $! >started; echo '5_0|RUNNING|sweep-a'\n"},
      // 2: deaf to SIGTERM, so SIGKILL ends it.
      {"trap '' TERM; /bin/sleep 60 & echo $! >started; wait; wait\n"},
  };
  for (size_t row = 0; row < sizeof kSlow / sizeof kSlow[0]; ++row) {
    // The scripts write to the relative name `started`; the cd makes that the file in the
    // temporary folder that ended() reads afterwards.
    put_script(temp.path, "squeue",
               "cd " + temp.path + " || exit 9\n" + kSlow[row].squeue);
    ArrayState state;
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ask_slurm("5", "sweep-a", 0, 1, &state, &err))
        << "row " << row;
    // One second of limit and two of grace come to about 3 s. The bound of 20 leaves room for a
    // slow machine and still lies far below the sleep's 60, so a call that waited the sleep out
    // would fail here.
    EXPECT_LT(since(start), 20) << "row " << row;
    EXPECT_EQ(err, "squeue did not answer in 1 s") << "row " << row;
    // The id is that of the sleep and not of the script, so this holds only if the kill reached
    // the whole process group.
    EXPECT_TRUE(ended(started)) << "row " << row;
    ::unlink(started.c_str());
  }
}

TEST(SlurmQueue, NamesEachTaskNotCompletedAndTheIdsToSubmitAgain) {
  // In row 1, size 12 cuts 10-40 to 10-11, and 7, 8 and 9 join although their lines lie apart. The
  // ids to submit again merge across states, 3 TIMEOUT and 4 CANCELLED into "3-4", and leave out
  // what is pending or running. In row 2 the step survives: "0-10:5" is 0, 5 and 10, so 3 tasks.
  // Row 3 counts a failure without an id, so there is nothing to list or submit again.
  const struct {
    const char* text;  // of job 9, size 12 (ids past it left out)
    const char* unfinished;
    const char* resubmit;
    const char* state;  // array_state_text
  } kCases[] = {
      {"9_[0-11]|COMPLETED|a\n", "", "",
       "0 pending, 0 running, 12 completed, 0 failed in the queue"},  // 0
      // Ranges joined across lines, each state once, the lowest id first.
      {"9_7|TIMEOUT|a\n9_3|TIMEOUT|a\n9_8|TIMEOUT|a\n9_4|CANCELLED by 0|a\n"
       "9_9|TIMEOUT|a\n9_[10-40%2]|PENDING|a\n9_0|COMPLETED|a\n"
       "9_1|RUNNING|a\n",
       "1 RUNNING; 3,7-9 TIMEOUT; 4 CANCELLED; 10-11 PENDING", "3-4,7-9",
       "2 pending, 1 running, 1 completed, 5 failed (4 TIMEOUT, 1 "
       "CANCELLED) in the queue"},  // 1
      {"9_[0-10:5]|OUT_OF_MEMORY|a\n9_2|NODE_FAIL|a\n9_11|FAILED|a\n",
       "0-10:5 OUT_OF_MEMORY; 2 NODE_FAIL; 11 FAILED", "0-10:5,2,11",
       "0 pending, 0 running, 0 completed, 5 failed (3 OUT_OF_MEMORY, 1 "
       "NODE_FAIL, 1 FAILED) in the queue"},  // 2
      // The array's own line names no task.
      {"9|FAILED|a\n", "", "",
       "0 pending, 0 running, 0 completed, 1 failed in the queue"},  // 3
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    ArrayState state;
    // The lines do not say which tool they came from, and a new state starts as kGone, so the
    // source is set here to get the wording for the queue.
    state.source = JobSource::kQueue;
    std::string err;
    ASSERT_TRUE(read_job_states(kCases[row].text, "9", 12, "", &state, &err))
        << "row " << row << ": " << err;
    EXPECT_EQ(unfinished_text(state), kCases[row].unfinished) << "row " << row;
    EXPECT_EQ(resubmit_ids(state), kCases[row].resubmit) << "row " << row;
    EXPECT_EQ(array_state_text(state), kCases[row].state) << "row " << row;
  }
  ArrayState state;
  std::string err;
  ASSERT_TRUE(read_job_states("9_3|TIMEOUT|a\n9_5|PENDING|a\n", "9", 0, "",
                              &state, &err));
  // Both tasks are named, but the command takes 3 alone: 5 is still pending and would otherwise
  // run twice.
  EXPECT_EQ(unfinished_lines(state, "/o/sweep.sbatch"),
            "array tasks not completed: 3 TIMEOUT; 5 PENDING\n"
            "submit them again: sbatch --array=3 /o/sweep.sbatch\n");
  // Drops 5 PENDING, which came last in the input, and then marks task 3 as not ended. Its word is
  // still TIMEOUT, yet the sbatch line disappears: the `ended` flag decides what is submitted
  // again, not the state's name.
  state.unfinished.pop_back();
  state.unfinished.back().ended = false;
  EXPECT_EQ(unfinished_lines(state, "x"),
            "array tasks not completed: 3 TIMEOUT\n");
}
