#include "sweep/sweep_status.h"

#include <sys/stat.h>

#include <unordered_set>

#include "common/digit_groups.h"
#include "common/memory_limit.h"
#include "common/text_escape.h"
#include "common/write_all.h"
#include "run/folder_lock.h"
#include "run/stop_signals.h"
#include "run/sweep_folder.h"
#include "run/sweep_plan.h"
#include "run/task_scheduler.h"

namespace {

// The size of the file at `path`; UINT64_MAX when there is none.
uint64_t size_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(info.st_size);
}

// The task files of which `dir` holds a partial file ".FILE.part-PID".
std::unordered_set<std::string> partial_files(const std::string& dir) {
  std::unordered_set<std::string> files;
  for (const std::string& entry : folder_entries(dir)) {
    const size_t part = entry.rfind(".part-");
    if (entry[0] == '.' && part != std::string::npos && part > 1) {
      files.insert(entry.substr(1, part - 1));
    }
  }
  return files;
}

// One figure of the report: its name in CSV and JSON, and where it is.
struct Figure {
  const char* name;
  uint64_t TaskCounts::*count;
};
constexpr Figure kTaskFigures[] = {
    {"tasks", &TaskCounts::tasks},     {"done", &TaskCounts::done},
    {"failed", &TaskCounts::failed},   {"running", &TaskCounts::running},
    {"missing", &TaskCounts::missing},
};
struct JobFigure {
  const char* name;
  uint64_t ArrayState::*count;
};
// The array's tasks first, none when the record does not say them.
constexpr JobFigure kJobFigures[] = {
    {"tasks", &ArrayState::tasks},     {"pending", &ArrayState::pending},
    {"running", &ArrayState::running}, {"completed", &ArrayState::completed},
    {"failed", &ArrayState::failed},   {"unknown", &ArrayState::unknown},
    {"merges", &ArrayState::merges},
};

// Whether the job's figure is said: Slurm was asked, and for the tasks,
// the record says how many.
bool said(const JobStatus& job, const JobFigure& figure) {
  return job.asked &&
         (figure.count != &ArrayState::tasks || job.state.tasks != 0);
}

// The job's state as CSV and JSON name it: queue, accounting, gone, or
// unknown when Slurm could not be asked.
const char* source_name(const JobStatus& job) {
  if (!job.asked) return "unknown";
  switch (job.state.source) {
    case JobSource::kQueue:
      return "queue";
    case JobSource::kAccounting:
      return "accounting";
    case JobSource::kGone:
      break;
  }
  return "gone";
}

// What is said of a job beside its figures: Slurm's error, or sacct's.
const std::string& job_note(const JobStatus& job) {
  return job.asked ? job.state.note : job.error;
}

std::string text_report(const TaskCounts& c, const JobStatus* job) {
  std::string text = "tasks: " + group_digits(c.tasks) + " in all, " +
                     group_digits(c.done) + " done, " + group_digits(c.failed) +
                     " failed, " + group_digits(c.running) + " running, " +
                     group_digits(c.missing) + " missing\n";
  if (job != nullptr) {
    text += "slurm job " + job->job.id + " (" + job->job.name + "): " +
            (job->asked ? array_state_text(job->state)
                        : "cannot ask Slurm: " + escape_text(job->error)) +
            "\n";
    if (job->asked) text += unfinished_lines(job->state, job->script);
  }
  return text;
}

std::string csv_report(const TaskCounts& c, const JobStatus* job) {
  std::string header, row;
  for (const Figure& figure : kTaskFigures) {
    header += std::string(figure.name) + ",";
    row += std::to_string(c.*figure.count) + ",";
  }
  header += "job,job_name,job_state";
  row += job == nullptr
             ? ",,"
             : job->job.id + "," + job->job.name + "," + source_name(*job);
  for (const JobFigure& figure : kJobFigures) {
    header += std::string(",job_") + figure.name;
    row += ",";
    if (job != nullptr && said(*job, figure)) {
      row += std::to_string(job->state.*figure.count);
    }
  }
  header += ",job_note\n";
  row += "," + (job == nullptr ? "" : csv_text(job_note(*job))) + "\n";
  return header + row;
}

std::string json_report(const TaskCounts& c, const JobStatus* job) {
  std::string text = "{";
  for (const Figure& figure : kTaskFigures) {
    text += "\"" + std::string(figure.name) +
            "\": " + std::to_string(c.*figure.count) + ", ";
  }
  text += "\"job\": ";
  if (job == nullptr) return text + "null}\n";
  text += "{\"id\": \"" + job->job.id + "\", \"name\": ";
  append_json_string(job->job.name, &text);
  text += ", \"state\": \"" + std::string(source_name(*job)) + "\"";
  for (const JobFigure& figure : kJobFigures) {
    text += ", \"" + std::string(figure.name) + "\": ";
    text +=
        said(*job, figure) ? std::to_string(job->state.*figure.count) : "null";
  }
  text += ", \"note\": ";
  append_json_string(escape_invalid_utf8(job_note(*job)), &text);
  return text + "}}\n";
}

}  // namespace

