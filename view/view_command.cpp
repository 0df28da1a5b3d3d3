/*
 * Reads the program's command line into one ViewCommand record and writes the usage text, both
 * from the same tables, so that an option added to a table is parsed and documented together. Each
 * option pairs a description with a lambda that stores the parsed value; each command pairs its
 * option table with a closing lambda that sets the action and takes the file operands.
 * parse_view_command() has the shared reader run these over argv, then overrides the action when
 * help or the version was asked for. The record must be freshly constructed, because what the line
 * leaves unsaid keeps its old value.
 */
#include "view/view_command.h"

#include <utility>

#include "common/command_line.h"

namespace {

using ViewOption = Option<ViewCommand>;

// Defined ahead of the tables that copy it, as objects in one file are initialised in order of
// definition. The value is stored twice because stats and html run on report.figures, and plot on
// command->plot.
const ViewOption kMinOverlap = {
    time_option("--min-overlap", TimeFloor::kFromZero,
                "the shortest shared stretch that is a meeting"),
    [](const OptionValue& value, ViewCommand* command, std::string*) {
      command->report.figures.min_overlap = value.time;
      command->plot.min_overlap = value.time;
      return true;
    }};

const ViewOption kSpan = {
    time_option("--span", TimeFloor::kAboveZero,
                "the span is [0, T], the documents' simtime"),
    [](const OptionValue& value, ViewCommand* command, std::string*) {
      command->report.figures.has_span = true;
      command->report.figures.span = value.time;
      return true;
    }};

// The usage text lists the options in this order. The second argument of also() decides whether
// the other spelling is shown there: -H|--with-filename appears, --jobs does not, though both are
// accepted.
const std::vector<ViewOption> kStatsOptions = {
    {valued_option("--format", OptionKind::kChoice, kReportFormatNames,
                   "the report as an aligned table, CSV or JSON"),
     [](const OptionValue& value, ViewCommand* command, std::string*) {
       return read_report_format(value.text, &command->report.format);
     }},
    {flag_option("--summary", "one row per file instead of one per node"),
     [](const OptionValue&, ViewCommand* command, std::string*) {
       command->report.summary = true;
       return true;
     }},
    {flag_option("-H", "the file column with one file too")
         .also("--with-filename", true),
     [](const OptionValue&, ViewCommand* command, std::string*) {
       command->report.with_filename = true;
       return true;
     }},
    {flag_option("--no-header", "CSV without its header line"),
     [](const OptionValue&, ViewCommand* command, std::string*) {
       command->report.header = false;
       return true;
     }},
    kMinOverlap,
    kSpan,
    {flag_option("--keep-going", "leave out, naming them, the bad files"),
     [](const OptionValue&, ViewCommand* command, std::string*) {
       command->keep_going = true;
       return true;
     }},
    {count_option("-j", "N", 1, 1024, "read N files at a time")
         .also("--jobs", false),
     [](const OptionValue& value, ViewCommand* command, std::string*) {
       command->jobs = value.count;
       return true;
     }},
};

const std::vector<ViewOption> kPlotOptions = {
    {count_or_list_option("--nodes", "N|KEYS", 1, "node keys",
                          "show the first N nodes, or those of the keys"),
     [](const OptionValue& value, ViewCommand* command, std::string*) {
       // Both fields are written each time, so a later --nodes replaces an earlier one whole: a
       // list followed by --nodes 3 leaves no keys and nodes at 3, while on1,on2 gives two keys
       // and nodes at 2.
       command->plot.keys = value.items;
       command->plot.nodes =
           value.items.empty() ? value.count : value.items.size();
       return true;
     }},
    {time_option("--from", TimeFloor::kNone, "start the window at T"),
     [](const OptionValue& value, ViewCommand* command, std::string*) {
       // Zero and negative times are valid bounds, so only the flag can tell that one was given.
       command->plot.has_from = true;
       command->plot.from = value.time;
       return true;
     }},
    {time_option("--until", TimeFloor::kNone, "end the window at T"),
     [](const OptionValue& value, ViewCommand* command, std::string*) {
       command->plot.has_until = true;
       command->plot.until = value.time;
       return true;
     }},
    kMinOverlap,
};

const std::vector<ViewOption> kHtmlOptions = {
    kMinOverlap,
    kSpan,
    {count_option("--max-wakeups", "N", 1, kPageWakeupBudget,
                  "the most wake-ups the page holds in full"),
     [](const OptionValue& value, ViewCommand* command, std::string*) {
       // kPageWakeupBudget is both the default and the upper bound, so the option can only lower
       // the budget.
       command->max_wakeups = value.count;
       return true;
     }},
};

// Takes the files of a command that reads one at most.
bool take_one_file(const char* name, std::vector<std::string>* files,
                   ViewCommand* command, std::string* err) {
  if (files->size() > 1) {
    *err = std::string(name) + " takes one file";
    return false;
  }
  // With no operand the default path "-" stays, so paths.front() exists when the command runs.
  if (!files->empty()) command->paths = std::move(*files);
  return true;
}

}  // namespace

