/*
 * Turns the arguments of scenario-sweep into a SweepCommand and supplies the usage texts. The
 * parser first settles the command, then walks the remaining arguments, splitting options from
 * plain words and accepting an option only for the commands that know it. Words are interpreted
 * last, since their meaning depends on the command: a file, a folder or grid settings. Fields are
 * filled along the way, so after a failure the record may be partly changed.
 */
#include "sweeper/sweep_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "common/text_escape.h"

namespace {

// The usage texts leave out the "Usage: " prefix so that sweep_usage can show one alone or join
// them all.
const char kRunUsage[] =
    "scenario-sweep run [--grid FILE] [--out DIR] [-j N] [--same-seeds]\n"
    "                   [--compress zstd|gzip|none] [--generator PATH]\n"
    "                   [--slice K/M] [NAME=VALUES...]\n";
const char kInitUsage[] = "scenario-sweep init [FILE]\n";
const char kSlurmUsage[] =
    "scenario-sweep slurm [--grid FILE] [--out DIR] [--same-seeds]\n"
    "                     [--compress zstd|gzip|none] [--generator PATH]\n"
    "                     [--slices M] [--cpus-per-task C] [--time MINUTES]\n"
    "                     [--partition NAME] [--script FILE] [--submit]\n"
    "                     [NAME=VALUES...]\n";
const char kMergeUsage[] = "scenario-sweep merge [--out DIR | DIR]\n";
const char kSummaryUsage[] =
    "scenario-sweep summary [--format table|csv|json] [--group-by[=PARAMS]]\n"
    "                       [--min-overlap T] [-j N] [--out DIR | DIR]\n";
const char kPlotUsage[] =
    "scenario-sweep plot (--x PARAM --y FIGURE | --cdf FIGURE) [--by PARAM]\n"
    "                    [--log-x] [--log-y] [--min-overlap T] [-j N]\n"
    "                    [--out DIR | DIR]\n";
const char kTail[] =
    "scenario-sweep help [run|init|slurm|merge|summary|plot] | --help |\n"
    "                    --version\n"
    "\n"
    "NAME is a parameter of the generator (seed simtime wakeupevery wakeupfor\n"
    "n_nodes extended hint poff pon prx ptx datasize bitrate hintsize\n"
    "latency); VALUES one value, a list (1,2,5) or a range of whole numbers\n"
    "(1..200). Every parameter needs its values.\n";

bool parse_count(const std::string& text, uint64_t high, uint64_t* count) {
  // At most ten digits are let through, so strtoull cannot overflow: 9999999999 fits in 64 bits.
  // Signs and blanks fail the digit test, and *count keeps its value on failure.
  if (text.empty() || text.size() > 10 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const uint64_t n = std::strtoull(text.c_str(), nullptr, 10);
  if (n < 1 || n > high) return false;
  *count = n;
  return true;
}

}  // namespace

std::string sweep_usage(const std::string& command) {
  if (command == "run") return std::string("Usage: ") + kRunUsage;
  if (command == "init") return std::string("Usage: ") + kInitUsage;
  if (command == "slurm") return std::string("Usage: ") + kSlurmUsage;
  if (command == "merge") return std::string("Usage: ") + kMergeUsage;
  if (command == "summary") return std::string("Usage: ") + kSummaryUsage;
  if (command == "plot") return std::string("Usage: ") + kPlotUsage;
  // The seven blanks are as wide as "Usage: ", which lines the commands up under the first.
  return std::string("Usage: ") + kRunUsage + "       " + kInitUsage +
         "       " + kSlurmUsage + "       " + kMergeUsage + "       " +
         kSummaryUsage + "       " + kPlotUsage + "       " + kTail;
}

bool parse_sweep_command(int argc, const char* const* argv,
                         SweepCommand* command, std::string* err,
                         std::string* topic) {
  // Stays empty until the command is recognized, so earlier errors lead to the whole program's
  // usage and later ones to that command's own.
  topic->clear();
  if (argc < 2) {
    *err = "no command given";
    return false;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    command->action = SweepAction::kHelp;
    if (name == "help" && argc > 2) command->help_topic = argv[2];
    // sweep_usage answers an unknown name with the whole program's text, so equality with
    // sweep_usage("") means that the topic is no command.
    if (argc > 3 || (!command->help_topic.empty() &&
                     sweep_usage(command->help_topic) == sweep_usage(""))) {
      *err = "help takes one command: run, init, slurm, merge, summary or plot";
      return false;
    }
    return true;
  }
  if (name == "--version") {
    command->action = SweepAction::kVersion;
    // The comma expression sets the message and yields false when anything follows.
    return argc == 2 || (*err = "--version takes nothing", false);
  }
  if (name == "run") {
    command->action = SweepAction::kRun;
  } else if (name == "init") {
    command->action = SweepAction::kInit;
  } else if (name == "slurm") {
    command->action = SweepAction::kSlurm;
  } else if (name == "merge") {
    command->action = SweepAction::kMerge;
  } else if (name == "summary") {
    command->action = SweepAction::kSummary;
  } else if (name == "plot") {
    command->action = SweepAction::kPlot;
  } else {
    *err = "unknown command " + quote_text(name);
    return false;
  }
  const bool run = command->action == SweepAction::kRun;
  const bool slurm = command->action == SweepAction::kSlurm;
  const bool summary = command->action == SweepAction::kSummary;
  const bool plot = command->action == SweepAction::kPlot;
  // merge, summary and plot read a sweep's folder.
  const bool folder = command->action == SweepAction::kMerge || summary || plot;
  const bool init = command->action == SweepAction::kInit;
  *topic = name;
  std::vector<std::string> words;
  bool out_given = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Help ends parsing at once, whatever follows it. It is not noticed where an option takes it
    // as its value, as in "--grid --help".
    if (arg == "--help" || arg == "-h") {
      command->action = SweepAction::kHelp;
      command->help_topic = name;
      return true;
    }
    // Only a leading dash makes an option, so "seed=1..7" is a word despite its equals sign.
    if (arg.empty() || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    std::string value;
    bool has_value = false;
    // Brings the joined forms down to a name and a value: "--slices=4" becomes "--slices" and "4",
    // and "-j8" becomes "-j" and "8". The split is at the first equals sign, so a value may
    // contain others.
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.erase(equals);
      has_value = true;
    } else if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
      value = arg.substr(2);
      arg = "-j";
      has_value = true;
    }
    const bool sweep_option = run || slurm;
    // A new option must be listed here or among the flags, under each command that accepts it;
    // otherwise it is reported as unknown. Of these options, --group-by counts only when its value
    // is joined to it.
    const bool takes_value =
        (sweep_option &&
         (arg == "--grid" || arg == "--compress" || arg == "--generator")) ||
        ((sweep_option || folder) && arg == "--out") ||
        (run && (arg == "-j" || arg == "--jobs" || arg == "--slice")) ||
        (slurm &&
         (arg == "--slices" || arg == "--cpus-per-task" || arg == "--time" ||
          arg == "--partition" || arg == "--script")) ||
        ((summary || plot) &&
         (arg == "-j" || arg == "--jobs" || arg == "--min-overlap")) ||
        (summary &&
         (arg == "--format" || (arg == "--group-by" && has_value))) ||
        (plot &&
         (arg == "--x" || arg == "--y" || arg == "--by" || arg == "--cdf"));
    // A bare --group-by is a flag and never takes the next argument: in "summary --group-by runs",
    // "runs" is the folder.
    const bool flag = (sweep_option && arg == "--same-seeds") ||
                      (slurm && arg == "--submit") ||
                      (summary && arg == "--group-by" && !has_value) ||
                      (plot && (arg == "--log-x" || arg == "--log-y"));
    if (!takes_value && !flag) {
      *err = "unknown option " + quote_text(arg);
      return false;
    }
    if (flag) {
      if (has_value) {
        *err = arg + " takes no value";
        return false;
      }
      if (arg == "--submit") {
        command->submit = true;
      } else if (arg == "--group-by") {
        command->grouped = true;
      } else if (arg == "--log-x" || arg == "--log-y") {
        (arg == "--log-x" ? command->log_x : command->log_y) = true;
      } else {
        // --same-seeds is the only flag left at this point, so a new flag needs its own branch
        // above.
        command->settings.seeds = SeedMode::kSame;
        command->settings.seeds_given = true;
      }
      continue;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        *err = arg + " needs a value";
        return false;
      }
      // The next argument is taken as it stands, even if it starts with a dash.
      value = argv[++i];
    }
    uint64_t n = 0;
    if (arg == "--group-by") {
      command->grouped = true;
      command->group_by = value;
      if (value.empty()) {
        *err =
            "--group-by= needs parameters; --group-by alone groups by "
            "all but the seed";
        return false;
      }
    } else if (arg == "--format") {
      if (value != "table" && value != "csv" && value != "json") {
        *err = "--format takes table, csv or json: " + quote_text(value);
        return false;
      }
      command->format = value == "table" ? ReportFormat::kTable
                        : value == "csv" ? ReportFormat::kCsv
                                         : ReportFormat::kJson;
    } else if (arg == "--min-overlap") {
      char* end = nullptr;
      errno = 0;
      const double t = std::strtod(value.c_str(), &end);
      // The empty check is needed because strtod leaves end on the terminator for an empty value
      // too. Trailing text such as "3s" fails on *end, and "1e999" sets errno. Writing !(t >= 0)
      // also turns away NaN, which compares false with everything, while isfinite stops "inf",
      // which strtod reads without an error.
      if (value.empty() || *end != '\0' || errno != 0 || !(t >= 0) ||
          !std::isfinite(t)) {
        *err = "--min-overlap takes a finite time of 0 or more: " +
               quote_text(value);
        return false;
      }
      command->min_overlap = t;
    } else if (arg == "--x" || arg == "--y" || arg == "--by" ||
               arg == "--cdf") {
      (arg == "--x"    ? command->x
       : arg == "--y"  ? command->y
       : arg == "--by" ? command->by
                       : command->cdf) = value;
    } else if (arg == "--grid") {
      command->grid_file = value;
    } else if (arg == "--out") {
      if (value.empty()) {
        *err = "--out needs a folder";
        return false;
      }
      command->out_dir = value;
      out_given = true;
    } else if (arg == "--generator") {
      command->generator = value;
    } else if (arg == "--partition") {
      command->partition = value;
    } else if (arg == "--script") {
      command->script = value;
    } else if (arg == "--compress") {
      // Goes through the same reader as a written compress= setting, so both forms accept the same
      // values.
      if (!read_setting("compress=" + value, &command->settings, err)) {
        *err = "--" + *err;
        return false;
      }
    } else if (arg == "-j" || arg == "--jobs") {
      if (!parse_count(value, 1024, &n)) {
        *err =
            arg + " takes a whole number from 1 to 1024: " + quote_text(value);
        return false;
      }
      command->jobs = n;
    } else if (arg == "--slice") {
      // M is read first because it is the upper bound for K: "3/8" gives m = 8 and then k = 3,
      // while "9/8" fails as 9 exceeds 8. "1/2/3" fails too, since "2/3" is not all digits.
      const size_t slash = value.find('/');
      uint64_t k = 0, m = 0;
      if (slash == std::string::npos ||
          !parse_count(value.substr(slash + 1), 1000000, &m) ||
          !parse_count(value.substr(0, slash), m, &k)) {
        *err = "--slice takes K/M, whole numbers with 1 <= K <= M: " +
               quote_text(value);
        return false;
      }
      command->slice = {static_cast<uint32_t>(k), static_cast<uint32_t>(m)};
    } else {
      // What remains is --slices, --cpus-per-task or --time. An option that takes a value but has
      // no branch above would end up here and be stored as the time. The limits all fit in 32
      // bits, so the casts below lose nothing.
      const uint64_t high = arg == "--slices"          ? 100000
                            : arg == "--cpus-per-task" ? 1024
                                                       : 525600;
      if (!parse_count(value, high, &n)) {
        *err = arg + " takes a whole number from 1 to " + std::to_string(high) +
               ": " + quote_text(value);
        return false;
      }
      (arg == "--slices"          ? command->slices
       : arg == "--cpus-per-task" ? command->cpus_per_task
                                  : command->time_minutes) =
          static_cast<uint32_t>(n);
    }
  }
  // No option is listed for init, so only words can have reached this point.
  if (init) {
    if (words.size() > 1) {
      *err = "init takes one file at most";
      return false;
    }
    if (!words.empty()) command->init_file = words[0];
    return true;
  }
  if (folder) {
    // The folder may come from --out or as a word, but not both. With neither, out_dir keeps its
    // default.
    if (words.size() > 1 || (words.size() == 1 && out_given)) {
      *err = name + " takes one folder";
      return false;
    }
    if (!words.empty()) command->out_dir = words[0];
    // The two sides are equal in the cases refused here. With no --cdf and --y missing, both are
    // true; with --cdf, --x and --y all given, both are false. With just --x and --y they differ,
    // and the plot is accepted.
    if (plot &&
        command->cdf.empty() == (command->x.empty() || command->y.empty())) {
      *err = command->cdf.empty() ? "plot needs --x and --y, or --cdf"
                                  : "plot takes --cdf or --x and --y, not both";
      return false;
    }
    return true;
  }
  // Only run and slurm get this far. Their words are passed on unchecked.
  command->words = std::move(words);
  return true;
}
