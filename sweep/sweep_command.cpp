/*
 * Turns the argument vector of scenario-sweep into one typed request, held in the variant of a
 * SweepCommand. Each command has an entry with its option table, a function for its operands and a
 * start function that puts an empty request of the right type in the variant. parse_sweep_command
 * calls start first and then hands the tables to read_command_line; the setters depend on that
 * order, since they fetch the request by its type. A setter judges one value alone, while the
 * operand functions also weigh options against one another and so need the options read before
 * them. The usage texts come from the same tables.
 */
#include "sweep/sweep_command.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/command_line.h"
#include "common/text_escape.h"

namespace {

using SweepOption = Option<SweepCommand>;

// Puts a fresh request of `Request`'s command in *command, before that
// command's options are read into it.
template <typename Request>
void start_request(SweepCommand* command) {
  // emplace destroys whatever request was there, so nothing of an earlier parse survives and the
  // defaults of the header hold again.
  command->request.template emplace<Request>();
}

// Puts a fresh request of the study `kind` in *command.
template <StudyKind kind>
void start_study(SweepCommand* command) {
  // Three commands share StudyCommand, so its type alone does not say which was asked for; kind
  // does.
  command->request.template emplace<StudyCommand>().kind = kind;
}

// The request of `Request`'s command in *command; throws
// std::bad_variant_access when *command holds another command's.
template <typename Request>
Request& request_of(SweepCommand* command) {
  return std::get<Request>(command->request);
}

// A setter that stores the value's text in one field of the request.
template <typename Request, auto field>
bool set_text(const OptionValue& value, SweepCommand* command, std::string*) {
  // The field may belong to a base of Request: &GridRequest::grid_file serves RunRequest and
  // SlurmRequest alike. A second call overwrites the first.
  request_of<Request>(command).*field = value.text;
  return true;
}

// A setter that stores the value's count in one field of the request.
template <typename Request, auto field>
bool set_count(const OptionValue& value, SweepCommand* command, std::string*) {
  // The field's own type is deduced, so one setter serves size_t and uint32_t fields. The cast
  // checks nothing: the bounds in the option's table entry must fit the field, as --time's 525600
  // fits uint32_t.
  Request& request = request_of<Request>(command);
  using Count = std::remove_reference_t<decltype(request.*field)>;
  request.*field = static_cast<Count>(value.count);
  return true;
}

// A setter that sets one flag of the request.
template <typename Request, auto field>
bool set_flag(const OptionValue&, SweepCommand* command, std::string*) {
  // Can only turn a flag on, so it suits fields that start false; an option that clears a field
  // needs a setter of its own.
  request_of<Request>(command).*field = true;
  return true;
}

// A setter that stores the value's text in one of the plot's texts and
// marks it given.
template <std::string PlotLook::*field, bool PlotLook::*given>
bool set_look_text(const OptionValue& value, SweepCommand* command,
                   std::string*) {
  // The mark is kept apart from the text because an empty text is a value too: --title '' asks for
  // no title, which differs from leaving --title out.
  PlotLook& look = request_of<StudyCommand>(command).look;
  look.*field = value.text;
  look.*given = true;
  return true;
}

// Reads --format's name into the request's format.
template <typename Request>
bool set_format(const OptionValue& value, SweepCommand* command, std::string*) {
  // Status and the study commands share this setter; what differs is the list of names in each
  // table's --format entry.
  return read_report_format(value.text, &request_of<Request>(command).format);
}

// Reads --size: a column (3.5 inches), a page (7) or WxH points (each 50
// to 5000), into look->width and ->height (0: from the width).
bool read_picture_size(const std::string& text, PlotLook* look,
                       std::string* err) {
  // At 72 points to the inch, 3.5 inches are 252 points and 7 inches 504. The height is set to 0
  // as well, so that one left by an earlier WxH does not stay.
  if (text == "column" || text == "page") {
    look->width = text == "column" ? 252 : 504;
    look->height = 0;
    return true;
  }
  // The split is at the first x. In "300x200x2" the height part is "200x2", which the digits test
  // then refuses.
  const size_t by = text.find('x');
  const auto points = [](const std::string& part, double* value) {
    // These tests come before std::stod, which would throw on text without a number. Digits alone
    // also rule out signs, fractions and exponents, so "300.5" and "1e3" are refused.
    if (part.empty() || part.size() > 4 ||
        part.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    *value = std::stod(part);
    // Both ends are allowed. The value is stored before it is judged: "300x20" is refused but
    // leaves width 300 and height 20 in *look, so a caller that gets false must not use them.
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

// The options that several commands share, each made once for the request
// of the command whose table takes it.

template <typename Request>
SweepOption grid_option() {
  return {valued_option("--grid", OptionKind::kPath, "FILE",
                        "read the grid from a grid file"),
          set_text<Request, &GridRequest::grid_file>};
}

// out_given is kept because out_dir starts as "sweep", so the text alone cannot show whether --out
// was on the line. take_folder and take_folders read it to refuse a folder given both ways.
template <typename Request>
SweepOption out_option() {
  return {valued_option("--out", OptionKind::kPath, "DIR",
                        "the sweep's folder (sweep)"),
          [](const OptionValue& value, SweepCommand* command, std::string*) {
            FolderRequest& request = request_of<Request>(command);
            request.out_dir = value.text;
            request.out_given = true;
            return true;
          }};
}

// A folder command takes its folder as --out or as its operand.
template <typename Request>
SweepOption folder_option() {
  // Only the info differs from out_option's; the setter is the same, so out_given is set here too.
  // The options marked shown_in_form are those that the command's own lead or operands text spells
  // out, as "[--out DIR | DIR]" does.
  const SweepOption out = out_option<Request>();
  return {out.info.shown_in_form(), out.set};
}

template <typename Request>
SweepOption same_seeds_option() {
  return {
      flag_option("--same-seeds", "every grid point gets the grid's own seeds"),
      [](const OptionValue&, SweepCommand* command, std::string*) {
        // Value and mark are set together, since the mode alone does not tell that the command
        // line asked for it. The two setters below do the same for their settings.
        SweepGrid& settings = request_of<Request>(command).settings;
        settings.seeds = SeedMode::kSame;
        settings.seeds_given = true;
        return true;
      }};
}

template <typename Request>
SweepOption compress_option() {
  return {
      valued_option("--compress", OptionKind::kChoice, "zstd|gzip|none",
                    "how each document is compressed (zstd)"),
      [](const OptionValue& value, SweepCommand* command, std::string* err) {
        SweepGrid one;  // the grid's own reading of the names
        // "--compress gzip" is read as the setting "compress=gzip", so the names need no second
        // list of meanings here. Reading into a scratch grid leaves the request untouched on
        // failure, and only the compression is copied out of it.
        if (!read_setting("compress=" + value.text, &one, err)) {
          return false;
        }
        SweepGrid& settings = request_of<Request>(command).settings;
        settings.compression = one.compression;
        settings.compression_given = true;
        return true;
      }};
}

template <typename Request>
SweepOption no_documents_option() {
  return {flag_option(
              "--no-documents",
              "keep each task's figures and no document (documents = none)"),
          [](const OptionValue&, SweepCommand* command, std::string*) {
            SweepGrid& settings = request_of<Request>(command).settings;
            settings.keep_documents = false;
            settings.documents_given = true;
            return true;
          }};
}

template <typename Request>
SweepOption generator_option() {
  return {valued_option("--generator", OptionKind::kPath, "PATH",
                        "an outside generator program to run in place of the "
                        "built-in one"),
          set_text<Request, &GridRequest::generator>};
}

template <typename Request>
SweepOption jobs_option() {
  // The lower bound of 1 keeps 0 out of the user's reach, so a 0 in RunRequest's jobs still means
  // that no number was given. set_count takes its type from each request's own jobs field.
  return {count_option("-j", "N", 1, 1024, "N at a time (the processors)")
              .also("--jobs", false),
          set_count<Request, &Request::jobs>};
}

// The options of summary, plot and receivers alone.

const SweepOption kFromDocuments = {
    flag_option("--from-documents",
                "read the documents again, not the recorded figures"),
    set_flag<StudyCommand, &StudyCommand::from_documents>};

// The options defined here are copied into the tables further down while the program starts.
// Constants of one source file are set up in the order of their definitions, so these must stay
// above the tables that use them.
const SweepOption kColumns = {list_option("--columns", "COLUMNS", "columns",
                                          "only these columns, in this order"),
                              set_text<StudyCommand, &StudyCommand::columns>};

// 17 significant digits are enough to write any double so that it reads back as the same value;
// more would add nothing.
const SweepOption kDigits = {
    count_option("--digits", "N", 1, 17,
                 "significant digits of the reals (6; CSV, JSON: all)"),
    set_count<StudyCommand, &StudyCommand::digits>};

const SweepOption kMinOverlap = {
    time_option("--min-overlap", TimeFloor::kFromZero,
                "the shortest shared stretch that is a meeting"),
    [](const OptionValue& value, SweepCommand* command, std::string*) {
      request_of<StudyCommand>(command).min_overlap = value.time;
      return true;
    }};

// Reads `items` as reals into *values: times from 0, or with `shares`
// shares in (0, 1]; each once. Returns false and fills *err, naming
// `option`, for another.
bool read_reals(const char* option, const std::vector<std::string>& items,
                bool shares, std::vector<double>* values, std::string* err) {
  // A repeated option therefore replaces the earlier list instead of adding to it.
  values->clear();
  for (const std::string& item : items) {
    double value = 0;
    bool underflow = false;
    const bool real = read_finite_real(item, &value, &underflow);
    // As shares, 0.5 and 1 pass while 0 and 1.5 are refused; as times, 0 passes and -1 is refused.
    // A share too small for a double ends up as 0 and fails like 0, which is why the message can
    // add that it underflows.
    if (!real || (shares ? !(value > 0 && value <= 1) : value < 0)) {
      *err = std::string(option) +
             (shares ? " takes shares above 0 and at most 1: "
                     : " takes times from 0 on: ") +
             quote_text(item) + (underflow ? " underflows to 0" : "");
      return false;
    }
    // A time of -0 passes the test above, since -0 < 0 is false. Adding 0.0 clears the sign.
    values->push_back(value + 0.0);  // -0 as 0
  }
  // Each once: a sorted copy has no two alike side by side.
  std::vector<size_t> order(values->size());
  // Positions are sorted, not the values, so *values keeps the order given on the command line and
  // each position still leads back to its item's text.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return (*values)[a] < (*values)[b];
  });
  // For "5,1,5" the sorted positions are 1, 0, 2; the values at 0 and 2 are equal, and the larger
  // position names the later item. The comparison is of numbers, so "1,1.0" is a duplicate too,
  // reported as 1.0. On failure *values still holds what was read.
  for (size_t i = 1; i < order.size(); ++i) {
    if ((*values)[order[i]] == (*values)[order[i - 1]]) {
      *err = std::string(option) + ": " +
             items[std::max(order[i], order[i - 1])] + " given twice";
      return false;
    }
  }
  return true;
}

// Reads K/M: 1 <= K <= M <= 1000000.
bool set_slice(const OptionValue& value, SweepCommand* command,
               std::string* err) {
  const std::string& text = value.text;
  const size_t slash = text.find('/');
  // M is read first because it is the upper bound for K: "3/8" reads 8 and then 3 within 1 to 8,
  // while "9/8" fails on K. The slash is tested before either part is cut out, as both cuts depend
  // on its position.
  uint64_t k = 0, m = 0;
  if (slash == std::string::npos ||
      !read_whole_number(text.substr(slash + 1), 1, 1000000, &m) ||
      !read_whole_number(text.substr(0, slash), 1, m, &k)) {
    *err = "--slice takes K/M, whole numbers with 1 <= K <= M: " +
           quote_text(text);
    return false;
  }
  // Both numbers are at most 1000000 by now, so the casts to 32 bits lose nothing. The request is
  // touched only once both are known to be good.
  request_of<RunRequest>(command).slice = {static_cast<uint32_t>(k),
                                           static_cast<uint32_t>(m)};
  return true;
}

// Each entry must be made for RunRequest, the type that run's start function puts in place. An
// entry made for another request, such as grid_option<SlurmRequest>(), would compile and then
// throw std::bad_variant_access when the option is used.
const std::vector<SweepOption> kRunOptions = {
    grid_option<RunRequest>(),
    out_option<RunRequest>(),
    jobs_option<RunRequest>(),
    same_seeds_option<RunRequest>(),
    compress_option<RunRequest>(),
    no_documents_option<RunRequest>(),
    generator_option<RunRequest>(),
    {valued_option("--slice", OptionKind::kWord, "K/M",
                   "run slice K of M, the tasks dealt by their cost"),
     set_slice},
};

// The counts start at 1, which leaves 0 in slices, max_running and time_minutes to mean that the
// option was not given. No cap on the running tasks is thus asked for by leaving --max-running
// out, not by giving it 0.
const std::vector<SweepOption> kSlurmOptions = {
    grid_option<SlurmRequest>(),
    out_option<SlurmRequest>(),
    same_seeds_option<SlurmRequest>(),
    compress_option<SlurmRequest>(),
    no_documents_option<SlurmRequest>(),
    generator_option<SlurmRequest>(),
    {count_option("--slices", "M", 1, 100000,
                  "array tasks (as many as tasks, at most 100)"),
     set_count<SlurmRequest, &SlurmRequest::slices>},
    {count_option("--max-running", "N", 1, 100000,
                  "array tasks running at once (as Slurm allows)"),
     set_count<SlurmRequest, &SlurmRequest::max_running>},
    {count_option("--cpus-per-task", "C", 1, 1024, "CPUs of each array task"),
     set_count<SlurmRequest, &SlurmRequest::cpus_per_task>},
    {count_option("--time", "MINUTES", 1, 525600,
                  "the time limit of an array task (from the estimate)"),
     set_count<SlurmRequest, &SlurmRequest::time_minutes>},
    {valued_option("--partition", OptionKind::kWord, "NAME",
                   "the Slurm partition"),
     set_text<SlurmRequest, &SlurmRequest::partition>},
    {valued_option("--account", OptionKind::kWord, "NAME",
                   "the account of the array and its merge"),
     set_text<SlurmRequest, &SlurmRequest::account>},
    {valued_option("--qos", OptionKind::kWord, "NAME",
                   "the QOS of the array and its merge"),
     set_text<SlurmRequest, &SlurmRequest::qos>},
    {valued_option("--constraint", OptionKind::kWord, "FEATURES",
                   "the node features of the array and its merge"),
     set_text<SlurmRequest, &SlurmRequest::constraint>},
    {valued_option("--mail-type", OptionKind::kWord, "TYPES",
                   "the mail of both jobs, as sbatch's (END,FAIL)"),
     set_text<SlurmRequest, &SlurmRequest::mail_type>},
    {valued_option("--mail-user", OptionKind::kWord, "ADDRESS",
                   "whom that mail goes to"),
     set_text<SlurmRequest, &SlurmRequest::mail_user>},
    {flag_option("--requeue", "let Slurm requeue both jobs"),
     set_flag<SlurmRequest, &SlurmRequest::requeue>},
    {valued_option("--sbatch-arg", OptionKind::kPath, "ARG",
                   "another sbatch option of both jobs; again for more"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       // Appends where the other text setters overwrite, so repeated arguments all stay, in the
       // order of the line.
       request_of<SlurmRequest>(command).sbatch_args.push_back(value.text);
       return true;
     }},
    {valued_option("--dependency", OptionKind::kWord, "LIST",
                   "what the array waits for, as sbatch's"),
     set_text<SlurmRequest, &SlurmRequest::dependency>},
    {valued_option("--script", OptionKind::kPath, "FILE",
                   "where the sbatch script goes (DIR/sweep.sbatch)"),
     set_text<SlurmRequest, &SlurmRequest::script>},
    {flag_option("--submit", "submit the script with sbatch"),
     set_flag<SlurmRequest, &SlurmRequest::submit>},
    {flag_option("--wait", "submit, wait for the array to end, then merge"),
     [](const OptionValue&, SweepCommand* command, std::string*) {
       SlurmRequest& request = request_of<SlurmRequest>(command);
       // Waiting makes sense only for a submitted job, so --wait turns submit on as well. No
       // option turns it off again, so --submit beside --wait changes nothing, in either order.
       request.submit = request.wait = true;
       return true;
     }},
};

const std::vector<SweepOption> kStatusOptions = {
    {valued_option("--format", OptionKind::kChoice, kReportFormatNames,
                   "the report as text, CSV or JSON"),
     set_format<StatusRequest>},
    folder_option<StatusRequest>(),
};

// Several of these need --group-by, but it may come later on the line than they do. No setter can
// check that, so the check is left to the function that takes summary's operands.
const std::vector<SweepOption> kSummaryOptions = {
    {valued_option("--format", OptionKind::kChoice, kTableFormatNames,
                   "the table as aligned text, CSV, JSON, Markdown or LaTeX"),
     set_format<StudyCommand>},
    {list_option("--group-by", "PARAMS", "parameters",
                 "a row per group over seeds (all but the seed)")
         .optional(),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       StudyCommand& request = request_of<StudyCommand>(command);
       // grouped is kept apart from group_by because a bare --group-by is allowed: it leaves the
       // text empty, which stands for all parameters but the seed, and only grouped shows that
       // grouping was asked for.
       request.grouped = true;
       request.group_by = value.given ? value.text : "";
       return true;
     }},
    {list_option("--by-time", "T,...", "times",
                 "with --group-by, the share discovered by each time T"),
     [](const OptionValue& value, SweepCommand* command, std::string* err) {
       // by_times and quantiles have no mark of their own: a list that is not empty counts as the
       // option having been given.
       return read_reals("--by-time", value.items, false,
                         &request_of<StudyCommand>(command).by_times, err);
     }},
    {list_option("--quantiles", "Q,...", "shares",
                 "with --group-by, the time by which each share Q is "
                 "discovered"),
     [](const OptionValue& value, SweepCommand* command, std::string* err) {
       return read_reals("--quantiles", value.items, true,
                         &request_of<StudyCommand>(command).quantiles, err);
     }},
    {valued_option("--intervals", OptionKind::kChoice, "greenwood|boot|none",
                   "the censoring-aware figures' intervals (greenwood)"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       // value.count is the position of the chosen name in "greenwood|boot|none", so boot gives 1
       // and kBoot. The array must keep the order and length of that text: swapping two names
       // would silently swap their meanings, and a fourth name would index past the end.
       const IntervalKind kinds[] = {IntervalKind::kGreenwood,
                                     IntervalKind::kBoot, IntervalKind::kNone};
       StudyCommand& request = request_of<StudyCommand>(command);
       request.intervals = kinds[value.count];
       request.intervals_given = true;
       return true;
     }},
    {flag_option("--model",
                 "with --group-by, the discovery model beside each group"),
     set_flag<StudyCommand, &StudyCommand::model>},
    kColumns,
    kDigits,
    kMinOverlap,
    kFromDocuments,
    jobs_option<StudyCommand>(),
    folder_option<StudyCommand>(),
};

// Has none of the grouping options, so receivers needs no check between options and its operand
// function only takes the folders.
const std::vector<SweepOption> kReceiverOptions = {
    {valued_option("--format", OptionKind::kChoice, kTableFormatNames,
                   "the rows as aligned text, CSV, JSON, Markdown or LaTeX"),
     set_format<StudyCommand>},
    kColumns,
    kDigits,
    kMinOverlap,
    kFromDocuments,
    jobs_option<StudyCommand>(),
    folder_option<StudyCommand>(),
};

// The setters of --x, --y, --cdf and --hazard accept any combination; finish_plot decides which of
// them may stand together. It tests the texts for being empty, so an option given as '' counts as
// left out.
const std::vector<SweepOption> kPlotOptions = {
    {valued_option("--x", OptionKind::kWord, "PARAM",
                   "the parameter across (or duty_cycle), or a figure")
         .shown_in_form(),
     set_text<StudyCommand, &StudyCommand::x>},
    {valued_option("--y", OptionKind::kWord, "FIGURE",
                   "the figure of the summary up")
         .shown_in_form(),
     set_text<StudyCommand, &StudyCommand::y>},
    {valued_option("--cdf", OptionKind::kWord, "FIGURE",
                   "first_meeting (every receiver, Kaplan-Meier), "
                   "first_meeting_among_met or longest_wait")
         .shown_in_form(),
     set_text<StudyCommand, &StudyCommand::cdf>},
    {list_option("--by", "PARAMS", "parameters", "a line for each value"),
     set_text<StudyCommand, &StudyCommand::by>},
    {valued_option("--weigh", OptionKind::kChoice, "receivers|documents",
                   "--cdf: each receiver alike, or each document"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       // The position in "receivers|documents" again: receivers gives 0 and so false, documents
       // gives 1 and so true.
       request_of<StudyCommand>(command).weigh_documents = value.count == 1;
       return true;
     }},
    {flag_option("--hazard",
                 "the hazard of a first meeting by period, and the model's")
         .shown_in_form(),
     set_flag<StudyCommand, &StudyCommand::hazard>},
    {flag_option("--log-x", "a logarithmic x axis"),
     set_flag<StudyCommand, &StudyCommand::log_x>},
    {flag_option("--log-y", "a logarithmic y axis"),
     set_flag<StudyCommand, &StudyCommand::log_y>},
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
       // Only an empty text is refused here; the KEY:NAME form of the items is not looked at.
       // Returning false matters more than the store before it, as the parse then fails.
       request_of<StudyCommand>(command).look.legend = value.text;
       if (value.text.empty()) {
         *err = "--legend takes KEY:NAME items joined by commas: ''";
       }
       return !value.text.empty();
     }},
    {valued_option("--reference", OptionKind::kPath, "FILE.csv|model",
                   "a curve x,y[,name] drawn over the plot, or the "
                   "discovery model's"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       // Either a file's path or the word model; the text is kept as it is, and this setter does
       // not tell the two apart.
       request_of<StudyCommand>(command).look.reference = value.text;
       return true;
     }},
    {valued_option("--size", OptionKind::kPath, "column|page|WxH",
                   "3.5 or 7 inches wide, or W by H points (page)"),
     [](const OptionValue& value, SweepCommand* command, std::string* err) {
       return read_picture_size(value.text,
                                &request_of<StudyCommand>(command).look, err);
     }},
    {count_option("--font-size", "PT", 4, 72, "the text's size (9)"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       // set_count cannot be used for this field or for dpi: it takes a member of the request
       // itself, and these lie one level deeper, in look.
       request_of<StudyCommand>(command).look.font_size =
           static_cast<double>(value.count);
       return true;
     }},
    {valued_option("--picture", OptionKind::kChoice, "svg|pdf|png",
                   "what is written (svg)"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       // Keeps the chosen name itself, unlike --intervals and --weigh, so the order of the names
       // in the table does not matter here.
       request_of<StudyCommand>(command).look.picture = value.text;
       return true;
     }},
    {count_option("--dpi", "N", 10, 2400, "a PNG's pixels to the inch (300)"),
     [](const OptionValue& value, SweepCommand* command, std::string*) {
       request_of<StudyCommand>(command).look.dpi =
           static_cast<unsigned>(value.count);
       return true;
     }},
    {flag_option("--no-caption", "no caption of where it came from"),
     [](const OptionValue&, SweepCommand* command, std::string*) {
       // Written out because set_flag can only set true, and this option clears its field.
       request_of<StudyCommand>(command).look.caption = false;
       return true;
     }},
    kMinOverlap,
    kFromDocuments,
    jobs_option<StudyCommand>(),
    folder_option<StudyCommand>(),
};

