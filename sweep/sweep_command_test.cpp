/*
 * Checks how command lines become a SweepCommand, and which refusal text comes back for the ones
 * that don't. The parse helper puts a program name in front of a test's words and calls
 * parse_sweep_command; the test then looks at the variant in the command's request through the
 * small accessors below, or at the error and usage topic after a refusal. Most tests walk a table
 * of rows, with a fresh command for each row. One test is driven by the option tables of
 * sweep_commands() instead, so it also covers options that no row names.
 */
#include "sweep/sweep_command.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

// Parses `args` after the program name.
bool parse(std::vector<const char*> args, SweepCommand* command,
           std::string* err, std::string* topic = nullptr) {
  // The vector is taken by value, so this insert changes a copy and leaves a test's constant row
  // as it was. An empty row still yields one word, the program name.
  args.insert(args.begin(), "scenario-sweep");
  // Takes the topic when the caller passes none, so the parser is handed a real string in either
  // case.
  std::string ignored;
  // Size and data are read after the insert, which may move the elements. No null pointer follows
  // the last word, unlike in main's argv, so the count alone marks the end.
  return parse_sweep_command(static_cast<int>(args.size()), args.data(),
                             command, err, topic != nullptr ? topic : &ignored);
}

using Words = std::vector<std::string>;

// The command whose request `c` holds: "help", "version" or its name.
std::string kind_of(const SweepCommand& c) {
  // Summary, plot and receivers share the one alternative StudyCommand, so the variant's index
  // can't tell them apart. They are named by their kind before the index is used.
  if (const auto* study = std::get_if<StudyCommand>(&c.request)) {
    // Indexed by the value of the kind, so the order must follow the enum: 0 is summary, 1 plot, 2
    // receivers.
    const char* kinds[] = {"summary", "plot", "receivers"};
    return kinds[static_cast<int>(study->kind)];
  }
  // One name for each alternative, in the order in which the request's variant lists them: an
  // index of 3 reads "run". A request type added or moved there needs the same change here, or the
  // tests compare against the wrong name.
  const char* names[] = {"help",  "version", "init",   "run",
                         "slurm", "merge",   "status", "study"};
  return names[c.request.index()];
}

// The folder of `c`'s request, or "" for a request without one.
std::string out_dir_of(const SweepCommand& c) {
  // The lambda states its return type because its branches give a string and a literal, while
  // std::visit needs one type for all alternatives.
  return std::visit(
      [](const auto& request) -> std::string {
        using Request = std::decay_t<decltype(request)>;
        // The lambda takes a const reference, so decay_t must strip it first: is_base_of is false
        // for a reference type, and each folder would come back as "". The test has to be
        // constexpr because request.out_dir would not compile for a request without that member.
        if constexpr (std::is_base_of_v<FolderRequest, Request>) {
          return request.out_dir;
        } else {
          return "";
        }
      },
      c.request);
}

// The study's request that `c` holds; throws when it holds another.
const StudyCommand& study_of(const SweepCommand& c) {
  // The result refers into the command, so it lasts until the command is assigned again. A wrong
  // alternative throws std::bad_variant_access, which GoogleTest reports as a failure of the test.
  return std::get<StudyCommand>(c.request);
}

// The request of `Request`'s command that `c` holds, else a fresh one, the
// test failed.
template <typename Request>
Request request_of(const SweepCommand& c) {
  // Returns a copy, so a test may reset and reuse its command while it still reads the request.
  if (const Request* request = std::get_if<Request>(&c.request)) {
    return *request;
  }
  // ASSERT_ macros and FAIL return without a value, which a function with a result can't do.
  // ADD_FAILURE records the failure and goes on to the return below.
  ADD_FAILURE() << "the line is " << kind_of(c) << "'s";
  return Request();
}

