// Running a parsed stats or plot command over its documents: the text that
// it prints.
#ifndef SCENARIOS_VIEW_VIEW_RUN_H_
#define SCENARIOS_VIEW_VIEW_RUN_H_

#include <cstdio>
#include <string>

#include "view_command.h"

// Reads the documents of `command` in turn, "-" from `standard_input`, each
// with the memory of one file, and fills *text with the stats report or the
// timeline. Returns false and fills *err ("s.json: /nodes: ...", the file
// named as given, standard input as "standard input") at the first file
// that cannot be opened or read, or is bad (see read_scenario), or whose
// time window is empty; *text is then left empty. Throws std::bad_alloc.
// REQUIRES: command.action is kStats or kPlot.
bool run_view_command(const ViewCommand& command, std::FILE* standard_input,
                      std::string* text, std::string* err);

#endif  // SCENARIOS_VIEW_VIEW_RUN_H_
