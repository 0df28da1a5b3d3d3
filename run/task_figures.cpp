/*
 * Turns a scenario document into the figures of a TaskResult. Text held in memory is opened as a
 * stream, the stream is collected into stats rows, and the rows are reduced to a summary, counts
 * and lists for the receivers. The result is first written once collecting has succeeded, so a
 * document that cannot be collected leaves it alone.
 */
#include "run/task_figures.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "view/node_collection.h"

bool read_task_figures(std::FILE* in, double min_overlap, double span,
                       TaskResult* result, std::string* err,
                       const std::atomic<bool>* stop) {
  FigureOptions options;
  options.min_overlap = min_overlap;
  options.has_span = true;
  options.span = span;
  std::vector<StatsRow> rows;
  NodeKeys keys;
  try {
    if (!collect_stats(in, &rows, &keys, err, options, stop)) return false;
    rows_task_figures(rows, options, result);
  } catch (const std::bad_alloc&) {
    *err = "out of memory";
    return false;
  }
  return true;
}

void rows_task_figures(const std::vector<StatsRow>& rows,
                       const FigureOptions& options, TaskResult* result) {
  result->summary = summarize(rows, options);
  result->span = options.span;
  result->receivers = result->undiscovered = 0;
  // The loop below only appends, so a result used before must be emptied first.
  result->first_meetings.clear();
  result->longest_waits.clear();
  result->longest_waits_open.clear();
  result->receiver_rows.clear();
  result->discovery_energies.clear();
  for (const StatsRow& row : rows) {
    if (row.sender) continue;
    ++result->receivers;
    const double open = longest_wait_open(row.stats, options.span);
    result->longest_waits_open.push_back(open);
    // A first meeting after the span counts as not met by its end.
    const bool censored = !discovered_within(row, options.span);
    const double energy =
        row.has_power ? energy_to_discovery(row, options.span) : 0;
    result->receiver_rows.push_back(
        {std::string(row.key), row.stats.met, row.stats.first_meeting,
         row.stats.longest_wait, open, row.stats.meetings, row.stats.shared,
         row.stats.awake, row.has_power, energy});
    // Receivers without power figures are left out, so this list can be shorter than receiver_rows
    // and must not be indexed alongside it.
    if (row.has_power) result->discovery_energies.push_back({energy, censored});
    if (censored) ++result->undiscovered;
    // Being met and being censored are separate tests: with a span of 20, a receiver first met at
    // 22 counts as undiscovered, yet its first meeting and longest wait are still listed.
    if (!row.stats.met) continue;
    result->first_meetings.push_back(row.stats.first_meeting);
    result->longest_waits.push_back(row.stats.longest_wait);
  }
}

bool text_task_figures(const std::string& text, double min_overlap, double span,
                       TaskResult* result, std::string* err) {
  if (text.empty()) {
    *err = "no document: the generator wrote nothing";
    return false;
  }
  // The cast is sound because the stream is opened for reading only.
  std::FILE* in = ::fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (in == nullptr) {
    *err = std::string("cannot read the document in memory: ") +
           std::strerror(errno);
    return false;
  }
  const bool read = read_task_figures(in, min_overlap, span, result, err);
  std::fclose(in);
  return read;
}
