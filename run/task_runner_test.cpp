/*
 * Runs run_task on generators whose output and ending are fixed in advance, then checks the
 * outcome, its message, the folder's contents and the figures. A CannedGenerator gets its text
 * from scenario_text and its ending from end_of, and store_in says where the output goes, so a
 * case varies just the part under test. The one exception uses the built-in generator, to compare
 * a task that keeps its document with one that doesn't. Throughout, folder_entries counts "." and
 * ".." too: 2 is an empty folder, 3 one that holds a single file.
 */
#include "run/task_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include "run/compressed_writer.h"
#include "run/figure_records.h"
#include "run/generator_in_process.h"
#include "run/sweep_folder.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// A generator that writes `text` and then ends as `end` says.
class CannedGenerator : public Generator {
 public:
  CannedGenerator(std::string text, GeneratorRun end)
      : text_(std::move(text)), end_(std::move(end)) {}
  std::string identity(std::string*) override { return "crc32:00000000"; }
  // Ignores the arguments and passes the text on in pieces of at most 1000 bytes, so that run_task
  // has to join them: a text of 5003 bytes takes six calls, the last of 3 bytes. An empty text
  // makes no call at all. A sink that returns false ends the writing, but the ending returned is
  // still `end_`.
  GeneratorRun run(const std::vector<std::string>&,
                   const OutputSink& output) override {
    for (size_t at = 0; at < text_.size(); at += 1000) {
      if (!output(text_.data() + at, std::min<size_t>(1000, text_.size() - at)))
        break;
    }
    return end_;
  }
  // run() returns by itself once the text is out, so there is nothing to interrupt; a stopped run
  // is told by the `stopped` flag in `end_`.
  void stop() override {}

 private:
  std::string text_;
  GeneratorRun end_;
};

// `code` is an exit status when `exited` is true and a signal number when it is false, as with 2
// and SIGKILL below. The cases give an `error` only with the kinds other than kEnded.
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

// A scenario of a sender and one receiver, padded to about `bytes`.
std::string scenario_text(size_t bytes) {
  const std::string head =
      "{\"nodes\": {\"on0\": {\"is_sender\": true, \"wake_ts\": [1, 6], "
      "\"wake_duration\": [2, 2]}, \"on1\": {\"is_sender\": false, "
      "\"wake_ts\": [2.5], \"wake_duration\": [1]}}, \"pad\": \"";
  // The sizes are compared first because `bytes - head.size()` is unsigned and would wrap for a
  // small `bytes`; scenario_text(0) is simply unpadded. The three closing characters come on top,
  // so scenario_text(5000) is 5003 bytes long.
  return head +
         std::string(bytes > head.size() ? bytes - head.size() : 0, 'x') +
         "\"}\n";
}

// `text` as `compression` stores it.
std::string compressed(const std::string& text, Compression compression) {
  TempFolder temp;
  const std::string path = temp.path + "/text";
  FILE* file = std::fopen(path.c_str(), "wb");
  // The writer works on the descriptor beneath `file`, so its finish() has to come before fclose()
  // closes that descriptor.
  CompressedWriter writer(compression, fileno(file), "text");
  std::string err;
  EXPECT_TRUE(writer.write(text.data(), text.size(), &err) &&
              writer.finish(&err))
      << err;
  std::fclose(file);
  return read_file(path);
}

// A task stored in `dir` as doc.json, its figures over [0, 10].
TaskStore store_in(const std::string& dir, bool keep = true,
                   size_t in_memory = 0) {
  TaskStore store;
  store.dir = dir;
  store.file = "doc.json";
  // Uncompressed, the stored file is the text byte for byte, so a test can compare it, its size
  // and its CRC-32 with the text directly.
  store.compression = Compression::kNone;
  store.keep_document = keep;
  store.most_text_in_memory = in_memory;
  store.span = 10;
  return store;
}

}  // namespace