// Mixes the ways to write an option: its value as the next word (--grid g.txt), after an equals
// sign (--out=o), or stuck to a short option (-j3). Operands stand between the options and must
// come out in their own order.
TEST(ParseSweepCommand, RunAndSlurm) {
  SweepCommand c;
  std::string err;
  // ASSERT rather than EXPECT, since the checks that follow read the parsed request and would mean
  // nothing after a refusal.
  ASSERT_TRUE(parse({"run", "--grid", "g.txt", "seed=1..4", "--out=o", "-j3",
                     "--same-seeds", "--compress", "gzip", "--generator",
                     "./gen", "--slice", "2/5", "n_nodes=3,5"},
                    &c, &err))
      << err;
  const RunRequest run = request_of<RunRequest>(c);
  EXPECT_EQ(run.grid_file, "g.txt");
  EXPECT_EQ(run.out_dir, "o");
  EXPECT_EQ(run.jobs, 3u);
  EXPECT_EQ(run.settings.seeds, SeedMode::kSame);
  // The "given" flags tell a setting named on the line from one left at its default. The slurm
  // line below names no seed mode, so there the flag must be false.
  EXPECT_TRUE(run.settings.seeds_given);
  EXPECT_EQ(run.settings.compression, Compression::kGzip);
  EXPECT_TRUE(run.settings.compression_given);
  EXPECT_EQ(run.generator, "./gen");
  EXPECT_EQ(run.slice.index, 2u);
  EXPECT_EQ(run.slice.count, 5u);
  EXPECT_EQ(run.words, (Words{"seed=1..4", "n_nodes=3,5"}));

  // Starts from a fresh command, so that nothing set by the previous line can satisfy the checks
  // of the next one. The same reset comes before each further parse in this test.
  c = SweepCommand();
  // Here 1024 and 525600 are the highest values taken; the refusals below try 1025 and 525601. An
  // empty partition is accepted, whereas an empty --script is refused as a path.
  ASSERT_TRUE(
      parse({"slurm", "--slices=1", "--max-running", "3", "--cpus-per-task",
             "1024", "--time", "525600", "--partition", "", "--script", "s",
             "--submit", "--compress=none", "--", "--x=1"},
            &c, &err))
      << err;
  SlurmRequest slurm = request_of<SlurmRequest>(c);
  EXPECT_EQ(slurm.slices, 1u);
  EXPECT_EQ(slurm.max_running, 3u);
  EXPECT_EQ(slurm.cpus_per_task, 1024u);
  EXPECT_EQ(slurm.time_minutes, 525600u);
  EXPECT_EQ(slurm.partition, "");
  EXPECT_EQ(slurm.script, "s");
  EXPECT_TRUE(slurm.submit);
  // --submit alone must not turn on waiting. The reverse does hold: the --wait line further down
  // expects both flags.
  EXPECT_FALSE(slurm.wait);
  EXPECT_EQ(slurm.settings.compression, Compression::kNone);
  EXPECT_FALSE(slurm.settings.seeds_given);
  EXPECT_EQ(slurm.words, (Words{"--x=1"}));  // after "--", a word as any

  // The defaults.
  c = SweepCommand();
  ASSERT_TRUE(parse({"run"}, &c, &err)) << err;
  const RunRequest defaults = request_of<RunRequest>(c);
  EXPECT_EQ(defaults.out_dir, "sweep");
  EXPECT_EQ(defaults.jobs, 0u);  // the processors
  EXPECT_EQ(defaults.slice.index, 1u);
  EXPECT_EQ(defaults.slice.count, 1u);
  EXPECT_FALSE(defaults.settings.compression_given);
  EXPECT_TRUE(defaults.words.empty());

  // --wait submits too; slurm's defaults.
  c = SweepCommand();
  ASSERT_TRUE(parse({"slurm", "--wait"}, &c, &err)) << err;
  slurm = request_of<SlurmRequest>(c);
  EXPECT_TRUE(slurm.submit && slurm.wait);
  EXPECT_EQ(slurm.out_dir, "sweep");
  EXPECT_EQ(slurm.cpus_per_task, 1u);
  EXPECT_EQ(slurm.slices, 0u);
}

// The folder of merge, summary and plot, as DIR or --out; init's file.
TEST(ParseSweepCommand, FoldersAndFiles) {
  // Rows worth noting: a repeated --out keeps its last value (a, then b, gives b), and after "--"
  // a word with a leading dash is an operand, as -study and -g show. In rows for other commands
  // than init, init_file is a filler that isn't compared.
  const struct {
    std::vector<const char*> args;
    const char* kind;
    const char* out_dir;
    const char* init_file;
  } rows[] = {
      {{"merge"}, "merge", "sweep", ""},
      {{"merge", "study"}, "merge", "study", ""},
      {{"merge", "--out", "study"}, "merge", "study", ""},
      {{"merge", "--", "-study"}, "merge", "-study", ""},
      {{"status", "s"}, "status", "s", ""},
      {{"status", "--out=t"}, "status", "t", ""},
      {{"summary", "--out=a", "--out=b"}, "summary", "b", ""},
      {{"plot", "--cdf", "longest_wait", "s"}, "plot", "s", ""},
      {{"receivers"}, "receivers", "sweep", ""},
      {{"run", "--out", "r"}, "run", "r", ""},
      {{"slurm", "--out", "q"}, "slurm", "q", ""},
      {{"init"}, "init", "", ""},
      {{"init", "grid.txt"}, "init", "", "grid.txt"},
      {{"init", "-"}, "init", "", ""},  // standard output
      {{"init", "--", "-g"}, "init", "", "-g"},
  };
  for (const auto& row : rows) {
    SweepCommand c;
    std::string err;
    // A refused row ends the whole test here, and the message names the row by its last word. That
    // needs at least one word in each row, as back() on an empty vector is undefined.
    ASSERT_TRUE(parse(row.args, &c, &err)) << row.args.back() << ": " << err;
    EXPECT_EQ(kind_of(c), row.kind) << row.args.back();
    EXPECT_EQ(out_dir_of(c), row.out_dir) << row.args.back();
    // Init has a file and no folder, so its rows expect "" from out_dir_of and have the file
    // compared here.
    if (const auto* init = std::get_if<InitRequest>(&c.request)) {
      EXPECT_EQ(init->file, row.init_file) << row.args.back();
    }
  }
}