// Takes the NAME=VALUES words of run and slurm.
template <typename Request>
bool take_words(std::vector<std::string>* words, SweepCommand* command,
                std::string*) {
  // The words are kept unread, so a wrong name or value passes this point. The caller's vector is
  // moved from and must not be relied on afterwards.
  request_of<Request>(command).words = std::move(*words);
  return true;
}

// Maps "-" to the empty name, so that code using the request has a single spelling of standard
// output to test for.
bool take_init_file(std::vector<std::string>* words, SweepCommand* command,
                    std::string* err) {
  InitRequest& request = request_of<InitRequest>(command);
  if (words->size() > 1) {
    *err = "init takes one file at most";
    return false;
  }
  // "-" is standard output, as no file is.
  if (!words->empty() && (*words)[0] != "-") request.file = (*words)[0];
  return true;
}

// Takes the folder of merge and status: its operand or --out.
template <typename Request>
bool take_folder(const char* name, std::vector<std::string>* words,
                 SweepCommand* command, std::string* err) {
  Request& request = request_of<Request>(command);
  // "merge" alone keeps the folder from --out or the default, and "merge a" takes a. Both "merge a
  // b" and "merge --out a b" are refused, the second because out_given is already set, which is
  // why the options must have been read first.
  if (words->size() > 1 || (words->size() == 1 && request.out_given)) {
    *err = std::string(name) + " takes one folder";
    return false;
  }
  if (!words->empty()) request.out_dir = (*words)[0];
  return true;
}