// The list is built on the first call, which must not come from another file's static initialiser:
// the option tables above may not be constructed by then.
const std::vector<Command<ViewCommand>>& view_commands() {
  static const std::vector<Command<ViewCommand>> commands = {
      {"stats", "", "[FILE...]", kStatsOptions,
       [](std::vector<std::string>* files, ViewCommand* command, std::string*) {
         command->action = ViewAction::kStats;
         if (!files->empty()) command->paths = std::move(*files);
         return true;
       }},
      {"plot", "", "[FILE]", kPlotOptions,
       [](std::vector<std::string>* files, ViewCommand* command,
          std::string* err) {
         command->action = ViewAction::kPlot;
         const PlotOptions& plot = command->plot;
         if (!take_one_file("plot", files, command, err)) return false;
         // Equal bounds are refused too: --from 5 --until 5 would leave an empty window. The
         // options must already be stored when this lambda runs.
         if (plot.has_from && plot.has_until && !(plot.from < plot.until)) {
           *err = "--from must be below --until";
           return false;
         }
         return true;
       }},
      {"html", "", "[FILE] > page.html", kHtmlOptions,
       [](std::vector<std::string>* files, ViewCommand* command,
          std::string* err) {
         command->action = ViewAction::kHtml;
         return take_one_file("html", files, command, err);
       }},
  };
  return commands;
}

namespace {

// The end of every usage; its example of '=' is one of the command's own
// options.
std::string usage_tail(const char* example) {
  return std::string(
             "FILE is a scenario document, plain, gzip or zstd; '-' or none "
             "reads\n"
             "standard input. Options take their value as the next word or "
             "after\n'=' (") +
         example + ").\n";
}

}  // namespace

std::string view_usage(const std::string& command) {
  const std::vector<Command<ViewCommand>>& commands = view_commands();
  for (const Command<ViewCommand>& one : commands) {
    if (command != one.name) continue;
    // A command other than stats and plot gets the last example, so it must have a --min-overlap
    // option.
    const char* example = command == "stats"  ? "--format=csv"
                          : command == "plot" ? "--nodes=8"
                                              : "--min-overlap=2";
    return command_usage("Usage: ", "scenario-view", one.name, one.lead,
                         one.infos(), one.operands) +
           usage_tail(example);
  }
  return program_usage("scenario-view", commands) + usage_tail("--format=csv");
}

bool parse_view_command(int argc, const char* const* argv, ViewCommand* command,
                        std::string* err, std::string* topic) {
  Asked asked = Asked::kCommand;
  std::string name;
  if (!read_command_line(view_commands(), argc, argv, command, &asked, &name,
                         err, topic)) {
    return false;
  }
  // For an ordinary command the closing lambda has already set the action. The line stats --format
  // csv --help ends as kHelp with the topic stats.
  if (asked != Asked::kCommand) {
    command->action =
        asked == Asked::kHelp ? ViewAction::kHelp : ViewAction::kVersion;
    command->help_topic = name;
  }
  return true;
}
