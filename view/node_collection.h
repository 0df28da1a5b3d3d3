// What each scenario-view command collects from a document's nodes as the
// reader hands them over: the stats rows, against a sender wherever it
// stands, and the nodes that a timeline shows.
#ifndef SCENARIOS_VIEW_NODE_COLLECTION_H_
#define SCENARIOS_VIEW_NODE_COLLECTION_H_

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "view/stats_report.h"
#include "view/timeline_window.h"

// Reads the document from `in` and fills *rows with one row per node in
// document order, each against the merged wake-ups of the first sender
// (none when no node is one). Each node's wake-ups are released once its row
// is made; rows of nodes before the sender are finished by reading a regular
// file a second time, and on other input those nodes' wake-ups are kept
// until the sender comes. Returns false and fills *err as read_scenario
// does, when the file changed between the two readings, or when a figure or
// a total is beyond the range of a double.
// The rows' keys are those the reader keeps in *keys; the figures are made
// as `options` say. Once *stop (when given) is true it reads no further
// node and returns false with *err "stopped".
bool collect_stats(std::FILE* in, std::vector<StatsRow>* rows, NodeKeys* keys,
                   std::string* err,
                   const FigureOptions& options = FigureOptions(),
                   const std::atomic<bool>* stop = nullptr);

// Returns true when no figure of the rows, nor a sum of them as the report
// adds them up, is beyond the range of a double; else false with *err
// naming the node and the figure, as collect_stats refuses them.
bool figures_are_finite(const std::vector<StatsRow>& rows,
                        const FigureOptions& options, std::string* err);

// Reads the document from `in` and fills *timeline with what the options
// ask to draw: rows of the first nodes, the window, its bars and the
// stretches shared with the sender, in memory bounded by the options and the
// sender's wake-ups, not by the document. When the sender comes after shown
// rows, a regular file is read a second time so that their meetings are
// marked too. Returns false and fills *err
// as read_scenario does, or when the window asked for is empty.
bool collect_timeline(std::FILE* in, const PlotOptions& options,
                      Timeline* timeline, std::string* err);

#endif  // SCENARIOS_VIEW_NODE_COLLECTION_H_
