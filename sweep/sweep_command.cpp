#include "sweep/sweep_command.h"

#include <type_traits>
#include <utility>

#include "common/command_line.h"
#include "common/text_escape.h"

namespace {

using SweepOption = Option<SweepCommand>;

// A setter that stores the value's text in one field of the command.
template <auto field>
bool set_text(const OptionValue& value, SweepCommand* command, std::string*) {
  command->*field = value.text;
  return true;
}

// A setter that stores the value's count in one field of the command.
template <auto field>
bool set_count(const OptionValue& value, SweepCommand* command, std::string*) {
  using Count = std::remove_reference_t<decltype(command->*field)>;
  command->*field = static_cast<Count>(value.count);
  return true;
}

// A setter that stores the value's text in one of the plot's texts and
// marks it given.
template <std::string PlotLook::*field, bool PlotLook::*given>
bool set_look_text(const OptionValue& value, SweepCommand* command,
                   std::string*) {
  command->look.*field = value.text;
  command->look.*given = true;
  return true;
}

// A setter that sets one flag of the command.
template <auto field>
bool set_flag(const OptionValue&, SweepCommand* command, std::string*) {
  command->*field = true;
  return true;
}

// Reads --size: a column (3.5 inches), a page (7) or WxH points (each 50
// to 5000), into look->width and ->height (0: from the width).
bool read_picture_size(const std::string& text, PlotLook* look,
                       std::string* err) {
  if (text == "column" || text == "page") {
    look->width = text == "column" ? 252 : 504;
    look->height = 0;
    return true;
  }
  const size_t by = text.find('x');
  const auto points = [](const std::string& part, double* value) {
    if (part.empty() || part.size() > 4 ||
        part.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    *value = std::stod(part);
    return *value >= 50 && *value <= 5000;
  };
  if (by == std::string::npos || !points(text.substr(0, by), &look->width) ||
      !points(text.substr(by + 1), &look->height)) {
    *err = "--size takes column, page or WxH points (each 50 to 5000): " +
           quote_text(text);
    return false;
  }
  return true;
}

const SweepOption kGrid = {valued_option("--grid", OptionKind::kPath, "FILE",
                                         "read the grid from a grid file"),
                           set_text<&SweepCommand::grid_file>};

const SweepOption kOut = {
    valued_option("--out", OptionKind::kPath, "DIR",
                  "the sweep's folder (sweep)"),
    [](const OptionValue& value, SweepCommand* command, std::string*) {
      command->out_dir = value.text;
      command->out_given = true;
      return true;
    }};

const SweepOption kSameSeeds = {
    flag_option("--same-seeds", "every grid point gets the grid's own seeds"),
    [](const OptionValue&, SweepCommand* command, std::string*) {
      command->settings.seeds = SeedMode::kSame;
      command->settings.seeds_given = true;
      return true;
    }};

const SweepOption kCompress = {
    valued_option("--compress", OptionKind::kChoice, "zstd|gzip|none",
                  "how each document is compressed (zstd)"),
    [](const OptionValue& value, SweepCommand* command, std::string* err) {
      SweepGrid one;  // the grid's own reading of the names
      if (!read_setting("compress=" + value.text, &one, err)) return false;
      command->settings.compression = one.compression;
      command->settings.compression_given = true;
      return true;
    }};

const SweepOption kNoDocuments = {
    flag_option("--no-documents",
                "keep each task's figures and no document (documents = none)"),
    [](const OptionValue&, SweepCommand* command, std::string*) {
      command->settings.keep_documents = false;
      command->settings.documents_given = true;
      return true;
    }};

const SweepOption kFromDocuments = {
    flag_option("--from-documents",
                "read the documents again, not the recorded figures"),
    set_flag<&SweepCommand::from_documents>};

const SweepOption kGenerator = {
    valued_option("--generator", OptionKind::kPath, "PATH",
                  "an outside generator program to run in place of the "
                  "built-in one"),
    set_text<&SweepCommand::generator>};

const SweepOption kJobs = {
    count_option("-j", "N", 1, 1024, "N at a time (the processors)")
        .also("--jobs", false),
    set_count<&SweepCommand::jobs>};

const SweepOption kColumns = {list_option("--columns", "COLUMNS", "columns",
                                          "only these columns, in this order"),
                              set_text<&SweepCommand::columns>};

const SweepOption kDigits = {
    count_option("--digits", "N", 1, 17,
                 "significant digits of the reals (6; CSV, JSON: all)"),
    set_count<&SweepCommand::digits>};

const SweepOption kMinOverlap = {
    time_option("--min-overlap", TimeFloor::kFromZero,
                "the shortest shared stretch that is a meeting"),
    [](const OptionValue& value, SweepCommand* command, std::string*) {
      command->min_overlap = value.time;
      return true;
    }};

// A folder command takes its folder as --out or as its operand.
const SweepOption kFolder = {kOut.info.shown_in_form(), kOut.set};

// Reads K/M: 1 <= K <= M <= 1000000.
bool set_slice(const OptionValue& value, SweepCommand* command,
               std::string* err) {
  const std::string& text = value.text;
  const size_t slash = text.find('/');
  uint64_t k = 0, m = 0;
  if (slash == std::string::npos ||
      !read_whole_number(text.substr(slash + 1), 1, 1000000, &m) ||
      !read_whole_number(text.substr(0, slash), 1, m, &k)) {
    *err = "--slice takes K/M, whole numbers with 1 <= K <= M: " +
           quote_text(text);
    return false;
  }
  command->slice = {static_cast<uint32_t>(k), static_cast<uint32_t>(m)};
  return true;
}

const std::vector<SweepOption> kRunOptions = {
    kGrid,
    kOut,
    kJobs,
    kSameSeeds,
    kCompress,
    kNoDocuments,
    kGenerator,
    {valued_option("--slice", OptionKind::kWord, "K/M",
                   "run the tasks whose index modulo M is K-1"),
     set_slice},
};

const std::vector<SweepOption> kSlurmOptions = {
    kGrid,
    kOut,
    kSameSeeds,
    kCompress,
    kNoDocuments,
    kGenerator,
    {count_option("--slices", "M", 1, 100000,
                  "array tasks (as many as tasks, at most 100)"),
     set_count<&SweepCommand::slices>},
    {count_option("--max-running", "N", 1, 100000,
                  "array tasks running at once (as Slurm allows)"),
     set_count<&SweepCommand::max_running>},
    {count_option("--cpus-per-task", "C", 1, 1024, "CPUs of each array task"),
     set_count<&SweepCommand::cpus_per_task>},
    {count_option("--time", "MINUTES", 1, 525600,
                  "the time limit of an array task (from the estimate)"),
     set_count<&SweepCommand::time_minutes>},
    {valued_option("--partition", OptionKind::kWord, "NAME",
                   "the Slurm partition"),
     set_text<&SweepCommand::partition>},
    {valued_option("--script", OptionKind::kPath, "FILE",
                   "where the sbatch script goes (DIR/sweep.sbatch)"),
     set_text<&SweepCommand::script>},
    {flag_option("--submit", "submit the script with sbatch"),
     set_flag<&SweepCommand::submit>},
    {flag_option("--wait", "submit, wait for the array to end, then merge"),
     [](const OptionValue&, SweepCommand* command, std::string*) {
       command->submit = command->wait = true;
       return true;
     }},
};

// Reads --format's name into command->format.
bool set_format(const OptionValue& value, SweepCommand* command, std::string*) {
  return read_report_format(value.text, &command->format);
}

const std::vector<SweepOption> kStatusOptions = {
    {valued_option("--format", OptionKind::kChoice, kReportFormatNames,
                   "the report as text, CSV or JSON"),
     set_format},
    kFolder,
};

const std::vector<SweepOption> kSummaryOptions = {
    {valued_option("--format", OptionKind::kChoice, kTableFormatNames,
                   "the table as aligned text, CSV, JSON, Markdown or LaTeX"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       return read_report_format(value.text, &command->format);
     }},
    {list_option("--group-by", "PARAMS", "parameters",
                 "a row per group over seeds (all but the seed)")
         .optional(),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       command->grouped = true;
       command->group_by = value.given ? value.text : "";
       return true;
     }},
    {time_option("--by-time", TimeFloor::kFromZero,
                 "with --group-by, the share discovered by time T"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       command->has_by_time = true;
       command->by_time = value.time;
       return true;
     }},
    kColumns,
    kDigits,
    kMinOverlap,
    kFromDocuments,
    kJobs,
    kFolder,
};

const std::vector<SweepOption> kReceiverOptions = {
    {valued_option("--format", OptionKind::kChoice, kTableFormatNames,
                   "the rows as aligned text, CSV, JSON, Markdown or LaTeX"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       return read_report_format(value.text, &command->format);
     }},
    kColumns,
    kDigits,
    kMinOverlap,
    kFromDocuments,
    kJobs,
    kFolder,
};

const std::vector<SweepOption> kPlotOptions = {
    {valued_option("--x", OptionKind::kWord, "PARAM",
                   "the parameter across (or duty_cycle), or a figure")
         .shown_in_form(),
     set_text<&SweepCommand::x>},
    {valued_option("--y", OptionKind::kWord, "FIGURE",
                   "the figure of the summary up")
         .shown_in_form(),
     set_text<&SweepCommand::y>},
    {valued_option("--cdf", OptionKind::kWord, "FIGURE",
                   "first_meeting (every receiver, Kaplan-Meier), "
                   "first_meeting_among_met or longest_wait")
         .shown_in_form(),
     set_text<&SweepCommand::cdf>},
    {list_option("--by", "PARAMS", "parameters", "a line for each value"),
     set_text<&SweepCommand::by>},
    {valued_option("--weigh", OptionKind::kChoice, "receivers|documents",
                   "--cdf: each receiver alike, or each document"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       command->weigh_documents = value.count == 1;
       return true;
     }},
    {flag_option("--log-x", "a logarithmic x axis"),
     set_flag<&SweepCommand::log_x>},
    {flag_option("--log-y", "a logarithmic y axis"),
     set_flag<&SweepCommand::log_y>},
    {valued_option("--title", OptionKind::kWord, "TEXT",
                   "the picture's title ('' for none)"),
     set_look_text<&PlotLook::title, &PlotLook::title_given>},
    {valued_option("--x-label", OptionKind::kWord, "TEXT",
                   "the x axis's name and unit"),
     set_look_text<&PlotLook::x_label, &PlotLook::x_label_given>},
    {valued_option("--y-label", OptionKind::kWord, "TEXT",
                   "the y axis's name and unit"),
     set_look_text<&PlotLook::y_label, &PlotLook::y_label_given>},
    {valued_option("--legend", OptionKind::kWord, "KEY:NAME,...",
                   "a line's name: KEY as in wakeupfor=2"),
     [](const OptionValue& value, SweepCommand* command, std::string* err) {
       command->look.legend = value.text;
       if (value.text.empty()) {
         *err = "--legend takes KEY:NAME items joined by commas: ''";
       }
       return !value.text.empty();
     }},
    {valued_option("--reference", OptionKind::kPath, "FILE.csv",
                   "a curve x,y[,name] drawn over the plot"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       command->look.reference = value.text;
       return true;
     }},
    {valued_option("--size", OptionKind::kPath, "column|page|WxH",
                   "3.5 or 7 inches wide, or W by H points (page)"),
     [](const OptionValue& value, SweepCommand* command, std::string* err) {
       return read_picture_size(value.text, &command->look, err);
     }},
    {count_option("--font-size", "PT", 4, 72, "the text's size (9)"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       command->look.font_size = static_cast<double>(value.count);
       return true;
     }},
    {valued_option("--picture", OptionKind::kChoice, "svg|pdf|png",
                   "what is written (svg)"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       command->look.picture = value.text;
       return true;
     }},
    {count_option("--dpi", "N", 10, 2400, "a PNG's pixels to the inch (300)"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       command->look.dpi = static_cast<unsigned>(value.count);
       return true;
     }},
    kMinOverlap,
    kFromDocuments,
    kJobs,
    kFolder,
};

// Takes the NAME=VALUES words of run and slurm.
bool take_words(std::vector<std::string>* words, SweepCommand* command,
                std::string*) {
  command->words = std::move(*words);
  return true;
}

// Takes the folder of merge, summary and plot: its operand or --out.
bool take_folder(const char* name, std::vector<std::string>* words,
                 SweepCommand* command, std::string* err) {
  if (words->size() > 1 || (words->size() == 1 && command->out_given)) {
    *err = std::string(name) + " takes one folder";
    return false;
  }
  if (!words->empty()) command->out_dir = (*words)[0];
  return true;
}

// Takes the folders of summary, plot and receivers: their operands, or
// --out's one.
bool take_folders(const char* name, std::vector<std::string>* words,
                  SweepCommand* command, std::string* err) {
  if (!words->empty() && command->out_given) {
    *err = std::string(name) + " takes its folders as --out or operands";
    return false;
  }
  command->dirs = words->empty() ? std::vector<std::string>{command->out_dir}
                                 : std::move(*words);
  command->out_dir = command->dirs[0];
  return true;
}

bool finish_plot(std::vector<std::string>* words, SweepCommand* command,
                 std::string* err) {
  command->action = SweepAction::kPlot;
  if (!take_folders("plot", words, command, err)) return false;
  const bool lines = !command->x.empty() || !command->y.empty();
  if (!command->cdf.empty() && lines) {
    *err = "plot takes --cdf or --x and --y, not both";
    return false;
  }
  if (command->cdf.empty() && (command->x.empty() || command->y.empty())) {
    *err = "plot needs --x and --y, or --cdf";
    return false;
  }
  if (command->cdf.empty() && command->weigh_documents) {
    *err = "--weigh documents goes with --cdf";
    return false;
  }
  return true;
}

}  // namespace

