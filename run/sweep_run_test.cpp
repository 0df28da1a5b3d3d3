#include "run/sweep_run.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <map>

#include "run/figure_records.h"
#include "run/sweep_journal.h"
#include "tests/fake_generator.h"
#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

constexpr char kFake[] = "crc32:0000fa4e";

// A fake of the given identity whose runs the test's `script` directs.
class Fake : public FakeGenerator {
 public:
  explicit Fake(Script script, std::string identity = kFake)
      : FakeGenerator(std::move(script)), identity_(std::move(identity)) {}
  std::string identity(std::string* err) override {
    if (identity_.empty()) *err = "cannot read the fake";
    return identity_;
  }

 private:
  std::string identity_;
};

// The text the fake writes for the task of generator seed `seed`.
std::string document(const std::string& seed) {
  return "{\"seed\": " + seed + ", \"filler\": \"" + std::string(50, 'x') +
         "\", \"nodes\": {\"on0\": {\"is_sender\": true, \"wake_ts\": [0], "
         "\"wake_duration\": [1]}}}\n";
}

// A sweep of `settings` over the example grid, stored as it is, run by
// fakes into a folder of its own.
struct Sweep {
  explicit Sweep(std::vector<std::string> settings) {
    settings.push_back("compress=none");
    plan_grid(settings, &grid, &tasks);
    for (const SweepTask& task : tasks)
      index[std::to_string(task.seed)] = task.index;
  }
  // Runs `slice` with `jobs` workers and `generator`.
  ExitOutcome run(Generator* generator, size_t jobs = 2, Slice slice = {}) {
    RunSettings settings;
    settings.out_dir = folder.path;
    settings.jobs = jobs;
    settings.slice = slice;
    settings.memory_budget = budget;
    return run_sweep(grid, tasks, settings, generator, console.get());
  }
  // The task of the run with `args`.
  size_t task_of(const std::vector<std::string>& args) {
    return index.at(args.at(0));
  }
  // The indexes of the tasks that `seeds` (a fake's runs) belong to.
  std::vector<size_t> tasks_of(const std::vector<std::string>& seeds) {
    std::vector<size_t> indexes;
    for (const std::string& seed : seeds) indexes.push_back(index.at(seed));
    return indexes;
  }
  std::string path(const std::string& file) { return folder.path + "/" + file; }
  // The manifest of a run where the tasks of `ok` are done by kFake and
  // those of `failed` failed with `message`, worked out from the texts.
  std::string manifest(const std::vector<size_t>& ok,
                       const std::map<size_t, std::string>& failed = {}) {
    std::string text = manifest_header();
    for (const SweepTask& task : tasks) {
      ManifestRow record{"missing", 0, 0, "", ""};
      if (std::find(ok.begin(), ok.end(), task.index) != ok.end()) {
        const std::string body = document(std::to_string(task.seed));
        record = {"ok", body.size(),
                  static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()))),
                  kFake, ""};
      } else if (failed.count(task.index) != 0) {
        record = {"failed", 0, 0, kFake, failed.at(task.index)};
      }
      text += manifest_row(grid, task, record);
    }
    return text;
  }
  // The names in the folder of temporary files.
  std::vector<std::string> temporaries() {
    std::vector<std::string> names;
    for (const std::string& name : folder_entries(folder.path)) {
      if (name.find(".part-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  TempFolder folder;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::map<std::string, size_t> index;  // a task's by its generator seed
  uint64_t budget = uint64_t{1} << 34;
  CapturedConsole console;
};

// A script that writes each task's document and exits 0.
FakeRun plain(const std::vector<std::string>& args) {
  FakeRun run;
  run.text = document(args.at(0));
  return run;
}

std::vector<size_t> range(size_t from, size_t to) {
  std::vector<size_t> indexes;
  for (size_t i = from; i < to; ++i) indexes.push_back(i);
  return indexes;
}

}  // namespace

TEST(SweepRun, RecordsTasksInTheGridsOrderWhateverOrderTheyEnd) {
  Sweep sweep({"seed=1..4"});
  // Each task ends only once every later one has: they end last to first.
  Fake fake([&](const std::vector<std::string>& args) {
    FakeRun run = plain(args);
    run.wait_for = 3 - sweep.task_of(args);
    return run;
  });
  const ExitOutcome outcome = sweep.run(&fake, 4);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(sweep.tasks_of(fake.ended()), (std::vector<size_t>{3, 2, 1, 0}));
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest(range(0, 4)));
  for (const SweepTask& task : sweep.tasks) {
    EXPECT_EQ(read_file(sweep.path(task.file)),
              document(std::to_string(task.seed)))
        << task.file;
  }
  EXPECT_FALSE(exists(sweep.path(kJournalFolder)));
  EXPECT_EQ(sweep.console.text(), "");  // off a terminal, all done
}

TEST(SweepRun, TasksRunTogetherOnlyAsTheirMemoryFits) {
  Sweep sweep({"seed=1..4"});
  sweep.budget = static_cast<uint64_t>(sweep.tasks[0].peak_bytes * 1.5);
  Fake fake(plain);
  EXPECT_EQ(sweep.run(&fake, 4).status, 0);
  EXPECT_EQ(fake.most_at_once(), 1u);
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest(range(0, 4)));
}

