/*
 * Runs small /bin/sh scripts through GeneratorProcess and checks what run() reports: the bytes
 * passed to the callback, the exit code or signal, the text written to standard error, and whether
 * stop() ended it. The later tests follow real processes: a script prints a process number, the
 * callback collects it, and /proc then tells whether that process or its group still lives. They
 * also time the run, because a run that waited for the sleepers would last far longer than the
 * bounds allow.
 */
#include "run/generator_process.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs `script` with /bin/sh; fills *output with what it wrote.
GeneratorRun run_shell(GeneratorProcess* shell, const std::string& script,
                       std::string* output,
                       const std::vector<std::string>& more = {}) {
  // With sh -c the word after the script becomes $0, so "generator" fills that place and `more`
  // begins at $1.
  std::vector<std::string> args = {"-c", script, "generator"};
  args.insert(args.end(), more.begin(), more.end());
  return shell->run(args, [output](const char* data, size_t size) {
    output->append(data, size);
    return true;
  });
}

// Returns how many processes of the group `group` are alive (zombies left
// for an init that reaps late are not).
int living_in_group(pid_t group) {
  int living = 0;
  DIR* proc = opendir("/proc");
  while (const dirent* entry = proc != nullptr ? readdir(proc) : nullptr) {
    // Entries that are no process, or one that has just ended, give no line here. "/proc/./stat"
    // does open, but its first line has no ')'.
    std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat;
    if (!std::getline(in, stat) || stat.rfind(')') == std::string::npos) {
      continue;
    }
    // The command name stands in parentheses and may hold blanks or ')' itself, so the fields are
    // read after the last one: "12 (a) b) S 1 12" leaves state S, parent 1, group 12.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    char state = 0;
    long parent = 0, its_group = 0;
    fields >> state >> parent >> its_group;
    if (its_group == group && state != 'Z' && state != 'X') ++living;
  }
  if (proc != nullptr) closedir(proc);
  return living;
}

}  // namespace

TEST(GeneratorProcess, HandsOnItsOutputAndSaysHowItEnded) {
  // `code` is the exit status when `exited` is true and the signal's number otherwise. In the
  // first case printf repeats its format for each argument, so the empty third one shows as a lone
  // '|'.
  const struct {
    const char* script;
    std::vector<std::string> args;
    std::string output;
    bool exited;
    int code;
    std::string messages;
  } kCases[] = {
      {"printf '%s|' \"$@\"", {"a", "b c", ""}, "a|b c||", true, 0, ""},
      {"printf abc; echo oops >&2; exit 3", {}, "abc", true, 3, "oops\n"},
      {"cat; echo end", {}, "end\n", true, 0, ""},  // its input is empty
      {"kill -KILL $$", {}, "", false, SIGKILL, ""},
      {"kill -PIPE $$", {}, "", false, SIGPIPE, ""},  // at its default
  };
  GeneratorProcess shell("/bin/sh");
  for (const auto& c : kCases) {
    std::string output;
    const GeneratorRun run = run_shell(&shell, c.script, &output, c.args);
    EXPECT_EQ(run.kind, GeneratorRun::kEnded) << c.script;
    EXPECT_EQ(output, c.output) << c.script;
    EXPECT_EQ(run.exited, c.exited) << c.script;
    EXPECT_EQ(run.code, c.code) << c.script;
    EXPECT_EQ(run.messages, c.messages) << c.script;
    EXPECT_FALSE(run.stopped) << c.script;
  }
  std::string output;
  // A megabyte is more than a pipe usually holds, so the script can exit with 0 only if standard
  // error is read while it runs.
  const GeneratorRun chatty =
      run_shell(&shell, "head -c 1000000 /dev/zero >&2", &output);
  EXPECT_TRUE(chatty.exited && chatty.code == 0);
  EXPECT_GE(chatty.messages.size(), 4096u);
  EXPECT_LT(chatty.messages.size(), 4096u + (1u << 20));
}

TEST(GeneratorProcess, OneThatCannotStartSaysWhy) {
  GeneratorProcess none("/nonexistent/scenarios");
  std::string output, err;
  EXPECT_EQ(none.identity(&err), "");
  EXPECT_EQ(err, "cannot read the generator '/nonexistent/scenarios'");
  // A failed start is a kind of its own with the system's reason in `error`, not an exit code.
  const GeneratorRun run = run_shell(&none, "", &output);
  EXPECT_EQ(run.kind, GeneratorRun::kNotStarted);
  EXPECT_EQ(run.error,
            "cannot run the generator '/nonexistent/scenarios': No such file "
            "or directory");
}