// summary, plot and receivers take several folders, in their order.
TEST(ParseSweepCommand, SeveralFolders) {
  // The order b, a, c is deliberately unsorted: a parser that sorted the folders would fail that
  // row.
  const struct {
    std::vector<const char*> args;
    std::vector<std::string> dirs;
  } rows[] = {
      {{"summary"}, {"sweep"}},
      {{"summary", "--out", "o"}, {"o"}},
      {{"summary", "b", "a", "c"}, {"b", "a", "c"}},
      {{"receivers", "x", "y"}, {"x", "y"}},
      {{"plot", "--cdf", "longest_wait", "s", "t"}, {"s", "t"}},
  };
  for (const auto& row : rows) {
    SweepCommand c;
    std::string err;
    ASSERT_TRUE(parse(row.args, &c, &err)) << row.args.back() << ": " << err;
    const StudyCommand study = request_of<StudyCommand>(c);
    EXPECT_EQ(study.dirs, row.dirs) << row.args.back();
    // The single folder and the list must agree: out_dir is the first of dirs, so "summary b a c"
    // has b. With no folder given both hold the default, sweep.
    EXPECT_EQ(study.out_dir, row.dirs[0]) << row.args.back();
  }
}

// Each line is read into a fresh command, since an option missing from the second line must show
// its default: the format is JSON on the first and a table on the next.
TEST(ParseSweepCommand, SummaryAndPlot) {
  SweepCommand c;
  std::string err;
  // --group-by stands right before --jobs, which checks that an optional value is read only after
  // an equals sign. Were the next word taken, the grouping would be "--jobs" and the number 2 an
  // operand.
  ASSERT_TRUE(parse({"summary", "--format=json", "--group-by", "--jobs", "2",
                     "--min-overlap", "1e-320", "study"},
                    &c, &err))
      << err;
  EXPECT_EQ(kind_of(c), "summary");
  EXPECT_EQ(study_of(c).format, ReportFormat::kJson);
  EXPECT_TRUE(study_of(c).grouped);
  EXPECT_EQ(study_of(c).group_by, "");  // all but the seed
  EXPECT_EQ(study_of(c).jobs, 2u);
  // 1e-320 lies below the smallest normal double, about 2.2e-308, yet isn't zero. Some number
  // readers report a range error for such values, so the row guards against refusing them. A value
  // that really becomes zero, 1e-400, is refused for --by-time below.
  EXPECT_EQ(study_of(c).min_overlap,
            1e-320);  // subnormal, as the viewer takes it
  EXPECT_EQ(study_of(c).out_dir, "study");

  c = SweepCommand();
  ASSERT_TRUE(parse({"summary", "--group-by=wakeupfor,n_nodes"}, &c, &err))
      << err;
  EXPECT_TRUE(study_of(c).grouped);
  EXPECT_EQ(study_of(c).group_by, "wakeupfor,n_nodes");
  EXPECT_EQ(study_of(c).format, ReportFormat::kTable);

  c = SweepCommand();
  // The folder comes before the options here, and still counts as the operand.
  ASSERT_TRUE(parse({"plot", "study", "--x", "duty_cycle", "--y=first_meeting",
                     "--by", "n_nodes,hint", "--log-x", "--log-y"},
                    &c, &err))
      << err;
  EXPECT_EQ(kind_of(c), "plot");
  EXPECT_EQ(study_of(c).x, "duty_cycle");
  EXPECT_EQ(study_of(c).y, "first_meeting");
  EXPECT_EQ(study_of(c).by, "n_nodes,hint");
  EXPECT_TRUE(study_of(c).log_x && study_of(c).log_y);
  EXPECT_EQ(study_of(c).cdf, "");
  EXPECT_EQ(study_of(c).out_dir, "study");
  EXPECT_EQ(study_of(c).look.width, 504);  // a page, at 9 points, as SVG
  EXPECT_EQ(study_of(c).look.picture, "svg");

  // What the picture says and how it is made.
  const struct {
    const char* size;
    double width, height;
  } kSizes[] = {{"column", 252, 0}, {"page", 504, 0}, {"300x200", 300, 200}};
  // The two named sizes set a width and leave the height at 0, while 300x200 sets both. The rest
  // of the line is the same for each size, so the options are checked beside each form.
  for (const auto& row : kSizes) {
    c = SweepCommand();
    ASSERT_TRUE(parse(
        {"plot", "--cdf", "f", "--size", row.size, "--title=", "--y-label",
         "y (s)", "--legend", "a=1:one", "--font-size", "11", "--picture",
         "png", "--dpi", "600", "--reference", "m.csv"},
        &c, &err))
        << row.size << ": " << err;
    EXPECT_EQ(study_of(c).look.width, row.width) << row.size;
    EXPECT_EQ(study_of(c).look.height, row.height) << row.size;
    // "--title=" asks for an empty title, which differs from giving none. The text is empty in
    // both cases, so the flag is what tells them apart.
    EXPECT_TRUE(study_of(c).look.title_given && study_of(c).look.title.empty())
        << row.size;
    // Only --y-label is on the line, so the flag of the other label must stay false.
    EXPECT_FALSE(study_of(c).look.x_label_given) << row.size;
    EXPECT_EQ(study_of(c).look.y_label, "y (s)") << row.size;
    EXPECT_EQ(study_of(c).look.legend, "a=1:one") << row.size;
    EXPECT_EQ(study_of(c).look.font_size, 11) << row.size;
    EXPECT_EQ(study_of(c).look.picture, "png") << row.size;
    EXPECT_EQ(study_of(c).look.dpi, 600u) << row.size;
    EXPECT_EQ(study_of(c).look.reference, "m.csv") << row.size;
    EXPECT_TRUE(study_of(c).look.caption) << row.size;
    // The command line as a shell reads it back, for the metadata.
    EXPECT_EQ(study_of(c).command_line,
              std::string("scenario-sweep plot --cdf f --size ") + row.size +
                  " --title= --y-label 'y (s)' --legend a=1:one --font-size "
                  "11 --picture png --dpi 600 --reference m.csv")
        << row.size;
  }
  c = SweepCommand();
  // The caption is on unless refused: the lines above don't mention it and expect true.
  ASSERT_TRUE(parse({"plot", "--cdf", "f", "--no-caption"}, &c, &err)) << err;
  EXPECT_FALSE(study_of(c).look.caption);
}