TEST(SweepRun, AFailedTaskIsReportedAndTheOthersGoOn) {
  Sweep sweep({"seed=1..3"});
  const std::string why = "scenarios: made to fail (exit status 2)";
  Fake failing([&](const std::vector<std::string>& args) {
    FakeRun run = plain(args);
    if (sweep.task_of(args) == 1) {
      run.status = 2;
      run.message = "a first line\nscenarios: made to fail\n";
    }
    return run;
  });
  const ExitOutcome outcome = sweep.run(&failing, 1);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(sweep.console.text(),
            "scenario-sweep: failed: " +
                describe_task(sweep.grid, sweep.tasks[1]) + ": " + why +
                "\nscenario-sweep: 2 of 3 tasks done, 1 failed, 0 not "
                "recorded, 0 not started; run the same command again to make "
                "them\n");
  EXPECT_EQ(read_file(sweep.path(kManifestFile)),
            sweep.manifest({0, 2}, {{1, why}}));
  EXPECT_FALSE(exists(sweep.path(sweep.tasks[1].file)));
  EXPECT_EQ(sweep.temporaries(), std::vector<std::string>{});

  // Run again once it works: only the failed task is made.
  Fake working(plain);
  EXPECT_EQ(sweep.run(&working).status, 0);
  EXPECT_EQ(sweep.tasks_of(working.started()), std::vector<size_t>{1});
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest(range(0, 3)));
}

TEST(SweepRun, ASignalStopsTheRunAndTheSameCommandGoesOn) {
  Sweep sweep({"seed=1..6"});
  // Tasks 0 and 1 end; task 2, once they have, sends SIGINT to the process
  // and, like every later task, waits half written until it is stopped.
  Fake stopped([&](const std::vector<std::string>& args) {
    FakeRun run = plain(args);
    const size_t task = sweep.task_of(args);
    run.hold = task >= 2;
    if (task == 2) {
      run.wait_for = 2;
      run.then = [] { kill(getpid(), SIGINT); };
    }
    return run;
  });
  const ExitOutcome outcome = sweep.run(&stopped, 2);
  EXPECT_EQ(outcome.signal, SIGINT);
  // Task 2 was cut short, and task 3 too when it had started.
  const size_t cut_short = stopped.started().size() - 2;
  ASSERT_GE(cut_short, 1u);
  EXPECT_EQ(sweep.console.text(),
            "scenario-sweep: stopped by SIGINT: 2 of 6 tasks done, 0 failed, 0 "
            "not recorded, " +
                std::to_string(4 - cut_short) + " not started, " +
                std::to_string(cut_short) +
                " cut short; run the same command again to go on\n");
  EXPECT_EQ(sweep.temporaries(), std::vector<std::string>{});
  EXPECT_FALSE(exists(sweep.path(sweep.tasks[2].file)));
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest({0, 1}));
  // The signal was taken, and the mask is as it was.
  sigset_t pending, mask;
  sigpending(&pending);
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&pending, SIGINT));
  EXPECT_FALSE(sigismember(&mask, SIGINT));

  Fake resumed(plain);
  EXPECT_EQ(sweep.run(&resumed, 1).status, 0);
  EXPECT_EQ(sweep.tasks_of(resumed.started()), range(2, 6));
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest(range(0, 6)));
}