// Takes the folders of summary, plot and receivers: their operands, or
// --out's one.
bool take_folders(const char* name, std::vector<std::string>* words,
                  SweepCommand* command, std::string* err) {
  StudyCommand& request = request_of<StudyCommand>(command);
  // Unlike take_folder, any number of operands is fine, as long as --out is absent.
  if (!words->empty() && request.out_given) {
    *err = std::string(name) + " takes its folders as --out or operands";
    return false;
  }
  // dirs is never left empty: without operands it gets the one folder in out_dir, which is "sweep"
  // unless --out changed it. "summary a b" gives the dirs a and b.
  request.dirs = words->empty() ? std::vector<std::string>{request.out_dir}
                                : std::move(*words);
  // Must follow the line above, which reads out_dir and makes sure that dirs[0] exists. After it,
  // out_dir and the first of dirs agree in both cases.
  request.out_dir = request.dirs[0];
  return true;
}

bool finish_plot(std::vector<std::string>* words, SweepCommand* command,
                 std::string* err) {
  if (!take_folders("plot", words, command, err)) return false;
  const StudyCommand& plot = std::get<StudyCommand>(command->request);
  // True as soon as one of the two is given, so --cdf with --x alone is already a clash. With --x
  // alone and nothing else, lines is true but the test for what is missing still refuses it, as
  // --y is empty.
  const bool lines = !plot.x.empty() || !plot.y.empty();
  if (!plot.cdf.empty() && lines) {
    *err = "plot takes --cdf or --x and --y, not both";
    return false;
  }
  if (plot.hazard && (lines || !plot.cdf.empty())) {
    *err = "plot takes --hazard alone, without --x, --y or --cdf";
    return false;
  }
  // Past this test exactly one kind of plot is chosen: --hazard, --cdf, or --x together with --y.
  // The two tests before it ruled out the mixtures, and this one rules out none or half of one.
  if (!plot.hazard && plot.cdf.empty() && (plot.x.empty() || plot.y.empty())) {
    *err = "plot needs --x and --y, --cdf or --hazard";
    return false;
  }
  // Also catches --hazard with --weigh documents, since cdf is empty there. --weigh receivers
  // leaves the flag false and so passes with every kind of plot.
  if (plot.cdf.empty() && plot.weigh_documents) {
    *err = "--weigh documents goes with --cdf";
    return false;
  }
  return true;
}

