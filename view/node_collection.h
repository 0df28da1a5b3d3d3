// What each scenario-view command collects from a document's nodes as the
// reader hands them over: the stats rows, against a sender wherever it
// stands, and the nodes that a timeline shows.
#ifndef SCENARIOS_VIEW_NODE_COLLECTION_H_
#define SCENARIOS_VIEW_NODE_COLLECTION_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "stats_report.h"
#include "timeline_svg.h"

// Reads the document from `in` and fills *rows with one row per node in
// document order, each against the merged wake-ups of the first sender
// (none when no node is one). Nodes before the sender are kept until it
// comes; after it, each node's wake-ups are released once its row is made.
// Returns false and fills *err as read_scenario does.
bool collect_stats(std::FILE* in, std::vector<StatsRow>* rows,
                   std::string* err);

// Reads the document from `in` and fills *input with its first `nodes` nodes
// and the counts of all of them. Returns false and fills *err as
// read_scenario does.
bool collect_plot_input(std::FILE* in, size_t nodes, PlotInput* input,
                        std::string* err);

#endif  // SCENARIOS_VIEW_NODE_COLLECTION_H_