TEST(SweepRun, ResumingRedoesOnlyWhatIsMissingOrDamaged) {
  Sweep sweep({"seed=1..5"});
  Fake first(plain);
  ASSERT_EQ(sweep.run(&first).status, 0);
  const std::string manifest = read_file(sweep.path(kManifestFile));
  const std::vector<std::string> files = {
      sweep.tasks[0].file, sweep.tasks[1].file, sweep.tasks[2].file,
      sweep.tasks[3].file};
  put_file(sweep.path(files[0]), document("longer"));     // another size
  std::string flipped = read_file(sweep.path(files[1]));  // the same size
  flipped[0] = '[';
  put_file(sweep.path(files[1]), flipped);
  ::unlink(sweep.path(files[2]).c_str());
  // A temporary file a killed run left of task 3, and one of no task.
  put_file(sweep.path("." + files[3] + ".part-99999"), "half");
  put_file(sweep.path(".notes.json.part-1"), "not ours");
  // Those that a killed merge and a killed record left, and one of no file
  // of the folder's.
  put_file(sweep.path(".manifest.csv.part-0123456789abcdef"), "half");
  put_file(sweep.path(".sweep.txt.part-fedcba9876543210"), "half");
  put_file(sweep.path(".notes.txt.part-0123456789abcdef"), "not ours");

  Fake again(plain);
  EXPECT_EQ(sweep.run(&again, 1).status, 0);
  EXPECT_EQ(sweep.tasks_of(again.started()), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), manifest);
  EXPECT_EQ(sweep.temporaries(),
            (std::vector<std::string>{".notes.json.part-1",
                                      ".notes.txt.part-0123456789abcdef"}));
}

TEST(SweepRun, AFolderWhoseRecordWasChangedHasItsDocumentsMadeAgain) {
  Sweep first({"seed=1..3", "simtime=25"});
  Fake maker(plain);
  ASSERT_EQ(first.run(&maker).status, 0);
  // The same files by name, of another simtime and so other seeds.
  Sweep relabelled({"seed=1..3", "simtime=30"});
  relabelled.folder.path.swap(first.folder.path);
  put_file(relabelled.path(kIdentityFile), grid_text(relabelled.grid));
  for (const char* action : {"run", "merge"}) {
    put_file(relabelled.path(kManifestFile), first.manifest(range(0, 3)));
    CapturedConsole console;
    Fake remade(plain);
    const ExitOutcome outcome =
        *action == 'r' ? relabelled.run(&remade)
                       : merge_sweep(relabelled.folder.path,
                                     {relabelled.budget, "", 0}, console.get());
    EXPECT_EQ(outcome.status, *action == 'r' ? 0 : 2) << action;
    if (*action == 'r') {
      std::vector<size_t> remade_tasks = relabelled.tasks_of(remade.started());
      std::sort(remade_tasks.begin(), remade_tasks.end());  // two at once
      EXPECT_EQ(remade_tasks, range(0, 3));
      EXPECT_EQ(read_file(relabelled.path(kManifestFile)),
                relabelled.manifest(range(0, 3)));
    } else {
      EXPECT_EQ(read_file(relabelled.path(kManifestFile)),
                relabelled.manifest({}));
    }
  }
  relabelled.folder.path.swap(first.folder.path);
}

TEST(SweepRun, SlicesTakeTheirOwnTasksAndMergeIntoTheWhole) {
  Sweep sweep({"seed=1..5"});
  // Slice K of 3 takes the tasks whose index modulo 3 is K - 1.
  const struct {
    uint32_t index;
    std::vector<size_t> tasks;
    const char* report;
  } kSlices[] = {
      {3,
       {2},
       "slice 3/3: 1 of 1 tasks done (0 already), 0 failed, 0 not recorded, 0 "
       "not started"},
      {1,
       {0, 3},
       "slice 1/3: 2 of 2 tasks done (0 already), 0 failed, 0 not recorded, 0 "
       "not started"},
      {2,
       {1, 4},
       "slice 2/3: 2 of 2 tasks done (0 already), 0 failed, 0 not recorded, 0 "
       "not started"},
  };
  std::string said;
  for (const auto& slice : kSlices) {
    Fake fake(plain);
    EXPECT_EQ(sweep.run(&fake, 1, {slice.index, 3}).status, 0) << slice.index;
    EXPECT_EQ(sweep.tasks_of(fake.started()), slice.tasks) << slice.index;
    said += "scenario-sweep: " + std::string(slice.report) + "\n";
    EXPECT_EQ(sweep.console.text(), said) << slice.index;
    EXPECT_TRUE(exists(journal_path(sweep.folder.path, slice.index, 3)))
        << slice.index;
  }
  EXPECT_FALSE(exists(sweep.path(kManifestFile)));

  CapturedConsole console;
  const ExitOutcome merged =
      merge_sweep(sweep.folder.path, {uint64_t{1} << 34, "", 0}, console.get());
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(console.text(),
            "scenario-sweep: 5 of 5 tasks done, 0 failed, 0 "
            "missing: '" +
                sweep.path(kManifestFile) + "'\n");
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest(range(0, 5)));
  EXPECT_FALSE(exists(sweep.path(kJournalFolder)));
}

