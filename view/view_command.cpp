#include "view/view_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/text_escape.h"

std::string view_usage(const std::string& command) {
  static const char kStats[] =
      "Usage: scenario-view stats [--format table|csv|json] [--summary]\n"
      "                           [-H|--with-filename] [--no-header]\n"
      "                           [--min-overlap T] [--span T] [--keep-going]\n"
      "                           [-j N] [FILE...]\n";
  static const char kPlot[] =
      "Usage: scenario-view plot [--nodes N|KEYS] [--from T] [--until T]\n"
      "                          [--min-overlap T] [FILE]\n";
  // The example of '=' is one of the command's own options.
  auto tail = [](const char* example) {
    return std::string(
               "FILE is a scenario document, plain, gzip or zstd; '-' or none "
               "reads\n"
               "standard input. Options take their value as the next word or "
               "after\n'=' (") +
           example + ").\n";
  };
  static const char kHtml[] =
      "Usage: scenario-view html [--min-overlap T] [--span T] [--max-wakeups "
      "N]\n"
      "                          [FILE] > page.html\n";
  const std::string kTail = tail("--format=csv");
  if (command == "stats") return std::string(kStats) + kTail;
  if (command == "plot") return std::string(kPlot) + tail("--nodes=8");
  if (command == "html") return std::string(kHtml) + tail("--min-overlap=2");
  return std::string(kStats) +
         "       scenario-view plot [--nodes N|KEYS] [--from T] [--until T]\n"
         "                          [--min-overlap T] [FILE]\n"
         "       scenario-view html [--min-overlap T] [--max-wakeups N] "
         "[FILE]\n"
         "                          > page.html\n"
         "       scenario-view help [stats|plot|html] | --help | --version\n" +
         kTail;
}

namespace {

// Reads a finite real; subnormal numbers are finite too, though strtod
// reports them as a range error. Fills *why when it refuses.
bool parse_real(const char* text, double* value, std::string* why) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(*value)) {
    *why = "";
    return false;
  }
  if (errno == ERANGE && *value == 0) {
    *why = " underflows to 0";
    return false;
  }
  return true;
}

bool parse_format(const std::string& name, ReportFormat* format) {
  if (name == "table") {
    *format = ReportFormat::kTable;
  } else if (name == "csv") {
    *format = ReportFormat::kCsv;
  } else if (name == "json") {
    *format = ReportFormat::kJson;
  } else {
    return false;
  }
  return true;
}

bool parse_count(const char* text, size_t* count) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || n < 1) return false;
  *count = static_cast<size_t>(n);
  return true;
}

// Takes a word of a command's line that is no option: a file ("-" and
// anything after "--" included) into *paths, or "--" itself. Returns kTaken
// then; kHelp for a request for the command's usage; kOption otherwise.
enum class Word { kTaken, kHelp, kOption };

Word take_word(const std::string& arg, bool* options_end,
               std::vector<std::string>* paths) {
  if (*options_end || arg == "-" || arg.empty() || arg[0] != '-') {
    paths->push_back(arg);
    return Word::kTaken;
  }
  if (arg == "--") {
    *options_end = true;
    return Word::kTaken;
  }
  return arg == "--help" || arg == "-h" ? Word::kHelp : Word::kOption;
}

// Reads the options and files of `stats` or `plot` from argv[2...].
bool parse_arguments(int argc, const char* const* argv, bool stats,
                     ViewCommand* command, std::string* err) {
  std::vector<std::string> paths;
  PlotOptions& plot = command->plot;
  bool options_end = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    const Word word = take_word(arg, &options_end, &paths);
    if (word == Word::kTaken) continue;
    if (word == Word::kHelp) {
      command->action = ViewAction::kHelp;
      command->help_topic = stats ? "stats" : "plot";
      return true;
    }
    // "--name=value" or "--name value".
    std::string value;
    bool has_value = false;
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.erase(equals);
      has_value = true;
    }
    if (stats && arg.size() > 2 && arg.rfind("-j", 0) == 0 &&
        arg.rfind("--", 0) != 0) {  // -j15
      value = arg.substr(2);
      arg = "-j";
      has_value = true;
    }
    const bool takes_value =
        arg == "--min-overlap" ||
        (stats ? arg == "--format" || arg == "--span" || arg == "-j" ||
                     arg == "--jobs"
               : arg == "--nodes" || arg == "--from" || arg == "--until");
    if (takes_value && !has_value && i + 1 < argc) {
      value = argv[++i];
      has_value = true;
    }
    if (stats && (arg == "-H" || arg == "--with-filename") && !has_value) {
      command->report.with_filename = true;
    } else if (stats && arg == "--summary" && !has_value) {
      command->report.summary = true;
    } else if (stats && arg == "--no-header" && !has_value) {
      command->report.header = false;
    } else if (stats && arg == "--keep-going" && !has_value) {
      command->keep_going = true;
    } else if (takes_value && has_value && (arg == "-j" || arg == "--jobs")) {
      if (!parse_count(value.c_str(), &command->jobs) || command->jobs > 1024) {
        *err = arg + " takes a whole number from 1 to 1024: '" + value + "'";
        return false;
      }
    } else if (takes_value && has_value &&
               (arg == "--min-overlap" || arg == "--span")) {
      const bool overlap = arg == "--min-overlap";
      double figure = 0;
      std::string why;
      if (!parse_real(value.c_str(), &figure, &why) ||
          (overlap ? figure < 0 : !(figure > 0))) {
        *err = arg +
               (overlap ? " takes a finite number from 0: '"
                        : " takes a finite number above 0: '") +
               value + "'" + why;
        return false;
      }
      if (overlap) {
        command->report.figures.min_overlap = figure;
        plot.min_overlap = figure;
      } else {
        command->report.figures.has_span = true;
        command->report.figures.span = figure;
      }
    } else if (takes_value && has_value && arg == "--format") {
      if (!parse_format(value, &command->report.format)) {
        *err = "unknown format '" + value + "'";
        return false;
      }
    } else if (takes_value && has_value && arg == "--nodes") {
      // A count, or the keys of the nodes to show, joined by commas.
      plot.keys.clear();
      if (!value.empty() &&
          value.find_first_not_of("0123456789") == std::string::npos) {
        if (!parse_count(value.c_str(), &plot.nodes)) {
          *err = "--nodes takes a whole number from 1: '" + value + "'";
          return false;
        }
      } else {
        size_t at = 0;
        while (true) {
          const size_t comma = value.find(',', at);
          const std::string key =
              value.substr(at, comma == std::string::npos ? comma : comma - at);
          if (key.empty()) {
            *err = "--nodes takes a count or node keys joined by commas: " +
                   quote_text(value);
            return false;
          }
          plot.keys.push_back(key);
          if (comma == std::string::npos) break;
          at = comma + 1;
        }
        plot.nodes = plot.keys.size();
      }
    } else if (takes_value && has_value) {  // --from, --until
      const bool from = arg == "--from";
      std::string why;
      if (!parse_real(value.c_str(), from ? &plot.from : &plot.until, &why)) {
        *err = arg + " takes a finite number: '" + value + "'" + why;
        return false;
      }
      (from ? plot.has_from : plot.has_until) = true;
    } else {
      *err = "unknown option or missing value: '" + std::string(argv[i]) + "'";
      return false;
    }
  }
  if (!stats && paths.size() > 1) {
    *err = "plot takes one file";
    return false;
  }
  if (plot.has_from && plot.has_until && !(plot.from < plot.until)) {
    *err = "--from must be below --until";
    return false;
  }
  if (!paths.empty()) command->paths = paths;
  return true;
}