// A help option after a command asks for that command's help, so the topic is the command's name,
// even with operands before it. Alone, or as the bare word help, it leaves the topic empty.
TEST(ParseSweepCommand, HelpAndVersion) {
  const struct {
    std::vector<const char*> args;
    const char* kind;
    const char* topic;
  } rows[] = {
      {{"help"}, "help", ""},
      {{"--help"}, "help", ""},
      {{"-h"}, "help", ""},
      {{"help", "slurm"}, "help", "slurm"},
      {{"run", "seed=1", "--help"}, "help", "run"},
      {{"init", "-h"}, "help", "init"},
      {{"plot", "--help"}, "help", "plot"},  // before --x's check
      {{"--version"}, "version", ""},
  };
  for (const auto& row : rows) {
    SweepCommand c;
    std::string err;
    ASSERT_TRUE(parse(row.args, &c, &err)) << row.args.back() << ": " << err;
    EXPECT_EQ(kind_of(c), row.kind) << row.args.back();
    // The version request has no topic, so the "" in its row isn't compared.
    if (const auto* help = std::get_if<HelpRequest>(&c.request)) {
      EXPECT_EQ(help->topic, row.topic) << row.args.back();
    }
  }
}

// A value that option `info` takes: the first of a choice, the lowest
// count, or a word its own reading takes.
std::string value_for(const OptionInfo& info) {
  // A std::string, so that the comparisons below go by text and not by pointer.
  const std::string name = info.name;
  // These four are told by name before the switch, because their kind alone doesn't give a value
  // that their own reading accepts. A new option with a stricter reading than its kind needs a
  // line here too.
  if (name == "--slice") return "1/1";
  if (name == "--size") return "page";
  if (name == "--by-time") return "1";
  if (name == "--quantiles") return "0.5";
  switch (info.kind) {
    case OptionKind::kCount:
    case OptionKind::kCountOrList:
      // The low end is itself allowed: an option that takes 1 to 1024 gets "1".
      return std::to_string(info.low);
    case OptionKind::kTime:
      return "1";
    case OptionKind::kList:
      return "seed";
    case OptionKind::kChoice: {
      const std::string choices = info.value_name;
      // Takes the text up to the first bar: "zstd|gzip|none" gives "zstd". Without a bar, find
      // returns npos and substr gives the whole string.
      return choices.substr(0, choices.find('|'));
    }
    default:
      // Has the KEY:NAME form that --legend requires, and is also non-empty, which the path
      // options require.
      return "a:b";
  }
}

