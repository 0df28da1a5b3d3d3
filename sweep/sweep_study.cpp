#include "sweep/sweep_study.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/memory_limit.h"
#include "common/text_escape.h"
#include "common/write_all.h"
#include "run/job_fit.h"
#include "run/sweep_folder.h"
#include "run/sweep_plan.h"
#include "run/sweep_records.h"
#include "study/picture_render.h"
#include "study/study_provenance.h"
#include "study/study_results.h"
#include "study/study_views.h"

std::string study_usage(const std::string& topic) {
  return sweep_usage(topic) + (topic == "plot" ? plot_figures_help() : "");
}

namespace {

// The line that says how many ok tasks of `dir` have no document at its
// name, their figures read from the records all the same; empty when none.
std::string gone_documents(const std::string& dir,
                           const std::vector<TaskResult>& results) {
  size_t gone = 0;
  for (const TaskResult& result : results) {
    struct stat about;
    if (result.status == "ok" &&
        stat((dir + "/" + result.task->file).c_str(), &about) != 0 &&
        errno == ENOENT) {
      ++gone;
    }
  }
  if (gone == 0) return "";
  const bool one = gone == 1;
  return quote_text(dir) + ": " + std::to_string(gone) +
         (one ? " task's document is gone; its figures are"
              : " tasks' documents are gone; their figures are") +
         " the recorded ones (status counts " + (one ? "it" : "them") +
         " missing, and run makes " + (one ? "it" : "them") + " again)";
}

// Says in *notes of each done task at `unrecorded` that its figure record
// is damaged or lost and, where `grid` keeps documents, how many are read
// from their documents; where it keeps none, makes each missing.
void without_records(const std::string& dir, const SweepGrid& grid,
                     const std::vector<size_t>& unrecorded,
                     std::vector<TaskResult>* results,
                     std::vector<std::string>* notes) {
  if (unrecorded.empty()) return;
  const std::string what = grid.keep_documents
                               ? "its figures are read from its document"
                               : "it has no figures";
  const size_t named = notes->size();
  for (const size_t i : unrecorded) {
    TaskResult& result = (*results)[i];
    if (notes->size() < kMostLackingNamed + named) {
      notes->push_back(lacking_figures_line(grid, *result.task, what));
    }
    if (grid.keep_documents) continue;
    result.status = "missing";
    result.message =
        "its figure record is damaged or lost (scenario-sweep run makes it "
        "again)";
  }
  std::string more = more_lacking_line(
      unrecorded.size(), grid.keep_documents
                             ? "their figures are read from their documents"
                             : "they have no figures");
  if (!more.empty()) notes->push_back(std::move(more));
  if (!grid.keep_documents) return;
  const bool one = unrecorded.size() == 1;
  notes->push_back(quote_text(dir) + ": " + std::to_string(unrecorded.size()) +
                   (one ? " task's figures are" : " tasks' figures are") +
                   " read from " + (one ? "its document" : "their documents") +
                   ", for " + kFigureRecordsFile + " has no whole record of " +
                   (one ? "it" : "them") + " (scenario-sweep run records " +
                   (one ? "it" : "them") + " again)");
}

// Fills *results with the figures of `tasks` from the folder's figure
// records when they hold what `command` asks, else from its documents,
// and adds to *notes the line of gone_documents() when the records were
// read. Returns false and fills *err when neither can be read.
bool read_figures(const StudyCommand& command, const std::string& dir,
                  const SweepGrid& grid, const std::vector<SweepTask>& tasks,
                  size_t jobs, std::vector<TaskResult>* results,
                  std::vector<std::string>* notes, std::string* err) {
  const bool per_receiver = command.kind == StudyKind::kReceivers;
  if (!grid.keep_documents && command.from_documents) {
    *err = quote_text(dir) + " keeps no documents (documents = none)";
    return false;
  }
  bool held = false;
  std::vector<size_t> unrecorded;
  if (!command.from_documents &&
      !read_recorded_results(dir, grid, tasks, command.min_overlap, results,
                             &held, &unrecorded, notes, err, per_receiver)) {
    return false;
  }
  if (held) {
    without_records(dir, grid, unrecorded, results, notes);
    if (grid.keep_documents) {
      read_results_at(dir, grid, command.min_overlap, jobs, unrecorded, results,
                      per_receiver);
    }
    if (grid.keep_documents) {
      std::string note = gone_documents(dir, *results);
      if (!note.empty()) notes->push_back(std::move(note));
    }
    return true;
  }
  if (!grid.keep_documents) {
    *err = quote_text(dir) + " keeps no documents, and " + *err;
    return false;
  }
  return read_results(dir, grid, tasks, command.min_overlap, jobs, results, err,
                      per_receiver);
}

// Fails when a folder of `dirs` is another's (by device and inode), or
// cannot be found.
bool distinct_folders(const std::vector<std::string>& dirs, std::string* err) {
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (const std::string& dir : dirs) {
    struct stat about;
    if (stat(dir.c_str(), &about) != 0) {
      *err = quote_text(dir) + ": " + std::strerror(errno);
      return false;
    }
    for (size_t d = 0; d < seen.size(); ++d) {
      if (seen[d] == std::make_pair(about.st_dev, about.st_ino)) {
        *err = quote_text(dir) + " is " + quote_text(dirs[d]) +
               " again: give each folder once";
        return false;
      }
    }
    seen.push_back({about.st_dev, about.st_ino});
  }
  return true;
}

// Reads the folders of `command` into *folders and their provenance, with
// what is to be said of them in *notes.
bool read_folders(const StudyCommand& command, size_t jobs,
                  std::vector<StudyFolder>* folders,
                  StudyProvenance* provenance, std::vector<std::string>* notes,
                  std::string* err) {
  if (!distinct_folders(command.dirs, err)) return false;
  std::vector<StudySource> sources;
  folders->resize(command.dirs.size());
  for (size_t f = 0; f < command.dirs.size(); ++f) {
    StudyFolder& folder = (*folders)[f];
    const std::string& dir = command.dirs[f];
    folder.name = dir;
    StudySource source{dir, ""};
    if (!read_sweep_folder(dir, &folder.grid, err) ||
        !grid_checksum(dir, &source.grid_crc32, err) ||
        !plan_sweep(folder.grid, memory_limit(), &folder.tasks, err) ||
        !read_figures(command, dir, folder.grid, folder.tasks, jobs,
                      &folder.results, notes, err)) {
      return false;
    }
    std::string running = runs_in_progress(dir);
    if (!running.empty()) notes->push_back(std::move(running));
    sources.push_back(std::move(source));
  }
  *provenance = study_provenance(command.min_overlap, std::move(sources));
  return true;
}

// Makes what `command` asks for of the folders into *text.
bool make_view(const StudyCommand& command,
               const std::vector<StudyFolder>& folders,
               const StudyProvenance& provenance, std::string* text,
               std::vector<std::string>* notes, std::string* err) {
  switch (command.kind) {
    case StudyKind::kSummary:
      return make_summary(command, folders, provenance, text, notes, err);
    case StudyKind::kReceivers:
      return make_receivers(command, folders, provenance, text, notes, err);
    case StudyKind::kPlot: {
      std::string svg;
      const PictureMetadata metadata = {"scenarios " + provenance.version,
                                        command.command_line,
                                        provenance_json(provenance)};
      return make_plot(command, folders, provenance, &svg, notes, err) &&
             render_picture(svg, command.look.picture, command.look.dpi,
                            metadata, text, err);
    }
  }
  return false;
}

}  // namespace