// Reads the options and file of `html` from argv[2...]: --min-overlap,
// --span, --max-wakeups and one file.
bool parse_html_arguments(int argc, const char* const* argv,
                          ViewCommand* command, std::string* err) {
  std::vector<std::string> paths;
  bool options_end = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    const Word word = take_word(arg, &options_end, &paths);
    if (word == Word::kTaken) continue;
    if (word == Word::kHelp) {
      command->action = ViewAction::kHelp;
      command->help_topic = "html";
      return true;
    }
    // "--name=value" or "--name value".
    std::string value;
    const size_t equals = arg.find('=');
    const std::string option = arg.substr(0, equals);
    if (option != "--min-overlap" && option != "--span" &&
        option != "--max-wakeups") {
      *err = "unknown option '" + arg + "'";
      return false;
    }
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      *err = option + " needs a value";
      return false;
    }
    if (option == "--max-wakeups") {
      size_t count = 0;
      if (!parse_count(value.c_str(), &count) || count > kPageWakeupBudget) {
        *err = "--max-wakeups takes a whole number from 1 to " +
               std::to_string(kPageWakeupBudget) + ": '" + value + "'";
        return false;
      }
      command->max_wakeups = count;
      continue;
    }
    const bool overlap = option == "--min-overlap";
    double figure = 0;
    std::string why;
    if (!parse_real(value.c_str(), &figure, &why) ||
        (overlap ? figure < 0 : !(figure > 0))) {
      *err = option +
             (overlap ? " takes a finite number from 0: '"
                      : " takes a finite number above 0: '") +
             value + "'" + why;
      return false;
    }
    if (overlap) {
      command->plot.min_overlap = figure;
      command->report.figures.min_overlap = figure;
    } else {
      command->report.figures.has_span = true;
      command->report.figures.span = figure;
    }
  }
  if (paths.size() > 1) {
    *err = "html takes one file";
    return false;
  }
  if (!paths.empty()) command->paths = paths;
  return true;
}

}  // namespace

bool parse_view_command(int argc, const char* const* argv, ViewCommand* command,
                        std::string* err, std::string* topic) {
  topic->clear();
  if (argc < 2) {
    *err = "no command";
    return false;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    command->action = ViewAction::kHelp;
    if (name == "help" && argc > 2) {
      const std::string asked = argv[2];
      if (asked != "stats" && asked != "plot" && asked != "html") {
        *err = "help takes stats, plot or html: '" + asked + "'";
        return false;
      }
      if (argc > 3) {
        *err = "help takes one command: '" + std::string(argv[3]) + "'";
        return false;
      }
      command->help_topic = asked;
    }
    return true;
  }
  if (name == "--version") {
    command->action = ViewAction::kVersion;
    if (argc == 2) return true;
    *err = "--version takes nothing more";
    return false;
  }
  if (name == "html") {
    command->action = ViewAction::kHtml;
    if (parse_html_arguments(argc, argv, command, err)) return true;
    *topic = name;
    return false;
  }
  if (name != "stats" && name != "plot") {
    *err = "unknown command '" + name + "'";
    return false;
  }
  const bool stats = name == "stats";
  command->action = stats ? ViewAction::kStats : ViewAction::kPlot;
  if (parse_arguments(argc, argv, stats, command, err)) return true;
  *topic = name;
  return false;
}