// Each option of each table, given alone (plot's lines or --cdf beside
// it, summary's --group-by beside --by-time and --quantiles), is read into its
// own command's request: a table that named another command's setter throws, or
// leaves the line another command's.
TEST(ParseSweepCommand, EveryOptionGoesIntoItsOwnCommandsRequest) {
  // The options come from the tables themselves, so one added to a table is tried here without a
  // new row. If it can't stand alone on a line, it needs its companions added below.
  for (const Command<SweepCommand>& command : sweep_commands()) {
    for (const OptionInfo& info : command.infos()) {
      const std::string row = std::string(command.name) + " " + info.name;
      std::vector<std::string> words = {command.name, info.name};
      // An optional value has to be joined to its option: "--group-by=seed". As a separate word,
      // seed would be read as a folder. Options with a required value get it as the next word, and
      // flags get none.
      if (info.value_optional) {
        words.back() += "=" + value_for(info);
      } else if (info.kind != OptionKind::kFlag) {
        words.push_back(value_for(info));
      }
      // A plot is refused without something to draw, so the option under test gets a companion.
      // --x and --y complete each other, --cdf and --hazard stand alone, and the others get "--cdf
      // f": --log-x becomes "plot --log-x --cdf f".
      if (words[0] == "plot") {
        const std::string option = info.name;
        if (option == "--x") words.insert(words.end(), {"--y", "f"});
        if (option == "--y") words.insert(words.end(), {"--x", "p"});
        if (option != "--x" && option != "--y" && option != "--cdf" &&
            option != "--hazard") {
          words.insert(words.end(), {"--cdf", "f"});
        }
      }
      // These four are refused without --group-by, so it is added after them, giving for example
      // "summary --by-time 1 --group-by". The std::string on the right makes the comparison go by
      // text.
      if (words[0] == "summary" && (info.name == std::string("--by-time") ||
                                    info.name == std::string("--quantiles") ||
                                    info.name == std::string("--intervals") ||
                                    info.name == std::string("--model"))) {
        words.push_back("--group-by");
      }
      // Filled only once the words are complete. The pointers lead into those strings, and a later
      // insert could move them and leave the pointers dangling.
      std::vector<const char*> args;
      for (const std::string& word : words) args.push_back(word.c_str());
      SweepCommand c;
      std::string err;
      // Caught for each option, so one wrong table entry is reported by its row and the remaining
      // options are still tried. An exception left to GoogleTest would end the test at the first.
      try {
        EXPECT_TRUE(parse(args, &c, &err)) << row << ": " << err;
      } catch (const std::bad_variant_access&) {
        ADD_FAILURE() << row << ": set into another command's request";
        continue;
      }
      // Finds a line that was accepted but ended as another command's. Summary, plot and receivers
      // hold the same request type, so a mix-up of those can show here as a different name without
      // an exception.
      EXPECT_EQ(kind_of(c), command.name) << row;
    }
  }
}

// Every command whose work is its output ends when its reader goes, help
// on any command too; run, slurm and merge, whose work is their folder, go
// on.
TEST(ParseSweepCommand, EndsWhenReaderGoes) {
  // The pairs matter: "run --help" ends with its reader while "run seed=1" doesn't, and merge
  // behaves alike. The answer thus depends on the request that was parsed, not on the first word.
  const struct {
    std::vector<const char*> args;
    bool ends;
  } rows[] = {
      {{"summary"}, true},
      {{"plot", "--x", "n_nodes", "--y", "first_meeting_mean"}, true},
      {{"receivers"}, true},
      {{"status"}, true},
      {{"init"}, true},
      {{"init", "grid.txt"}, true},
      {{"help", "run"}, true},
      {{"--help"}, true},
      {{"run", "--help"}, true},
      {{"merge", "-h"}, true},
      {{"--version"}, true},
      {{"run", "seed=1"}, false},
      {{"slurm"}, false},
      {{"merge"}, false},
  };
  for (const auto& row : rows) {
    SweepCommand c;
    std::string err;
    ASSERT_TRUE(parse(row.args, &c, &err)) << row.args[0] << ": " << err;
    // The message adds the kind that was parsed, since the first word alone would not tell "run
    // --help" from a real run.
    EXPECT_EQ(ends_when_reader_goes(c), row.ends)
        << row.args[0] << " (" << kind_of(c) << ")";
  }
}

