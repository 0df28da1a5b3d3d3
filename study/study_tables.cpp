#include "study/study_tables.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

#include "generator/scenario_parameters.h"
#include "study/model_table.h"
#include "study/study_groups.h"
#include "study/study_receivers.h"
#include "study/study_table.h"

namespace {

// Fills *table with one folder's summary table that `command` asks for.
// Returns false and fills *err as make_summary() does.
bool summary_table(const StudyRequest& command, const StudyFolder& folder,
                   StudyTable* table, std::string* err) {
  const char* alone = !command.by_times.empty()    ? "--by-time"
                      : !command.quantiles.empty() ? "--quantiles"
                      : command.intervals_given    ? "--intervals"
                      : command.model              ? "--model"
                                                   : nullptr;
  if (!command.grouped && alone != nullptr) {
    *err = std::string(alone) + " needs --group-by";
    return false;
  }
  if (!command.grouped) {
    *table = task_table(folder.grid, folder.results);
    return true;
  }
  std::vector<size_t> params;
  if (!parse_group_by(command.group_by, &params, err)) return false;
  DiscoveryColumns columns;
  columns.by_times = command.by_times;
  columns.shares = command.quantiles;
  columns.intervals = command.intervals;
  const ResampleRequest resample = table_resample_request(columns);
  const std::vector<StudyGroup> groups = group_results(
      folder.grid, folder.results, params, study_jobs(command),
      columns.intervals == IntervalKind::kBoot ? &resample : nullptr);
  *table = group_table(folder.grid, groups, params, columns);
  if (command.model) {
    add_model_columns(folder.grid, folder.results, groups, command.min_overlap,
                      command.by_times, table);
  }
  return true;
}

// Returns the folders' tables, `parts` (all of the same columns), as one:
// with more than one, after a column "study" of the folder's name. Fills
// *row_source with each row's folder.
StudyTable joined_table(const StudyProvenance& provenance,
                        std::vector<StudyTable> parts,
                        std::vector<size_t>* row_source) {
  StudyTable table;
  const bool several = parts.size() > 1;
  if (several) table.names.push_back("study");
  if (!parts.empty()) {
    table.names.insert(table.names.end(), parts[0].names.begin(),
                       parts[0].names.end());
  }
  for (size_t f = 0; f < parts.size(); ++f) {
    for (std::vector<StudyCell>& part_row : parts[f].rows) {
      std::vector<StudyCell> row;
      row.reserve(part_row.size() + (several ? 1 : 0));
      if (several) {
        row.push_back({StudyCell::kText, provenance.sources[f].name, 0});
      }
      row.insert(row.end(), std::make_move_iterator(part_row.begin()),
                 std::make_move_iterator(part_row.end()));
      std::vector<StudyCell>().swap(part_row);  // its memory back at once
      table.rows.push_back(std::move(row));
      row_source->push_back(f);
    }
  }
  return table;
}

// Fills *text with the folders' tables, `parts`, as one: see make_summary().
bool write_tables(const StudyRequest& command,
                  const StudyProvenance& provenance,
                  std::vector<StudyTable> parts, std::string* text,
                  std::vector<std::string>* notes, std::string* err) {
  std::vector<size_t> row_source;
  StudyTable table = joined_table(provenance, std::move(parts), &row_source);
  const bool json = command.format == ReportFormat::kJson;
  if (!json) add_provenance_columns(provenance, row_source, &table);
  if (!command.columns.empty() &&
      !select_columns(command.columns, &table, err)) {
    return false;
  }
  const size_t earlier = notes->size();
  *text = render_study_table(table, command.format, notes, command.digits);
  if (json) {
    *text = json_with_provenance(provenance, *text);
    // The rows' pointers, within "rows".
    for (size_t n = earlier; n < notes->size(); ++n) {
      (*notes)[n] = "/rows" + (*notes)[n];
    }
  }
  return true;
}

// About the rows made into text at a time: the tasks that make this many,
// or one task of more.
constexpr size_t kChunkRows = 4096;

// The rows of one folder's results [at, end) as a table.
using PartMaker =
    std::function<StudyTable(const StudyFolder&, size_t at, size_t end)>;

// Returns the end of the chunk of `results` that begins at `at`, each
// making `rows_of` rows (and at least one).
size_t chunk_end(const std::vector<TaskResult>& results, size_t at,
                 size_t (*rows_of)(const TaskResult&)) {
  size_t rows = 0;
  while (at < results.size() && (rows == 0 || rows < kChunkRows)) {
    rows += rows_of(results[at]) + 1;
    ++at;
  }
  return at;
}

// Fills *text with the rows that `make` makes of `folders`, as CSV,
// Markdown or LaTeX, a chunk at a time, so that no more than a chunk's rows
// are ever held as cells: the table of write_tables(), under the head of
// the first chunk.
bool write_chunks(const StudyRequest& command,
                  const std::vector<StudyFolder>& folders,
                  const StudyProvenance& provenance, const PartMaker& make,
                  size_t (*rows_of)(const TaskResult&), std::string* text,
                  std::string* err) {
  std::string foot;
  bool first = true;
  // Each column in one notation over all the chunks: their notations are
  // found in a first pass, then the chunks written in a second.
  std::vector<bool> scientific;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t f = 0; f < folders.size(); ++f) {
      const std::vector<TaskResult>& results = folders[f].results;
      for (size_t at = 0, end = 0; at < results.size(); at = end) {
        end = chunk_end(results, at, rows_of);
        StudyTable rows = make(folders[f], at, end);
        std::vector<StudyTable> parts(folders.size());
        for (StudyTable& part : parts) part.names = rows.names;
        parts[f] = std::move(rows);
        std::vector<size_t> row_source;
        StudyTable table =
            joined_table(provenance, std::move(parts), &row_source);
        add_provenance_columns(provenance, row_source, &table);
        if (!command.columns.empty() &&
            !select_columns(command.columns, &table, err)) {
          return false;
        }
        if (pass == 0) {
          const std::vector<bool> own =
              scientific_columns(table, command.format, command.digits);
          scientific.resize(own.size(), false);
          for (size_t c = 0; c < own.size(); ++c) {
            scientific[c] = scientific[c] || own[c];
          }
          continue;
        }
        TableText chunk = render_table_parts(table, command.format,
                                             command.digits, &scientific);
        if (first) *text = chunk.head;
        if (first) foot = chunk.foot;
        first = false;
        *text += chunk.rows;
      }
    }
  }
  *text += foot;
  return true;
}

