/*
 * Flattens task results into a table with one row per receiver. One array pairs each receiver
 * column's name with the function that makes its cell, and both the header and the rows walk that
 * array, so the two stay in step. The cells before them describe the task and are the same for all
 * its receivers. The overload for a vector only hands its range to the one for pointers, which
 * does the work.
 */
#include "study/study_receivers.h"

#include "generator/scenario_parameters.h"
#include "run/grid_tasks.h"

namespace {

StudyCell text(std::string value) {
  return {StudyCell::kText, std::move(value), 0};
}
// A flag carries its value twice, as text and as the number 1 or 0.
StudyCell flag(bool value) {
  return {StudyCell::kFlag, value ? "true" : "false", value ? 1.0 : 0.0};
}
// An absent value is a default StudyCell, which leaves an empty field in CSV, so it can't be
// mistaken for a measured 0.
StudyCell real(double value, bool present = true) {
  return present ? StudyCell{StudyCell::kReal, "", value} : StudyCell{};
}
StudyCell whole(double value) { return {StudyCell::kWhole, "", value}; }

// A receiver's column: its name and its cell from the receiver's figures
// and its document's span.
struct ReceiverColumn {
  const char* name;
  // A plain function pointer is enough because the functions below capture nothing.
  StudyCell (*of)(const ReceiverResult& r, double span);
};

// The order here is the order of the columns in the output.
const ReceiverColumn kReceiverColumns[] = {
    {"receiver", [](const ReceiverResult& r, double) { return text(r.key); }},
    {"met", [](const ReceiverResult& r, double) { return flag(r.met); }},
    {"first_meeting", [](const ReceiverResult& r,
                         double) { return real(r.first_meeting, r.met); }},
    {"censored",
     [](const ReceiverResult& r, double span) {
       // met and censored can both be true: with a span of 30, a first meeting at 31 is censored,
       // while one at exactly 30 is not.
       return flag(!r.met || r.first_meeting > span);
     }},
    {"longest_wait", [](const ReceiverResult& r,
                        double) { return real(r.longest_wait, r.met); }},
    {"longest_wait_open",
     [](const ReceiverResult& r, double) { return real(r.longest_wait_open); }},
    {"meetings", [](const ReceiverResult& r,
                    double) { return whole(static_cast<double>(r.meetings)); }},
    {"shared_with_sender",
     [](const ReceiverResult& r, double) { return real(r.shared); }},
    {"awake", [](const ReceiverResult& r, double) { return real(r.awake); }},
    {"energy_to_discovery",
     [](const ReceiverResult& r, double) {
       // This depends on power figures, not on a meeting, so a receiver that never met still shows
       // its energy.
       return real(r.energy_to_discovery, r.powered);
     }},
};

}  // namespace

StudyTable receiver_table(const SweepGrid& grid,
                          const std::vector<TaskResult>& results,
                          const std::vector<size_t>& params) {
  return receiver_table(grid, results.data(), results.data() + results.size(),
                        params);
}

StudyTable receiver_table(const SweepGrid& grid, const TaskResult* first,
                          const TaskResult* last,
                          const std::vector<size_t>& params) {
  StudyTable table;
  table.names = {"file", "grid_seed", "seed"};
  for (size_t p : params) table.names.push_back(kParameters[p].name);
  for (const ReceiverColumn& column : kReceiverColumns) {
    table.names.push_back(column.name);
  }
  for (const TaskResult* at = first; at != last; ++at) {
    const TaskResult& result = *at;
    // Skipping comes before result.task is followed, so the task pointer matters only for results
    // that are "ok".
    if (result.status != "ok") continue;
    const SweepTask& task = *result.task;
    // Built once per task and copied into each row. The order must match the names above: file,
    // grid_seed as the grid lists it, then seed as parameter_cell gives it for this task.
    std::vector<StudyCell> lead = {
        text(task.file),
        whole(grid.values[param::kSeed][task.choice[param::kSeed]].number),
        parameter_cell(grid, task, param::kSeed)};
    for (size_t p : params) lead.push_back(parameter_cell(grid, task, p));
    for (const ReceiverResult& receiver : result.receiver_rows) {
      std::vector<StudyCell> row;
      row.reserve(table.names.size());
      // Assigning after the reserve reuses that room, so the receiver's cells are added without
      // growing the row again.
      row = lead;
      for (const ReceiverColumn& column : kReceiverColumns) {
        row.push_back(column.of(receiver, result.span));
      }
      table.rows.push_back(std::move(row));
    }
  }
  return table;
}