// Pins the exact wording of each refusal and the command whose usage should follow it. A topic is
// empty where the line names no command that could be used, and for the help and version lines.
TEST(ParseSweepCommand, Refusals) {
  // Many rows sit just past a limit, such as 0 and 1025 for 1 to 1024, or 49 for a side from 50.
  // Repeats in a list are found by value, not spelling: 10 and 1e1 clash, as do 0.5 and .5, and
  // the message quotes the later spelling. --by-time and --quantiles quote only the item at fault,
  // whereas --group-by and --by quote the whole list. An empty --x counts as not given.
  const struct {
    std::vector<const char*> args;
    const char* err;
    const char* topic;  // whose usage follows
  } rows[] = {
      {{}, "no command", ""},
      {{"sweep"}, "unknown command 'sweep'", ""},
      {{"--", "run"}, "unknown command '--'", ""},
      {{"help", "stats"},
       "help takes run, init, slurm, merge, status, summary, plot or "
       "receivers: "
       "'stats'",
       ""},
      {{"help", "run", "x"}, "help takes one command: 'x'", ""},
      {{"--version", "x"}, "--version takes nothing more", ""},
      // Options that are not the command's.
      {{"run", "--frmat"}, "unknown option '--frmat'", "run"},
      {{"run", "--slices", "3"}, "unknown option '--slices'", "run"},
      {{"slurm", "-j", "3"}, "unknown option '-j'", "slurm"},
      {{"slurm", "--slice", "1/2"}, "unknown option '--slice'", "slurm"},
      {{"merge", "--format", "csv"}, "unknown option '--format'", "merge"},
      {{"summary", "--x", "seed"}, "unknown option '--x'", "summary"},
      {{"init", "--out", "d"}, "unknown option '--out'", "init"},
      {{"plot", "--group-by"}, "unknown option '--group-by'", "plot"},
      // Values and their absence.
      {{"run", "--same-seeds=yes"}, "--same-seeds takes no value", "run"},
      {{"slurm", "--submit=1"}, "--submit takes no value", "slurm"},
      {{"run", "--grid"}, "--grid needs a value", "run"},
      {{"run", "--grid="}, "--grid takes a non-empty path: ''", "run"},
      {{"run", "--out", ""}, "--out takes a non-empty path: ''", "run"},
      {{"run", "--generator="},
       "--generator takes a non-empty path: ''",
       "run"},
      {{"slurm", "--script", ""},
       "--script takes a non-empty path: ''",
       "slurm"},
      {{"run", "-j"}, "-j needs a value", "run"},
      {{"run", "-j0"}, "-j takes a whole number from 1 to 1024: '0'", "run"},
      {{"run", "-j", "1025"},
       "-j takes a whole number from 1 to 1024: '1025'",
       "run"},
      {{"summary", "--jobs=x"},
       "--jobs takes a whole number from 1 to 1024: 'x'",
       "summary"},
      {{"run", "--compress", "xz"},
       "--compress takes zstd, gzip or none: 'xz'",
       "run"},
      {{"run", "--slice", "0/3"},
       "--slice takes K/M, whole numbers with 1 <= K <= M: '0/3'",
       "run"},
      {{"run", "--slice=4/3"},
       "--slice takes K/M, whole numbers with 1 <= K <= M: '4/3'",
       "run"},
      {{"run", "--slice", "3"},
       "--slice takes K/M, whole numbers with 1 <= K <= M: '3'",
       "run"},
      {{"run", "--slice", "1/1000001"},
       "--slice takes K/M, whole numbers with 1 <= K <= M: '1/1000001'",
       "run"},
      {{"run", "--slice", "+1/2"},
       "--slice takes K/M, whole numbers with 1 <= K <= M: '+1/2'",
       "run"},
      {{"slurm", "--slices", "0"},
       "--slices takes a whole number from 1 to 100000: '0'",
       "slurm"},
      {{"slurm", "--max-running", "0"},
       "--max-running takes a whole number from 1 to 100000: '0'",
       "slurm"},
      {{"slurm", "--max-running", "-1"},
       "--max-running takes a whole number from 1 to 100000: '-1'",
       "slurm"},
      {{"slurm", "--cpus-per-task", "1025"},
       "--cpus-per-task takes a whole number from 1 to 1024: '1025'",
       "slurm"},
      {{"slurm", "--time", "525601"},
       "--time takes a whole number from 1 to 525600: '525601'",
       "slurm"},
      {{"slurm", "--time", "1.5"},
       "--time takes a whole number from 1 to 525600: '1.5'",
       "slurm"},
      {{"summary", "--format", "yaml"},
       "--format takes table, csv, json, markdown or latex: 'yaml'",
       "summary"},
      {{"summary", "--group-by="},
       "--group-by takes parameters joined by commas: ''",
       "summary"},
      {{"summary", "--group-by=seed,,hint"},
       "--group-by takes parameters joined by commas: 'seed,,hint'",
       "summary"},
      {{"summary", "--min-overlap", "-1"},
       "--min-overlap takes a finite number from 0: '-1'",
       "summary"},
      {{"plot", "--cdf", "f", "--min-overlap=inf"},
       "--min-overlap takes a finite number from 0: 'inf'",
       "plot"},
      {{"plot", "--cdf", "f", "--by", "n_nodes,"},
       "--by takes parameters joined by commas: 'n_nodes,'",
       "plot"},
      {{"plot", "--cdf", "f", "--size", "49x100"},
       "--size takes column, page or WxH points (each 50 to 5000): '49x100'",
       "plot"},
      {{"plot", "--cdf", "f", "--size", "300x"},
       "--size takes column, page or WxH points (each 50 to 5000): '300x'",
       "plot"},
      {{"plot", "--cdf", "f", "--size", "+300x200"},
       "--size takes column, page or WxH points (each 50 to 5000): '+300x200'",
       "plot"},
      {{"plot", "--cdf", "f", "--picture", "gif"},
       "--picture takes svg, pdf or png: 'gif'",
       "plot"},
      {{"plot", "--cdf", "f", "--dpi", "9"},
       "--dpi takes a whole number from 10 to 2400: '9'",
       "plot"},
      {{"plot", "--cdf", "f", "--legend="},
       "--legend takes KEY:NAME items joined by commas: ''",
       "plot"},
      // Operands.
      {{"init", "a", "b"}, "init takes one file at most", "init"},
      {{"merge", "a", "b"}, "merge takes one folder", "merge"},
      {{"merge", "--out", "a", "b"}, "merge takes one folder", "merge"},
      {{"summary", "a", "--out=b"},
       "summary takes its folders as --out or operands",
       "summary"},
      {{"receivers", "--out=b", "a"},
       "receivers takes its folders as --out or operands",
       "receivers"},
      // summary's share by a time is of groups.
      {{"summary", "--by-time", "10"}, "--by-time needs --group-by", "summary"},
      {{"summary", "--by-time=10", "--format", "csv", "d"},
       "--by-time needs --group-by",
       "summary"},
      {{"summary", "--quantiles", "0.5", "d"},
       "--quantiles needs --group-by",
       "summary"},
      {{"summary", "--group-by", "--by-time", "10,-1"},
       "--by-time takes times from 0 on: '-1'",
       "summary"},
      {{"summary", "--group-by", "--by-time", "10,1e1"},
       "--by-time: 1e1 given twice",
       "summary"},
      {{"summary", "--group-by", "--by-time", "inf"},
       "--by-time takes times from 0 on: 'inf'",
       "summary"},
      {{"summary", "--group-by", "--quantiles", "0.5,0"},
       "--quantiles takes shares above 0 and at most 1: '0'",
       "summary"},
      {{"summary", "--group-by", "--quantiles", "1.5"},
       "--quantiles takes shares above 0 and at most 1: '1.5'",
       "summary"},
      {{"summary", "--group-by", "--by-time", "1e-400"},
       "--by-time takes times from 0 on: '1e-400' underflows to 0",
       "summary"},
      {{"summary", "--group-by", "--quantiles", "nan"},
       "--quantiles takes shares above 0 and at most 1: 'nan'",
       "summary"},
      {{"summary", "--intervals", "boot", "d"},
       "--intervals needs --group-by",
       "summary"},
      {{"summary", "--group-by", "--quantiles", "0.5,0.9,.5"},
       "--quantiles: .5 given twice",
       "summary"},
      {{"summary", "--group-by", "--intervals", "wald"},
       "--intervals takes greenwood, boot or none: 'wald'",
       "summary"},
      {{"summary", "--model", "d"}, "--model needs --group-by", "summary"},
      // plot's lines or distribution.
      {{"plot"}, "plot needs --x and --y, --cdf or --hazard", "plot"},
      {{"plot", "--x", "n_nodes"},
       "plot needs --x and --y, --cdf or --hazard",
       "plot"},
      {{"plot", "--y", "meetings"},
       "plot needs --x and --y, --cdf or --hazard",
       "plot"},
      {{"plot", "--hazard", "--cdf", "first_meeting"},
       "plot takes --hazard alone, without --x, --y or --cdf",
       "plot"},
      {{"plot", "--x", "n_nodes", "--y", "meetings", "--hazard"},
       "plot takes --hazard alone, without --x, --y or --cdf",
       "plot"},
      {{"plot", "--x", "", "--y", "m"},
       "plot needs --x and --y, --cdf or --hazard",
       "plot"},
      {{"plot", "--x", "a", "--y", "b", "--cdf", "c"},
       "plot takes --cdf or --x and --y, not both",
       "plot"},
      {{"plot", "--x", "a", "--cdf", "c"},
       "plot takes --cdf or --x and --y, not both",
       "plot"},
  };
  for (const auto& row : rows) {
    SweepCommand c;
    std::string err;
    // A start value that no row expects, so a refusal that leaves the topic untouched fails even
    // where the expected topic is "".
    std::string topic = "unset";
    // Rows are named by their error text, because the first has no words and back() would be
    // undefined on it. EXPECT lets the later rows run after a mismatch.
    EXPECT_FALSE(parse(row.args, &c, &err, &topic)) << row.err;
    EXPECT_EQ(err, row.err);
    EXPECT_EQ(topic, row.topic) << row.err;
  }
}