// One command of the program: its line, and what puts its request in place.
struct SweepCommandEntry {
  Command<SweepCommand> line;
  // A plain function pointer is enough: start_request and start_study take the type or kind as a
  // template argument and capture nothing. It must build the same request type that the line's
  // options and operand function ask for.
  void (*start)(SweepCommand* command);
};

// The entries are built on the first call and live until the program ends, so pointers to them
// stay valid. They copy the option tables above, so the first call must come after those constants
// are set up, not from the start-up code of another source file.
const std::vector<SweepCommandEntry>& sweep_command_entries() {
  static const std::vector<SweepCommandEntry> entries = {
      {{"run", "", "[NAME=VALUES...]", kRunOptions, take_words<RunRequest>},
       start_request<RunRequest>},
      {{"init", "", "[FILE]", {}, take_init_file}, start_request<InitRequest>},
      {{"slurm", "", "[NAME=VALUES...]", kSlurmOptions,
        take_words<SlurmRequest>},
       start_request<SlurmRequest>},
      {{"merge",
        "",
        "[--out DIR | DIR]",
        {folder_option<MergeRequest>()},
        [](std::vector<std::string>* words, SweepCommand* command,
           std::string* err) {
          // Wrapped in a lambda because take_folder wants the command's name for its message,
          // which the operand function's signature has no place for.
          return take_folder<MergeRequest>("merge", words, command, err);
        }},
       start_request<MergeRequest>},
      {{"status", "", "[--out DIR | DIR]", kStatusOptions,
        [](std::vector<std::string>* words, SweepCommand* command,
           std::string* err) {
          return take_folder<StatusRequest>("status", words, command, err);
        }},
       start_request<StatusRequest>},
      {{"summary", "", "[--out DIR | DIR...]", kSummaryOptions,
        [](std::vector<std::string>* words, SweepCommand* command,
           std::string* err) {
          const StudyCommand& summary =
              std::get<StudyCommand>(command->request);
          // Picks the option to name in the message by this fixed order, not by the order of the
          // line: with --quantiles 0.5 --by-time 10 and no --group-by, --by-time is named. It is
          // null when none of the three was given.
          const char* alone = !summary.by_times.empty()    ? "--by-time"
                              : !summary.quantiles.empty() ? "--quantiles"
                              : summary.intervals_given    ? "--intervals"
                                                           : nullptr;
          if (!summary.grouped && alone != nullptr) {
            *err = std::string(alone) + " needs --group-by";
            return false;
          }
          // Checked apart from the three above, so a line with both --by-time and --model but no
          // --group-by hears of --by-time first.
          if (summary.model && !summary.grouped) {
            *err = "--model needs --group-by";
            return false;
          }
          return take_folders("summary", words, command, err);
        }},
       start_study<StudyKind::kSummary>},
      {{"plot", "(--x PARAM --y FIGURE | --cdf FIGURE | --hazard)",
        "[--out DIR | DIR...]", kPlotOptions, finish_plot},
       start_study<StudyKind::kPlot>},
      {{"receivers", "", "[--out DIR | DIR...]", kReceiverOptions,
        [](std::vector<std::string>* words, SweepCommand* command,
           std::string* err) {
          return take_folders("receivers", words, command, err);
        }},
       start_study<StudyKind::kReceivers>},
  };
  return entries;
}