const std::vector<Command<SweepCommand>>& sweep_commands() {
  static const std::vector<Command<SweepCommand>> commands = {
      {"run", "", "[NAME=VALUES...]", kRunOptions,
       [](std::vector<std::string>* words, SweepCommand* command,
          std::string* err) {
         command->action = SweepAction::kRun;
         return take_words(words, command, err);
       }},
      {"init",
       "",
       "[FILE]",
       {},
       [](std::vector<std::string>* words, SweepCommand* command,
          std::string* err) {
         command->action = SweepAction::kInit;
         if (words->size() > 1) {
           *err = "init takes one file at most";
           return false;
         }
         // "-" is standard output, as no file is.
         if (!words->empty() && (*words)[0] != "-") {
           command->init_file = (*words)[0];
         }
         return true;
       }},
      {"slurm", "", "[NAME=VALUES...]", kSlurmOptions,
       [](std::vector<std::string>* words, SweepCommand* command,
          std::string* err) {
         command->action = SweepAction::kSlurm;
         return take_words(words, command, err);
       }},
      {"merge",
       "",
       "[--out DIR | DIR]",
       {kFolder},
       [](std::vector<std::string>* words, SweepCommand* command,
          std::string* err) {
         command->action = SweepAction::kMerge;
         return take_folder("merge", words, command, err);
       }},
      {"status", "", "[--out DIR | DIR]", kStatusOptions,
       [](std::vector<std::string>* words, SweepCommand* command,
          std::string* err) {
         command->action = SweepAction::kStatus;
         return take_folder("status", words, command, err);
       }},
      {"summary", "", "[--out DIR | DIR...]", kSummaryOptions,
       [](std::vector<std::string>* words, SweepCommand* command,
          std::string* err) {
         command->action = SweepAction::kSummary;
         return take_folders("summary", words, command, err);
       }},
      {"plot", "(--x PARAM --y FIGURE | --cdf FIGURE)", "[--out DIR | DIR...]",
       kPlotOptions, finish_plot},
      {"receivers", "", "[--out DIR | DIR...]", kReceiverOptions,
       [](std::vector<std::string>* words, SweepCommand* command,
          std::string* err) {
         command->action = SweepAction::kReceivers;
         return take_folders("receivers", words, command, err);
       }},
  };
  return commands;
}