TaskCounts count_tasks(const std::string& dir, const SweepGrid& grid,
                       const std::vector<SweepTask>& tasks,
                       const TaskRecords& records,
                       const FolderFigures& figures) {
  const std::unordered_set<std::string> partial = partial_files(dir);
  // A partial file counts as running while a run holds its task's slice: a
  // run killed outright leaves its partial files, but not its lock. A lock
  // file that cannot be read leaves the partial files to say it.
  FolderLockProbe probe;
  std::string why;
  const bool probed = probe.open(dir, &why);
  // The slice of each task, as the runs deal them.
  const uint32_t count = probed ? probe.slice_count() : 0;
  const std::vector<uint32_t> slice =
      count == 0 ? std::vector<uint32_t>() : slice_numbers(tasks, count);
  const auto held = [&](const SweepTask& task) {
    return !probed ||
           (count != 0 && probe.slice_held(slice[&task - tasks.data()]));
  };
  TaskCounts counts;
  counts.tasks = tasks.size();
  for (const SweepTask& task : tasks) {
    const auto found = records.find(task.file);
    const bool ours =
        found != records.end() && record_of_task(grid, task, found->second);
    // As merge has it: an ok row holds while its document is there, of
    // its size, or, where documents are not kept, while its figures are.
    if (ours && found->second.status == "ok" &&
        (grid.keep_documents
             ? size_of(dir + "/" + task.file) == found->second.bytes
             : has_figures(grid, task, figures))) {
      ++counts.done;
    } else if (ours && found->second.status == "failed") {
      ++counts.failed;
    } else if (partial.count(task.file) != 0 && held(task)) {
      ++counts.running;
    } else {
      ++counts.missing;
    }
  }
  return counts;
}

bool read_records_now(const std::string& dir, const SweepGrid& grid,
                      TaskRecords* records, FolderFigures* figures,
                      std::string* err) {
  for (int attempt = 1;; ++attempt) {
    records->clear();
    *figures = FolderFigures();
    std::vector<std::string> journals;
    if (load_records(dir, records, &journals, err) &&
        (grid.keep_documents ||
         load_figures(dir, kRecordedMinOverlap, figures, err))) {
      return true;
    }
    if (attempt == 3) return false;
  }
}

std::string status_report(const TaskCounts& counts, const JobStatus* job,
                          ReportFormat format) {
  switch (format) {
    case ReportFormat::kCsv:
      return csv_report(counts, job);
    case ReportFormat::kJson:
      return json_report(counts, job);
    case ReportFormat::kTable:
    case ReportFormat::kMarkdown:  // status takes neither: its options
    case ReportFormat::kLatex:     // refuse them
      break;
  }
  return text_report(counts, job);
}

ExitOutcome status_exit(const TaskCounts& counts) {
  if (counts.failed > 0) return kRefused;
  return counts.done == counts.tasks ? kDone : kTasksToCome;
}

ExitOutcome sweep_status(const StatusRequest& command, double tool_seconds,
                         int out, SweepConsole* console) {
  const std::string& dir = command.out_dir;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  TaskRecords records;
  FolderFigures figures;
  JobStatus job;
  bool submitted = false;
  std::string err;
  if (!read_sweep_folder(dir, &grid, &err) ||
      !plan_sweep(grid, memory_limit(), &tasks, &err) ||
      !read_records_now(dir, grid, &records, &figures, &err) ||
      !read_submitted_job(dir, &job.job, &submitted, &err)) {
    console->message(err);
    return kRefused;
  }
  const TaskCounts counts = count_tasks(dir, grid, tasks, records, figures);
  job.script = shell_word(dir + "/sweep.sbatch");
  if (submitted) {
    // Held while Slurm is asked, so that a stop kills its tool as well.
    StopSignals stops;
    job.asked = ask_slurm(job.job.id, job.job.name, job.job.tasks, tool_seconds,
                          &job.state, &job.error);
    if (const int sig = stops.poll()) return stopped_by(sig);
    if (!job.asked) console->message("cannot ask Slurm: " + job.error);
  }
  const std::string text =
      status_report(counts, submitted ? &job : nullptr, command.format);
  if (!write_all(out, text.data(), text.size(), &err)) {
    console->message(err);
    return kOutputError;
  }
  return status_exit(counts);
}
