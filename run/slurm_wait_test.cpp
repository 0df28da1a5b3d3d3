/*
 * Runs wait_for_job against made-up Slurm answers and checks what it returns, what it puts on the
 * console and how often it asks. Answers plays a list of states in order and counts the calls; it
 * is handed over by std::ref, since std::function would otherwise keep a copy and the count read
 * here would stay 0. The last test goes through ask_slurm and a squeue script instead, to cut a
 * slow question short.
 */
#include "run/slurm_wait.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <vector>

#include "tests/sweep_fixture.h"

namespace {

// A quick pace for the tests.
constexpr WaitPace kQuick = {0.001, 0.004, 0.05};

ArrayState queued(uint64_t pending, uint64_t running, uint64_t completed,
                  uint64_t merges = 0) {
  ArrayState state;
  state.source = JobSource::kQueue;
  state.pending = pending;
  state.running = running;
  state.completed = completed;
  state.merges = merges;
  return state;
}

// Slurm's answers in turn, the last one for ever after; an answer without
// a source (kGone, counts 99) stands for a failure.
struct Answers {
  std::vector<ArrayState> states;
  size_t asked = 0;
  bool operator()(ArrayState* state, std::string* err) {
    *state = states[std::min(asked++, states.size() - 1)];
    // A pending count of 99 marks a failure, so no test may queue 99 tasks. *state is overwritten
    // by then in either case.
    if (state->pending != 99) return true;
    *err = "squeue: error: Unable to contact slurm controller";
    return false;
  }
};

ArrayState failure() {
  ArrayState state;
  state.pending = 99;
  return state;
}

}  // namespace

TEST(SlurmWait, SaysEachChangeUntilTheArrayAndItsMergeHaveEnded) {
  // Answer 2 repeats answer 1, and answer 5 the error of answer 4, so neither adds a line. Answer
  // 6 has no task left but one merge, which keeps the wait going; answer 7 ends it, and the eighth
  // is there to show that it is not fetched.
  Answers answers{{queued(2, 0, 0), queued(2, 0, 0), queued(1, 1, 0), failure(),
                   failure(), queued(0, 0, 2, 1), queued(0, 0, 2),
                   queued(0, 0, 2)}};
  CapturedConsole console;
  std::string err;
  EXPECT_EQ(wait_for_job("7", kQuick, std::ref(answers), console.get(), &err),
            0);
  EXPECT_EQ(answers.asked, 7u);  // not once more after the end
  EXPECT_EQ(
      console.text(),
      "scenario-sweep: job 7: 2 pending, 0 running, 0 completed, 0 failed in "
      "the queue\n"
      "scenario-sweep: job 7: 1 pending, 1 running, 0 completed, 0 failed in "
      "the queue\n"
      "scenario-sweep: cannot ask Slurm: squeue: error: Unable to contact "
      "slurm controller; asking again\n"
      "scenario-sweep: job 7: 0 pending, 0 running, 2 completed, 0 failed in "
      "the queue; the merge is yet to run\n"
      "scenario-sweep: job 7: 0 pending, 0 running, 2 completed, 0 failed in "
      "the queue\n");
}

TEST(SlurmWait, AJobNeverListedEndsAfterThreeAnswersOneListedAtOnce) {
  // Row 0 has one state, which Answers repeats until the third question. Row 2 also takes three,
  // for another reason: once its second answer lists the job, a single empty answer ends the wait.
  const struct {
    std::vector<ArrayState> states;
    size_t asked;
  } kCases[] = {
      {{ArrayState()}, 3},                   // never listed: vanished
      {{queued(1, 0, 0), ArrayState()}, 2},  // listed, then purged
      {{ArrayState(), queued(0, 1, 0), ArrayState()}, 3},
  };
  for (size_t row = 0; row < sizeof kCases / sizeof kCases[0]; ++row) {
    Answers answers{kCases[row].states};
    CapturedConsole console;
    std::string err;
    EXPECT_EQ(wait_for_job("7", kQuick, std::ref(answers), console.get(), &err),
              0)
        << "row " << row;
    EXPECT_EQ(answers.asked, kCases[row].asked) << "row " << row;
  }
}

TEST(SlurmWait, GivesUpOnASlurmOutOfReachAndStopsAtASignal) {
  Answers down{{failure()}};
  CapturedConsole console;
  std::string err;
  EXPECT_EQ(wait_for_job("7", kQuick, std::ref(down), console.get(), &err), -1);
  EXPECT_EQ(err,
            "Slurm gave no answer for 0 seconds: squeue: error: Unable to "
            "contact slurm controller");
  // Only a lower bound, as the number of questions that fit in 0.05 seconds depends on the
  // machine.
  EXPECT_GT(down.asked, 2u);
  // The error is said once while it stays the same.
  EXPECT_EQ(console.text(),
            "scenario-sweep: cannot ask Slurm: squeue: error: Unable to "
            "contact slurm controller; asking again\n");

  // The job stays pending for ever, so only the signal can end this wait.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    Answers answers{{queued(1, 0, 0)}};
    size_t asked = 0;
    const AskSlurm ask = [&](ArrayState* state, std::string* why) {
      if (++asked == 2) raise(sig);  // blocked: taken by the wait
      return answers(state, why);
    };
    EXPECT_EQ(wait_for_job("7", kQuick, ask, console.get(), &err), sig);
    EXPECT_EQ(asked, 2u) << sig;
  }
}

// The script writes its process id before it sends the signal, so the file is there once the wait
// ends; exec then lets sleep run under that same id.
TEST(SlurmWait, AStopWhileSqueueIsSlowEndsTheWaitAtOnce) {
  TempFolder temp;
  PathSetting path(temp.path);
  // It stops the wait itself, then keeps Slurm's answer for a minute.
  put_script(temp.path, "squeue",
             "echo $$ >" + temp.path +
                 "/started\nkill -TERM $PPID\nexec /bin/sleep 60\n");
  const AskSlurm ask = [](ArrayState* state, std::string* why) {
    return ask_slurm("7", "sweep-a", 0, kSlurmToolSeconds, state, why);
  };
  CapturedConsole console;
  std::string err;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(wait_for_job("7", kQuick, ask, console.get(), &err), SIGTERM);
  EXPECT_LT(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count(),
      20);
  EXPECT_EQ(console.text(), "");
  // squeue was killed and reaped: no process of its id is left.
  const std::string pid = read_file(temp.path + "/started");
  // Signal 0 sends nothing and only asks whether the id exists. A killed process not yet reaped
  // would still exist, so this covers both steps.
  EXPECT_NE(::kill(std::stoi(pid), 0), 0);
}