ExitOutcome study_sweep(const StudyCommand& command, int out,
                        SweepConsole* console) {
  const size_t jobs =
      command.jobs != 0 ? command.jobs : default_jobs(kStudyWorker);
  if (command.kind == StudyKind::kPlot) {
    // Checked before the documents are read, which may take long.
    std::string refusal;
    const bool binary = command.look.picture != "svg";
    if (renders_format(command.look.picture, &refusal) && binary &&
        isatty(out) == 1) {
      refusal = "a " + command.look.picture +
                " picture is not for a terminal: send it to a file";
    }
    if (!refusal.empty()) {
      console->message(refusal);
      return kRefused;
    }
  }
  std::vector<StudyFolder> folders;
  StudyProvenance provenance;
  std::string err, text;
  // Documents gone, and numbers that JSON has as null.
  std::vector<std::string> notes;
  if (!read_folders(command, jobs, &folders, &provenance, &notes, &err) ||
      !make_view(command, folders, provenance, &text, &notes, &err)) {
    console->message(err);
    return kRefused;
  }
  for (const std::string& note : notes) console->message(note);
  if (!write_all(out, text.data(), text.size(), &err)) {
    console->message(err);
    return kOutputError;
  }
  size_t without = 0, tasks = 0;
  for (const StudyFolder& folder : folders) {
    const std::string prefix = folders.size() > 1 ? folder.name + ": " : "";
    for (const std::string& line :
         tasks_without_figures(folder.grid, folder.results)) {
      console->message("no figures: " + prefix + line);
      ++without;
    }
    tasks += folder.tasks.size();
  }
  if (without == 0) return kDone;
  console->message(std::to_string(without) + " of " + std::to_string(tasks) +
                   " tasks have no figures");
  return kRefused;
}
