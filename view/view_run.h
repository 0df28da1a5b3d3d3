// Running a parsed stats or plot command over its documents: the text that
// it prints.
#ifndef SCENARIOS_VIEW_VIEW_RUN_H_
#define SCENARIOS_VIEW_VIEW_RUN_H_

#include <cstdio>
#include <functional>
#include <string>

#include "view/stats_report.h"
#include "view/view_command.h"

// How a run ended.
enum class RunOutcome {
  kDone,
  kBadInput,         // *err names the file and what is wrong with it
  kNotWritten,       // the sink refused a piece; *err says why
  kDoneWithoutSome,  // written, without the files that note() was told of
};

// Reads the documents of `command` in turn, "-" from `standard_input`, each
// with the memory of one file, and writes the stats report or the timeline
// through `sink` once every file is read. Returns kBadInput and fills *err
// ("s.json: /nodes: ...", the file named as given, standard input as
// "standard input") at the first file that cannot be opened or read, or is
// bad (see read_scenario), or whose time window is empty; nothing is written
// then. Throws std::bad_alloc. REQUIRES: command.action is kStats or kPlot.
// With command.keep_going, a file that cannot be read or is bad is left
// out and named to note() instead (kDoneWithoutSome). Files are read
// command.jobs at a time, the report in the order given either way.
RunOutcome run_view_command(
    const ViewCommand& command, std::FILE* standard_input, const TextSink& sink,
    std::string* err,
    const std::function<void(const std::string&)>& note = nullptr);

// The same, with the whole text in *text: returns false at bad input.
bool run_view_command(const ViewCommand& command, std::FILE* standard_input,
                      std::string* text, std::string* err);

#endif  // SCENARIOS_VIEW_VIEW_RUN_H_
