/*
 * Drives run_task() with a generator held in memory and checks both the outcome it reports and
 * what it leaves in the folder. CannedGenerator hands fixed text to the sink and then returns a
 * GeneratorRun made by end_of(), so each way a run can end is tried without starting a generator
 * process. The second test makes the file side fail instead, once at creation and once in the
 * middle of writing.
 */
#include "sweeper/task_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include "sweeper/sweep_folder.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// A generator that writes `text` and then ends as `end` says.
class CannedGenerator : public Generator {
 public:
  CannedGenerator(std::string text, GeneratorRun end)
      : text_(std::move(text)), end_(std::move(end)) {}
  std::string identity(std::string*) override { return "crc32:00000000"; }
  GeneratorRun run(const std::vector<std::string>&,
                   const OutputSink& output) override {
    // Pieces of at most 1000 bytes make the sink take a 5000-byte text in five calls. A false
    // return ends the writing, yet `end_` is still returned, so a run can claim exit 0 although
    // its output was refused.
    for (size_t at = 0; at < text_.size(); at += 1000) {
      if (!output(text_.data() + at, std::min<size_t>(1000, text_.size() - at)))
        break;
    }
    return end_;
  }
  void stop() override {}

 private:
  std::string text_;
  GeneratorRun end_;
};

// `code` is an exit status when `exited` is true and a signal number otherwise.
GeneratorRun end_of(GeneratorRun::Kind kind, bool exited, int code,
                    const char* messages, bool stopped,
                    const char* error = "") {
  GeneratorRun run;
  run.kind = kind;
  run.exited = exited;
  run.code = code;
  run.messages = messages;
  run.stopped = stopped;
  run.error = error;
  return run;
}

}  // namespace

// Exit 0 gives kDone even when `stopped` is set; a stop counts as kStopped where the run was ended
// by a signal. For a failed exit the message is the last line with text, so "warning", "scenarios:
// bad" and an empty line give "scenarios: bad (exit status 2)".
TEST(TaskRunner, KeepsTheDocumentOnlyWhenTheGeneratorExited0) {
  using K = TaskOutcome;
  const GeneratorRun::Kind ended = GeneratorRun::kEnded;
  const struct {
    const char* name;
    GeneratorRun end;
    TaskOutcome::Kind kind;
    std::string message;
  } kCases[] = {
      {"exit 0", end_of(ended, true, 0, "", false), K::kDone, ""},
      {"exit 0 as it was stopped", end_of(ended, true, 0, "", true), K::kDone,
       ""},
      {"exit 2", end_of(ended, true, 2, "warning\nscenarios: bad\n\n", false),
       K::kFailed, "scenarios: bad (exit status 2)"},
      {"killed", end_of(ended, false, SIGKILL, "", false), K::kFailed,
       "no message (killed by signal 9 (SIGKILL))"},
      {"stopped", end_of(ended, false, SIGTERM, "scenarios: x\n", true),
       K::kStopped, "stopped"},
      {"not started",
       end_of(GeneratorRun::kNotStarted, true, 0, "", false, "cannot run it"),
       K::kFailed, "cannot run it"},
      {"no pipe",
       end_of(GeneratorRun::kOutputError, true, 0, "", false, "no pipe"),
       K::kOutputError, "no pipe"},
  };
  const std::string text(5000, 'x');
  for (const auto& c : kCases) {
    // A new folder for each case keeps a document from one out of the next one's entry count.
    TempFolder temp;
    CannedGenerator generator(text, c.end);
    const TaskOutcome outcome =
        run_task(&generator, {}, temp.path, "doc.json", Compression::kNone);
    EXPECT_EQ(outcome.kind, c.kind) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    const bool kept = c.kind == K::kDone;
    EXPECT_EQ(read_file(temp.path + "/doc.json"), kept ? text : "") << c.name;
    // The count is 2 without a document, so 3 means the document alone; a part file left behind
    // would raise either figure.
    EXPECT_EQ(folder_entries(temp.path).size(), kept ? 3u : 2u) << c.name;
    if (kept) {
      EXPECT_EQ(outcome.bytes, text.size()) << c.name;
      EXPECT_EQ(outcome.crc32,
                crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                      static_cast<uInt>(text.size())))
          << c.name;
    }
  }
}

TEST(TaskRunner, AFileThatCannotBeWrittenIsAnOutputError) {
  TempFolder temp;
  CannedGenerator generator("{}",
                            end_of(GeneratorRun::kEnded, true, 0, "", false));
  const TaskOutcome nowhere = run_task(&generator, {}, temp.path + "/none",
                                       "doc.json", Compression::kNone);
  EXPECT_EQ(nowhere.kind, TaskOutcome::kOutputError);
  // The file is created under a hidden part name that holds the process id, which getpid() matches
  // because run_task() runs in this same process.
  EXPECT_EQ(nowhere.message,
            "cannot create '" + temp.path + "/none/.doc.json.part-" +
                std::to_string(getpid()) + "': No such file or directory");

  // Past a file-size limit the write fails, and nothing is left.
  const Outcome limited = run_in_child([&] {
    // SIGXFSZ would by default kill the child at the limit; ignored, it lets the write fail with
    // an error that run_task() can report. The child keeps both settings away from the other
    // tests.
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit size = {2000, 2000};
    setrlimit(RLIMIT_FSIZE, &size);
    CannedGenerator big(std::string(5000, 'x'),
                        end_of(GeneratorRun::kEnded, true, 0, "", false));
    const TaskOutcome outcome =
        run_task(&big, {}, temp.path, "doc.json", Compression::kNone);
    std::fprintf(stderr, "%s", outcome.message.c_str());
    return outcome.kind == TaskOutcome::kOutputError &&
                   folder_entries(temp.path).size() == 2
               ? 0
               : 1;
  });
  EXPECT_EQ(limited.status, 0) << limited.err;
  // A failed write names the document, unlike a failed creation, which names the part file.
  EXPECT_EQ(limited.err,
            "cannot write '" + temp.path + "/doc.json': File too large");
}