// Adds to *notes a line for each time_to_Ppct column of `parts` with
// empty cells: how many, and why.
void note_unreached(const StudyRequest& command,
                    const std::vector<StudyTable>& parts,
                    std::vector<std::string>* notes) {
  for (double share : command.quantiles) {
    const std::string name = time_to_name(share);
    size_t empty = 0;
    for (const StudyTable& part : parts) {
      const auto at = std::find(part.names.begin(), part.names.end(), name);
      if (at == part.names.end()) continue;
      const size_t c = static_cast<size_t>(at - part.names.begin());
      for (const std::vector<StudyCell>& row : part.rows) {
        if (row[c].kind == StudyCell::kAbsent) ++empty;
      }
    }
    if (empty == 0) continue;
    notes->push_back(name + " is empty for " + std::to_string(empty) +
                     (empty == 1 ? " group" : " groups") +
                     ": the Kaplan-Meier estimate does not reach that share "
                     "discovered within the span (too few met by its end)");
  }
}

}  // namespace

bool make_summary(const StudyRequest& command,
                  const std::vector<StudyFolder>& folders,
                  const StudyProvenance& provenance, std::string* text,
                  std::vector<std::string>* notes, std::string* err) {
  // A row per task in CSV is written a chunk at a time. (Markdown and
  // LaTeX align a column by all its cells, the aligned table sizes it so.)
  if (!command.grouped && command.by_times.empty() &&
      command.quantiles.empty() && !command.intervals_given && !command.model &&
      command.format == ReportFormat::kCsv) {
    const PartMaker make = [](const StudyFolder& folder, size_t at,
                              size_t end) {
      return task_table(folder.grid, &folder.results[at],
                        &folder.results[0] + end);
    };
    return write_chunks(
        command, folders, provenance, make,
        [](const TaskResult&) { return size_t{0}; }, text, err);
  }
  std::vector<StudyTable> parts(folders.size());
  for (size_t f = 0; f < folders.size(); ++f) {
    if (!summary_table(command, folders[f], &parts[f], err)) return false;
  }
  note_unreached(command, parts, notes);
  return write_tables(command, provenance, std::move(parts), text, notes, err);
}

bool make_receivers(const StudyRequest& command,
                    const std::vector<StudyFolder>& folders,
                    const StudyProvenance& provenance, std::string* text,
                    std::vector<std::string>* notes, std::string* err) {
  // The parameters that vary: within any folder, or from one folder to
  // another (each with a single value, as written, that is not the same).
  std::vector<size_t> params;
  for (size_t p = param::kSeed + 1; p < kParameterCount; ++p) {
    const std::vector<ParameterValue>* one = nullptr;
    for (const StudyFolder& folder : folders) {
      const std::vector<ParameterValue>& values = folder.grid.values[p];
      if (one == nullptr) one = &values;
      if (values.size() > 1 || (!values.empty() && !one->empty() &&
                                values[0].text != (*one)[0].text)) {
        params.push_back(p);
        break;
      }
    }
  }
  // The aligned table needs every row for its widths, JSON its notes'
  // pointers; the others are written a chunk at a time.
  if (command.format != ReportFormat::kTable &&
      command.format != ReportFormat::kJson) {
    const PartMaker make = [&params](const StudyFolder& folder, size_t at,
                                     size_t end) {
      return receiver_table(folder.grid, &folder.results[at],
                            &folder.results[0] + end, params);
    };
    return write_chunks(
        command, folders, provenance, make,
        [](const TaskResult& r) { return r.receiver_rows.size(); }, text, err);
  }
  std::vector<StudyTable> parts;
  for (const StudyFolder& folder : folders) {
    parts.push_back(receiver_table(folder.grid, folder.results, params));
  }
  return write_tables(command, provenance, std::move(parts), text, notes, err);
}
