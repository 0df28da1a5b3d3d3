// Running a parsed scenario-view command over one document: the text that
// it prints.
#ifndef SCENARIOS_VIEW_VIEW_RUN_H_
#define SCENARIOS_VIEW_VIEW_RUN_H_

#include <cstdio>
#include <string>

#include "view_command.h"

// Reads the document from `in` and fills *text with the stats report or the
// timeline that `command` asks for. Returns false and fills *err at bad input
// (see read_scenario) or at a time window that the document leaves empty.
// Throws std::bad_alloc. REQUIRES: command.action is kStats or kPlot.
bool run_view_command(const ViewCommand& command, std::FILE* in,
                      std::string* text, std::string* err);

#endif  // SCENARIOS_VIEW_VIEW_RUN_H_
