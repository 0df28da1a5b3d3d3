/*
 * Checks the generator's runner with /bin/sh in the generator's place, so that each case can
 * script its output, messages and way of ending. The cases cover ordinary ends, a program that
 * cannot start, a sink that refuses data and a stop during and before a run.
 */
#include "sweeper/generator_process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs `script` with /bin/sh; fills *output with what it wrote.
GeneratorRun run_shell(GeneratorProcess* shell, const std::string& script,
                       std::string* output,
                       const std::vector<std::string>& more = {}) {
  // After -c and the script, sh takes the next word as $0, so "generator" fills that place and
  // `more` begins at $1.
  std::vector<std::string> args = {"-c", script, "generator"};
  args.insert(args.end(), more.begin(), more.end());
  return shell->run(args, [output](const char* data, size_t size) {
    output->append(data, size);
    return true;
  });
}

}  // namespace

TEST(GeneratorProcess, HandsOnItsOutputAndSaysHowItEnded) {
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
  // A million bytes is far more than a pipe holds, so the child can finish only if its messages
  // are still read after the kept part is full. What is kept may pass 4096 by less than one read
  // of 1 MiB.
  std::string output;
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
  // The script does not matter here, as no shell is started to read it.
  const GeneratorRun run = run_shell(&none, "", &output);
  EXPECT_EQ(run.kind, GeneratorRun::kNotStarted);
  EXPECT_EQ(run.error,
            "cannot run the generator '/nonexistent/scenarios': No such file "
            "or directory");
}

TEST(GeneratorProcess, EndsARunWhoseOutputIsRefusedOrThatIsStopped) {
  GeneratorProcess shell("/bin/sh");
  // exec puts yes in the shell's own process, so the SIGTERM sent to that pid reaches the writer
  // itself. `stopped` stays false, which tells a refusing sink from a call of stop().
  const GeneratorRun refused =
      shell.run({"-c", "exec yes"}, [](const char*, size_t) { return false; });
  EXPECT_FALSE(refused.exited);
  EXPECT_EQ(refused.code, SIGTERM);
  EXPECT_FALSE(refused.stopped);

  // Stopped once it has begun, and every run after.
  const GeneratorRun stopped =
      shell.run({"-c", "echo begun; exec sleep 30"}, [&](const char*, size_t) {
        // Called from inside the sink, this would deadlock if run() held its mutex while reading.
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