TEST(GeneratorProcess, EndsARunWhoseOutputIsRefusedOrThatIsStopped) {
  GeneratorProcess shell("/bin/sh");
  // `yes` never ends by itself, so the callback's false must end it. `stopped` stays false because
  // stop() was not called.
  const GeneratorRun refused =
      shell.run({"-c", "exec yes"}, [](const char*, size_t) { return false; });
  EXPECT_FALSE(refused.exited);
  EXPECT_EQ(refused.code, SIGTERM);
  EXPECT_FALSE(refused.stopped);

  // Stopped once it has begun, and every run after.
  const GeneratorRun stopped =
      shell.run({"-c", "echo begun; exec sleep 30"}, [&](const char*, size_t) {
        // Called from the callback, so the script has surely begun; returning true leaves stop()
        // as the only reason for the end.
        shell.stop();
        return true;
      });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.exited);
  EXPECT_EQ(stopped.code, SIGTERM);
  std::string output;
  const GeneratorRun later = run_shell(&shell, "exec sleep 30", &output);
  EXPECT_TRUE(later.stopped);
  EXPECT_EQ(later.code, SIGTERM);
}

TEST(GeneratorProcess, AStopEndsTheGeneratorsChildrenTooAndOneThatHoldsOn) {
  // Each script starts a child that holds its output open, then writes
  // its process group's number; the second ignores SIGTERM, as its
  // children do.
  const char* const kScripts[] = {
      "sleep 9 & echo $$; exec sleep 9",
      "trap '' TERM; sleep 9 & echo $$; sleep 9",
  };
  for (const char* script : kScripts) {
    // Each script needs a new object, since a stopped one ends its later runs too.
    GeneratorProcess shell("/bin/sh");
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    const GeneratorRun run =
        shell.run({"-c", script}, [&](const char* data, size_t size) {
          output.append(data, size);
          shell.stop();
          return true;
        });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    const pid_t group = static_cast<pid_t>(std::atol(output.c_str()));
    // With 0 or 1 the kill(-group) below would reach the test's own group or every process it may
    // signal.
    ASSERT_GT(group, 1) << script;
    EXPECT_TRUE(run.stopped) << script;
    EXPECT_FALSE(run.exited) << script;
    // The sleeps take 9 seconds, and SIGTERM alone would not shorten the second script.
    EXPECT_LT(seconds, 6.0) << script;
    // Nothing of the group is left, whatever became of it, once those
    // that are ending (their output closed first) have ended.
    int left = living_in_group(group);
    for (int tries = 0; left != 0 && tries < 100; ++tries) {
      usleep(10 * 1000);
      left = living_in_group(group);
    }
    // Comes before the check, so that a failure leaves no sleepers behind.
    kill(-group, SIGKILL);
    EXPECT_EQ(left, 0) << script;
  }
}

TEST(GeneratorProcess, ARunEndsSoonAfterTheGeneratorThoughItsChildHoldsAPipe) {
  // Each script leaves a sleeper holding a pipe, writes its pid and exits.
  const struct {
    // $! is the sleeper's number. The shell exits at once, but the sleeper keeps the pipe open, so
    // waiting for its end of file would take 1000 seconds.
    const char* script;
    const char* holds;
    bool killed;  // false: it left the group, and lives on
  } kCases[] = {
      {"sleep 1000 & echo $!; printf done", "standard output", true},
      {"sleep 1000 >/dev/null & echo $!; printf done", "standard error", true},
      {"setsid sleep 1000 & echo $!; printf done", "output, its own group",
       false},
  };
  for (const auto& c : kCases) {
    GeneratorProcess shell("/bin/sh");
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    const GeneratorRun run = run_shell(&shell, c.script, &output);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    // atol stops at the line end: "4711\ndone" gives 4711.
    const pid_t sleeper = static_cast<pid_t>(std::atol(output.c_str()));
    ASSERT_GT(sleeper, 1) << c.holds;
    EXPECT_LT(seconds, 2.0) << c.holds;
    EXPECT_EQ(run.kind, GeneratorRun::kEnded) << c.holds;
    EXPECT_TRUE(run.exited && run.code == 0) << c.holds;
    EXPECT_FALSE(run.stopped) << c.holds;
    EXPECT_EQ(output, std::to_string(sleeper) + "\ndone") << c.holds;
    // The sleeper is gone, or a zombie its new parent has yet to reap.
    bool living = true;
    // A sleeper that should be killed gets up to 100 looks, 10 ms apart; one that should live on
    // needs a single look.
    for (int tries = 0; living && tries < (c.killed ? 100 : 1); ++tries) {
      std::ifstream in("/proc/" + std::to_string(sleeper) + "/stat");
      std::string stat;
      living = std::getline(in, stat) &&
               stat.find(") Z") == std::string::npos &&
               stat.find(") X") == std::string::npos;
      if (living) usleep(10 * 1000);
    }
    if (living) kill(sleeper, SIGKILL);
    EXPECT_EQ(living, !c.killed) << c.holds;
  }
}