TEST(SweepRun, ASecondRunOrAMergeOfABusyFolderIsRefusedAndTheFirstGoesOn) {
  Sweep sweep({"seed=1..3"});
  const Slice kSecond[] = {{1, 1}, {2, 3}, {0, 0}};  // 0 of 0: a merge
  std::vector<ExitOutcome> outcomes;
  std::vector<std::string> said, started;
  // Task 0, half written, runs each second one in turn.
  Fake first([&](const std::vector<std::string>& args) {
    FakeRun run = plain(args);
    if (sweep.task_of(args) != 0) return run;
    run.then = [&] {
      for (const Slice& slice : kSecond) {
        Fake second(plain);
        CapturedConsole console;
        RunSettings settings;
        settings.out_dir = sweep.folder.path;
        settings.slice = slice;
        settings.memory_budget = sweep.budget;
        outcomes.push_back(
            slice.count == 0 ? merge_sweep(sweep.folder.path,
                                           {sweep.budget, "", 0}, console.get())
                             : run_sweep(sweep.grid, sweep.tasks, settings,
                                         &second, console.get()));
        said.push_back(console.text());
        for (const std::string& seed : second.started())
          started.push_back(seed);
      }
    };
    return run;
  });
  EXPECT_EQ(sweep.run(&first, 1).status, 0);
  ASSERT_EQ(outcomes.size(), 3u);
  for (size_t row = 0; row < outcomes.size(); ++row) {
    EXPECT_EQ(outcomes[row].status, 2) << "row " << row;
    EXPECT_EQ(said[row], "scenario-sweep: '" + sweep.folder.path +
                             "' is busy: another run or merge works in it; "
                             "wait for it to end\n")
        << "row " << row;
  }
  EXPECT_EQ(started, std::vector<std::string>{});
  EXPECT_EQ(sweep.console.text(), "");
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest(range(0, 3)));
  EXPECT_EQ(sweep.temporaries(), std::vector<std::string>{});
}

TEST(SweepRun, AMergeChecksEachDocumentAndNamesAFewOfTheRest) {
  Sweep sweep({"seed=1..13"});
  Fake maker(plain);
  ASSERT_EQ(sweep.run(&maker).status, 0);
  // Task 0's document damaged, of the same size; 1 to 11 gone.
  std::string flipped = read_file(sweep.path(sweep.tasks[0].file));
  flipped[0] = '[';
  put_file(sweep.path(sweep.tasks[0].file), flipped);
  for (size_t i = 1; i <= 11; ++i) {
    ::unlink(sweep.path(sweep.tasks[i].file).c_str());
  }
  CapturedConsole console;
  const ExitOutcome merged =
      merge_sweep(sweep.folder.path, {sweep.budget, "", 0}, console.get());
  EXPECT_EQ(merged.status, 2);
  std::string said;
  for (size_t i = 0; i < 10; ++i) {
    said += "scenario-sweep: missing: " +
            describe_task(sweep.grid, sweep.tasks[i]) + "\n";
  }
  const std::string manifest = "'" + sweep.path(kManifestFile) + "'";
  said += "scenario-sweep: ... and 2 more missing, each with its row in " +
          manifest +
          "\nscenario-sweep: 1 of 13 tasks done, 0 failed, 12 missing: " +
          manifest + "\n";
  EXPECT_EQ(console.text(), said);
  EXPECT_EQ(read_file(sweep.path(kManifestFile)), sweep.manifest({12}));
}

TEST(SweepRun, RefusesAFolderOfAnotherSweepOrGenerator) {
  const struct {
    const char* seeds;     // the second run's
    const char* identity;  // its generator's
    std::string message;   // after the folder's name
  } kCases[] = {
      {"seed=1,3", kFake,
       " holds another sweep: its sweep.txt has 'seed = 1, 2' where this one "
       "has 'seed = 1, 3'; use another folder"},
      {"seed=1,2", "crc32:00000bad",
       " holds documents of another generator (crc32:0000fa4e, 'seed-1.json'); "
       "this one is crc32:00000bad; use another folder"},
      {"seed=1,2", "", "cannot read the fake"},
  };
  for (const auto& c : kCases) {
    Sweep first({"seed=1,2"});
    Fake maker(plain);
    ASSERT_EQ(first.run(&maker).status, 0);
    const std::string manifest = read_file(first.path(kManifestFile));

    Sweep second({c.seeds});
    second.folder.path.swap(first.folder.path);  // the same folder
    Fake refused(plain, c.identity);
    EXPECT_EQ(second.run(&refused).status, 2) << c.seeds << c.identity;
    const std::string name =
        *c.identity != '\0' ? "'" + second.folder.path + "'" : "";
    EXPECT_EQ(second.console.text(),
              "scenario-sweep: " + name + c.message + "\n")
        << c.seeds << c.identity;
    EXPECT_EQ(refused.started(), std::vector<std::string>{});
    EXPECT_EQ(read_file(second.path(kManifestFile)), manifest);
    second.folder.path.swap(first.folder.path);
  }
}