namespace {

const char kNames[] =
    "\n"
    "NAME is a parameter of the generator (seed simtime wakeupevery wakeupfor\n"
    "n_nodes extended hint poff pon prx ptx datasize bitrate hintsize\n"
    "latency); VALUES one value, a list (1,2,5) or a range of whole numbers\n"
    "(1..200). Every parameter needs its values.\n";

}  // namespace

std::string sweep_usage(const std::string& command) {
  const std::vector<Command<SweepCommand>>& commands = sweep_commands();
  for (const Command<SweepCommand>& one : commands) {
    if (command == one.name) {
      return command_usage("Usage: ", "scenario-sweep", one.name, one.lead,
                           one.infos(), one.operands);
    }
  }
  return program_usage("scenario-sweep", commands) + kNames;
}

bool parse_sweep_command(int argc, const char* const* argv,
                         SweepCommand* command, std::string* err,
                         std::string* topic) {
  Asked asked = Asked::kCommand;
  std::string name;
  if (!read_command_line(sweep_commands(), argc, argv, command, &asked, &name,
                         err, topic)) {
    return false;
  }
  if (asked != Asked::kCommand) {
    command->action =
        asked == Asked::kHelp ? SweepAction::kHelp : SweepAction::kVersion;
    command->help_topic = name;
  }
  return true;
}