// The entry of the command that argv[1] names, or null.
const SweepCommandEntry* entry_of_line(int argc, const char* const* argv) {
  // Covers a bare program name, where argv[1] must not be read as a string. Words outside the
  // table, such as --version, match no entry and also give null.
  if (argc < 2) return nullptr;
  for (const SweepCommandEntry& entry : sweep_command_entries()) {
    if (std::string(argv[1]) == entry.line.name) return &entry;
  }
  return nullptr;
}

}  // namespace

const std::vector<Command<SweepCommand>>& sweep_commands() {
  // Copies the lines out of the entries once, in their order, since the parser and the usage know
  // nothing of start functions. The reference returned stays valid until the program ends.
  static const std::vector<Command<SweepCommand>> commands = [] {
    std::vector<Command<SweepCommand>> lines;
    for (const SweepCommandEntry& entry : sweep_command_entries()) {
      lines.push_back(entry.line);
    }
    return lines;
  }();
  return commands;
}

bool ends_when_reader_goes(const SweepCommand& command) {
  // Lists the commands that must go on, so a command added later ends with its reader unless it is
  // named here. A fresh SweepCommand holds a HelpRequest and gives true.
  return !std::holds_alternative<RunRequest>(command.request) &&
         !std::holds_alternative<SlurmRequest>(command.request) &&
         !std::holds_alternative<MergeRequest>(command.request);
}