// Without documents a task is done when its row and its figures say so:
// none is made again while both are there, and each whose figures are gone
// is, its row of no file kept all the same.
TEST(SweepRun, WithoutDocumentsATaskIsDoneByItsRowAndFigures) {
  Sweep sweep({"seed=1..3", "documents=none"});
  Fake first(plain);
  EXPECT_EQ(sweep.run(&first).status, 0);
  for (const SweepTask& task : sweep.tasks) {
    EXPECT_FALSE(exists(sweep.path(task.file))) << task.index;
  }
  const std::string figures = read_file(sweep.path(kFigureRecordsFile));
  // A record of no receiver: 8 bytes of length and checksum, 12 of index
  // and hash, 26 figures of 8 and the empty list of rows' count.
  EXPECT_EQ(figures.size(), figure_records_header(0).size() + 3 * 236u);
  Fake again(plain);
  EXPECT_EQ(sweep.run(&again).status, 0);
  EXPECT_TRUE(again.started().empty());
  EXPECT_EQ(read_file(sweep.path(kFigureRecordsFile)), figures);
  // The figures lost: every task is made again, to the same records.
  ASSERT_EQ(::unlink(sweep.path(kFigureRecordsFile).c_str()), 0);
  Fake remade(plain);
  EXPECT_EQ(sweep.run(&remade).status, 0);
  std::vector<size_t> made = sweep.tasks_of(remade.started());
  std::sort(made.begin(), made.end());  // in whatever order they started
  EXPECT_EQ(made, range(0, 3));
  EXPECT_EQ(read_file(sweep.path(kFigureRecordsFile)), figures);
}

// A generator that exits 0 after half a document fails its task at once,
// the reader's message in its row, with or without documents; the others'
// figures are recorded, and once it writes the whole it is made alone.
TEST(SweepRun, HalfADocumentThatExited0FailsItsTask) {
  for (const char* documents : {"documents=keep", "documents=none"}) {
    Sweep sweep({"seed=1..3", documents});
    const std::string why =
        "not a whole scenario: not JSON at byte 30 (/filler): Invalid "
        "value.";
    Fake halving([&](const std::vector<std::string>& args) {
      FakeRun run = plain(args);
      if (sweep.task_of(args) == 1) run.text.resize(30);
      return run;
    });
    EXPECT_EQ(sweep.run(&halving, 1).status, 2) << documents;
    EXPECT_EQ(
        sweep.console.text(),
        "scenario-sweep: failed: " + describe_task(sweep.grid, sweep.tasks[1]) +
            ": " + why +
            "\nscenario-sweep: 2 of 3 tasks done, 1 failed, 0 not recorded, 0 "
            "not started; run the same command again to make them\n")
        << documents;
    EXPECT_FALSE(exists(sweep.path(sweep.tasks[1].file))) << documents;
    EXPECT_EQ(read_file(sweep.path(kFigureRecordsFile)).size(),
              figure_records_header(0).size() + 2 * 236u)
        << documents;
    Fake whole(plain);
    EXPECT_EQ(sweep.run(&whole).status, 0) << documents;
    EXPECT_EQ(sweep.tasks_of(whole.started()), std::vector<size_t>{1})
        << documents;
  }
}

// Each running task holds its text in memory within half the budget shared
// out, but never so little that a file (and its compressor) would take
// more: a budget used up under an address-space limit spilled every tiny
// document to a file and read it back, 60 times as slow.
TEST(SweepRun, EachTaskHoldsItsTextWithinItsShareOfTheBudget) {
  const struct {
    uint64_t budget;
    size_t jobs;
    size_t bytes;
  } kRows[] = {
      {0, 1, kLeastTextInMemory},
      {0, 15, kLeastTextInMemory},
      {uint64_t{1} << 20, 16, kLeastTextInMemory},
      {uint64_t{1} << 20, 4, size_t{128} << 10},
      {uint64_t{6} << 20, 3, size_t{1} << 20},
      {uint64_t{6} << 20, 0, size_t{3} << 20},
      {uint64_t{1} << 40, 15, kMostTextInMemory},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(text_in_memory(row.budget, row.jobs), row.bytes)
        << row.budget << " over " << row.jobs;
  }
}