TEST(ParseSweepCommand, Usage) {
  // Compared character by character, indentation and line breaks included. Adjacent literals are
  // joined by the compiler, so only "\n" ends a line of the output and the breaks in the source
  // don't count. A change to the usage of one command has to be made here as well.
  EXPECT_EQ(
      sweep_usage(""),
      "Usage: scenario-sweep run [--grid FILE] [--out DIR] [-j N] "
      "[--same-seeds]\n"
      "                          [--compress zstd|gzip|none] [--no-documents]\n"
      "                          [--generator PATH] [--slice K/M] "
      "[NAME=VALUES...]\n"
      "       scenario-sweep init [FILE]\n"
      "       scenario-sweep slurm [--grid FILE] [--out DIR] [--same-seeds]\n"
      "                            [--compress zstd|gzip|none] "
      "[--no-documents]\n"
      "                            [--generator PATH] [--slices M]\n"
      "                            [--max-running N] [--cpus-per-task C]\n"
      "                            [--time MINUTES] [--partition NAME]\n"
      "                            [--account NAME] [--qos NAME]\n"
      "                            [--constraint FEATURES] [--mail-type "
      "TYPES]\n"
      "                            [--mail-user ADDRESS] [--requeue]\n"
      "                            [--sbatch-arg ARG] [--dependency LIST]\n"
      "                            [--script FILE] [--submit] [--wait]\n"
      "                            [NAME=VALUES...]\n"
      "       scenario-sweep merge [--out DIR | DIR]\n"
      "       scenario-sweep status [--format table|csv|json] [--out DIR | "
      "DIR]\n"
      "       scenario-sweep summary [--format table|csv|json|markdown|latex]\n"
      "                              [--group-by[=PARAMS]] [--by-time T,...]\n"
      "                              [--quantiles Q,...]\n"
      "                              [--intervals greenwood|boot|none] "
      "[--model]\n"
      "                              [--columns COLUMNS] [--digits N]\n"
      "                              [--min-overlap T] [--from-documents] [-j "
      "N]\n"
      "                              [--out DIR | DIR...]\n"
      "       scenario-sweep plot (--x PARAM --y FIGURE | --cdf FIGURE | "
      "--hazard)\n"
      "                           [--by PARAMS] [--weigh receivers|documents]\n"
      "                           [--log-x] [--log-y] [--title TEXT]\n"
      "                           [--x-label TEXT] [--y-label TEXT]\n"
      "                           [--legend KEY:NAME,...]\n"
      "                           [--reference FILE.csv|model]\n"
      "                           [--size column|page|WxH] [--font-size PT]\n"
      "                           [--picture svg|pdf|png] [--dpi N] "
      "[--no-caption]\n"
      "                           [--min-overlap T] [--from-documents] [-j N]\n"
      "                           [--out DIR | DIR...]\n"
      "       scenario-sweep receivers [--format "
      "table|csv|json|markdown|latex]\n"
      "                                [--columns COLUMNS] [--digits N]\n"
      "                                [--min-overlap T] [--from-documents] "
      "[-j N]\n"
      "                                [--out DIR | DIR...]\n"
      "       scenario-sweep help "
      "[run|init|slurm|merge|status|summary|plot|receivers]\n"
      "                           | --help | --version\n"
      "\n"
      "NAME is a parameter of the generator (seed simtime wakeupevery "
      "wakeupfor\n"
      "n_nodes extended hint poff pon prx ptx datasize bitrate hintsize\n"
      "latency); VALUES one value, a list (1,2,5) or a range of whole numbers\n"
      "(1..200). Every parameter needs its values.\n");
  // A topic narrows the text to one command. For merge that is a single line, without the closing
  // paragraph on NAME and VALUES.
  EXPECT_EQ(sweep_usage("merge"),
            "Usage: scenario-sweep merge [--out DIR | DIR]\n");
}

}  // namespace