namespace {

// Written by hand, unlike the options' part of the usage, so a change to the generator's
// parameters must be made here as well. The leading line end sets it apart from the text it is
// added to.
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
  // Reached for an empty topic as well as for a word that is no command here, help among them;
  // neither is an error. Only this text explains NAME and VALUES.
  return program_usage("scenario-sweep", commands) + kNames;
}

bool parse_sweep_command(int argc, const char* const* argv,
                         SweepCommand* command, std::string* err,
                         std::string* topic) {
  // start has to run before the line is read, or the first setter would find a request of another
  // type and throw. Without an entry *command keeps the request it came with, which in a fresh
  // record is a HelpRequest.
  const SweepCommandEntry* entry = entry_of_line(argc, argv);
  if (entry != nullptr) entry->start(command);
  Asked asked = Asked::kCommand;
  std::string name;
  if (!read_command_line(sweep_commands(), argc, argv, command, &asked, &name,
                         err, topic)) {
    // *command may be half filled by now, with the options that came before the wrong one, so it
    // is of no use to the caller.
    return false;
  }
  // Replaces the request that start put in place: for "run --help" a RunRequest was made first and
  // is dropped here for a HelpRequest.
  if (asked == Asked::kHelp) command->request = HelpRequest{name};
  if (asked == Asked::kVersion) command->request = VersionRequest{};
  // Comes after the replacements above, so "plot --help" is no longer a study here and gets no
  // command line.
  if (auto* study = std::get_if<StudyCommand>(&command->request)) {
    // argv[0] is left out in favour of the fixed name, so the recorded line does not depend on the
    // path the program was called by. Each argument goes through shell_word on its own before the
    // spaces join them.
    study->command_line = "scenario-sweep";
    for (int i = 1; i < argc; ++i) {
      study->command_line += " " + shell_word(argv[i]);
    }
  }
  return true;
}