// The same whole scenario is written in every case, so the ending alone decides whether the
// document is kept.
TEST(TaskRunner, KeepsTheDocumentOnlyWhenTheGeneratorExited0) {
  using K = TaskEnd;
  const GeneratorRun::Kind ended = GeneratorRun::kEnded;
  // The expected messages show how a failure is worded: the last line of the generator's messages
  // that isn't empty, then its status. A stopped run says just "stopped" and drops those messages,
  // yet an exit status of 0 outweighs the stop. The two kinds other than kEnded carry an exit
  // status of 0 as well, which must not turn them into kDone.
  const struct {
    const char* name;
    GeneratorRun end;
    TaskEnd::Kind kind;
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
  const std::string text = scenario_text(5000);
  for (const auto& c : kCases) {
    TempFolder temp;
    CannedGenerator generator(text, c.end);
    const TaskEnd outcome = run_task(&generator, {}, store_in(temp.path));
    EXPECT_EQ(outcome.kind, c.kind) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    const bool kept = c.kind == K::kDone;
    // An empty string stands for a document that isn't there; the entry count below also catches a
    // temporary file left behind.
    EXPECT_EQ(read_file(temp.path + "/doc.json"), kept ? text : "") << c.name;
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

// Writing fails in two places: when the temporary file is created in a folder that doesn't exist,
// and when the text passes a size limit. The first message names the temporary file, with this
// process's number in it, and the second names the document.
TEST(TaskRunner, AFileThatCannotBeWrittenIsAnOutputError) {
  TempFolder temp;
  CannedGenerator generator(scenario_text(0),
                            end_of(GeneratorRun::kEnded, true, 0, "", false));
  const TaskEnd nowhere =
      run_task(&generator, {}, store_in(temp.path + "/none"));
  EXPECT_EQ(nowhere.kind, TaskEnd::kOutputError);
  EXPECT_EQ(nowhere.message,
            "cannot create '" + temp.path + "/none/.doc.json.part-" +
                std::to_string(getpid()) + "': No such file or directory");

  // Past a file-size limit the write fails, and nothing is left.
  ChildOptions limit;
  // The text is 5003 bytes long, so it passes this limit partway through.
  limit.file_size = 2000;
  // The limit holds for a whole process, so the task runs in a child. That reports back by its
  // exit status, 0 when the kind and the folder are as expected, and by its standard error, which
  // carries nothing but the message compared below.
  const Outcome limited = run_in_child(
      [&] {
        CannedGenerator big(scenario_text(5000),
                            end_of(GeneratorRun::kEnded, true, 0, "", false));
        const TaskEnd outcome = run_task(&big, {}, store_in(temp.path));
        std::fprintf(stderr, "%s", outcome.message.c_str());
        return outcome.kind == TaskEnd::kOutputError &&
                       folder_entries(temp.path).size() == 2
                   ? 0
                   : 1;
      },
      limit);
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_EQ(limited.err,
            "cannot write '" + temp.path + "/doc.json': File too large");
}

// The figures worked out by hand: the receiver's wake-up [2.5, 3.5] meets
// the sender's [1, 3] at 2.5, its longest wait the 2.5 before it.
TEST(TaskRunner, MakesTheFiguresOfAWholeScenarioFromMemoryOrTheFile) {
  // The text is 3003 bytes long, so a limit of 0 or 100 is too small to hold it and 1 << 20 is
  // ample. In the last case the text has to go through a file although no document is kept, and
  // that file must be gone afterwards, hence 2 entries.
  const struct {
    const char* name;
    bool keep;
    size_t in_memory;
    size_t entries;  // in the folder: "." and ".." and the document's
  } kCases[] = {
      {"kept, read back", true, 0, 3},
      {"kept, in memory", true, 1 << 20, 3},
      {"not kept, in memory", false, 1 << 20, 2},
      {"not kept, read back", false, 100, 2},
  };
  for (const auto& c : kCases) {
    TempFolder temp;
    CannedGenerator generator(scenario_text(3000),
                              end_of(GeneratorRun::kEnded, true, 0, "", false));
    const TaskEnd outcome =
        run_task(&generator, {}, store_in(temp.path, c.keep, c.in_memory));
    ASSERT_EQ(outcome.kind, TaskEnd::kDone) << c.name << outcome.message;
    EXPECT_EQ(folder_entries(temp.path).size(), c.entries) << c.name;
    const TaskResult& figures = outcome.figures;
    EXPECT_EQ(figures.receivers, 1u) << c.name;
    EXPECT_EQ(figures.undiscovered, 0u) << c.name;
    EXPECT_EQ(figures.span, 10) << c.name;
    EXPECT_EQ(figures.first_meetings, std::vector<double>{2.5}) << c.name;
    // The wait counted is the one from 0 to the meeting at 2.5. The 7.5 from there to the span's
    // end at 10 doesn't count, or it would be the longest.
    EXPECT_EQ(figures.longest_waits, std::vector<double>{2.5}) << c.name;
    EXPECT_EQ(figures.summary.nodes, 2u) << c.name;
    // The figures of the table's columns come from that summary.
    EXPECT_EQ(summary_figures(figures.summary)[0].value, 2) << c.name;
    // Without a document the size is reported as 0, although the generator wrote 3003 bytes.
    EXPECT_EQ(outcome.bytes, c.keep ? scenario_text(3000).size() : 0u)
        << c.name;
  }
}

// The built-in generator's task without a document: the figures of the one
// with its document, none of its text written anywhere; a task whose text
// would not read (its energy beyond a double) fails as it did.
TEST(TaskRunner, ABuiltInTaskWithoutADocumentHasTheFiguresOfItsText) {
  const std::vector<std::string> example = {
      "7",   "1000", "10",     "4",  "5",       "true", "false", "0",
      "2.5", "2e-5", "1.5e-7", "32", "250kbps", "16",   "0.5"};
  std::vector<std::string> overflowing = example;
  // The largest finite double takes the place of "2.5", so that a total growing from it overflows.
  overflowing[8] = "1.7976931348623157e308";
  MemoryLimit limit = memory_limit();
  limit.in_use = 0;
  GeneratorInProcess generator(limit);
  for (const bool fails : {false, true}) {
    const std::vector<std::string>& args = fails ? overflowing : example;
    TempFolder temp;
    TaskStore kept = store_in(temp.path, true, 1 << 20);
    // Set before `figures_only` is copied from `kept`, so that both tasks make their figures over
    // the same span.
    kept.span = 1000;
    TaskStore figures_only = kept;
    figures_only.keep_document = false;
    // With a name of its own, a file left by the second task would raise the folder's count
    // instead of replacing doc.json.
    figures_only.file = "other.json";
    figures_only.most_text_in_memory = 0;  // the old way: through a file
    const TaskEnd with_text = run_task(&generator, args, kept);
    const TaskEnd without = run_task(&generator, args, figures_only);
    ASSERT_EQ(with_text.kind, fails ? TaskEnd::kFailed : TaskEnd::kDone);
    EXPECT_EQ(without.kind, with_text.kind);
    EXPECT_EQ(without.message, with_text.message);
    EXPECT_EQ(without.bytes, 0u);
    std::string ours, theirs;
    // Both records get the same two leading numbers, so they can differ only by the figures. They
    // are compared after a failure too, where neither task may report figures the other doesn't.
    encode_figure_record(0, 0, without.figures, &ours);
    encode_figure_record(0, 0, with_text.figures, &theirs);
    EXPECT_TRUE(ours == theirs) << fails;
    // ".", "..", and the kept document when there is one.
    EXPECT_EQ(folder_entries(temp.path).size(), fails ? 2u : 3u);
  }
}

// A stop that comes as a long text is read back for its figures gives it up:
// the task is stopped, and leaves nothing.
TEST(TaskRunner, AStopGivesUpATextReadBack) {
  TempFolder temp;
  // The flag is true from the start and the generator exits 0 without being stopped, so kStopped
  // can only come from `store.stop`. Holding 0 bytes in memory forces the reading back during
  // which the flag counts.
  const std::atomic<bool> stop{true};
  CannedGenerator generator(scenario_text(3000),
                            end_of(GeneratorRun::kEnded, true, 0, "", false));
  TaskStore store = store_in(temp.path, true, 0);
  store.stop = &stop;
  const TaskEnd outcome = run_task(&generator, {}, store);
  EXPECT_EQ(outcome.kind, TaskEnd::kStopped);
  EXPECT_EQ(outcome.message, "stopped");
  EXPECT_EQ(folder_entries(temp.path).size(), 2u);
}

// A generator that exits 0 after half a document, or after none, fails its
// task at once, and leaves nothing, whether the text was held or read back.
TEST(TaskRunner, ADocumentThatIsNotWholeFailsTheTask) {
  // Cut at 1500 bytes, the text ends inside "pad" with both nodes complete; cut at 40, it ends
  // inside the first node's "wake_ts" key. The generator exits 0 each time, so the failure has to
  // come from the text itself.
  const std::string whole = scenario_text(3000);
  const struct {
    const char* name;
    std::string text;
    size_t in_memory;
    std::string message;
  } kCases[] = {
      {"half, in memory", whole.substr(0, 1500), 1 << 20,
       "not a whole scenario"},
      {"half, read back", whole.substr(0, 1500), 0, "not a whole scenario"},
      {"a header alone", whole.substr(0, 40), 1 << 20, "not a whole scenario"},
      {"nothing", "", 1 << 20, "not a whole scenario: no document"},
      // Whole scenarios, compressed: a reader would take them, the
      // folder's reader would not.
      {"gzip, in memory", compressed(whole, Compression::kGzip), 1 << 20,
       "not JSON text: it begins with the gzip magic (1f 8b)"},
      {"gzip, read back", compressed(whole, Compression::kGzip), 0,
       "not JSON text: it begins with the gzip magic (1f 8b)"},
      {"zstd, read back", compressed(whole, Compression::kZstd), 0,
       "not JSON text: it begins with the zstd magic (28 b5 2f fd)"},
  };
  for (const auto& c : kCases) {
    for (const bool keep : {true, false}) {
      TempFolder temp;
      CannedGenerator generator(
          c.text, end_of(GeneratorRun::kEnded, true, 0, "", false));
      const TaskEnd outcome =
          run_task(&generator, {}, store_in(temp.path, keep, c.in_memory));
      EXPECT_EQ(outcome.kind, TaskEnd::kFailed) << c.name << keep;
      // rfind(x, 0) == 0 tests for a prefix, since details may follow "not a whole scenario". The
      // "not JSON text" messages are compared in full below.
      EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u)
          << c.name << keep << ": " << outcome.message;
      EXPECT_EQ(folder_entries(temp.path).size(), 2u) << c.name << keep;
      if (c.message.rfind("not JSON", 0) == 0) {
        EXPECT_EQ(outcome.message, c.message) << c.name << keep;
      }
    }
  }
}
