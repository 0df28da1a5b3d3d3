/*
 * Turns a planned grid into a Slurm array job. make_slurm_job leads: it fills and checks the
 * settings, checks the places to be written, writes both scripts under the folder's lock and, if
 * asked, submits the array with a merge job behind it, waits, and merges. The settings from
 * plan_slurm_job feed the steps after it, from the scripts to the job's name. A record in the
 * folder links one call of the program to the next: submit_slurm_job writes it, read_submitted_job
 * parses it, and recorded_job_ended uses it to refuse a second array beside a live one.
 */
#include "sweep/slurm_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/digit_groups.h"
#include "common/file_text.h"
#include "common/memory_limit.h"
#include "common/option_values.h"
#include "common/text_escape.h"
#include "run/folder_lock.h"
#include "run/generator_lookup.h"
#include "run/slurm_config.h"
#include "run/slurm_queue.h"
#include "run/slurm_wait.h"
#include "run/sweep_folder.h"
#include "run/sweep_run.h"

namespace {

// Copies the sbatch options of `command` into *settings, checked: the
// partition is_plain_path, the other values is_sbatch_value, and each
// --sbatch-arg an option, "--name" or "--name=value". Fills *err, naming
// the option, otherwise; one the scripts set themselves (--array,
// --job-name, --output, --error, --open-mode, --dependency, --wrap) too.
bool take_sbatch_options(const SlurmRequest& command, SlurmSettings* settings,
                         std::string* err) {
  settings->partition = command.partition;
  if (!settings->partition.empty() &&
      !is_plain_path(settings->partition, err)) {
    *err = "--partition: " + *err;
    return false;
  }
  settings->account = command.account;
  settings->qos = command.qos;
  settings->constraint = command.constraint;
  settings->mail_type = command.mail_type;
  settings->mail_user = command.mail_user;
  settings->requeue = command.requeue;
  settings->sbatch_args = command.sbatch_args;
  settings->dependency = command.dependency;
  // The pointers lead to the copies in *settings, so what is checked is what the scripts are made
  // from. An empty value counts as not given and is passed over.
  const std::pair<const char*, const std::string*> options[] = {
      {"--account", &settings->account},
      {"--qos", &settings->qos},
      {"--constraint", &settings->constraint},
      {"--mail-type", &settings->mail_type},
      {"--mail-user", &settings->mail_user},
      {"--dependency", &settings->dependency},
  };
  for (const auto& [option, value] : options) {
    if (!value->empty() && !is_sbatch_value(*value, err)) {
      *err = std::string(option) + ": " + *err;
      return false;
    }
  }
  for (const std::string& arg : settings->sbatch_args) {
    // A bare "--" has size 2 and is refused, as is a short option such as "-p".
    if (arg.compare(0, 2, "--") != 0 || arg.size() == 2) {
      *err = "--sbatch-arg: not an option of sbatch, as --name=value: " +
             quote_text(arg);
      return false;
    }
    if (!is_sbatch_value(arg, err)) {
      *err = "--sbatch-arg: " + *err;
      return false;
    }
    // What the scripts set themselves, or --dependency says of the array.
    const std::string name = arg.substr(0, arg.find('='));
    // The name was cut at '=', so "--array=1-4" and a plain "--array" are both refused; without a
    // '=' the whole word is the name.
    for (const char* own : {"--array", "--job-name", "--output", "--error",
                            "--open-mode", "--dependency", "--wrap"}) {
      if (name == own) {
        *err = "--sbatch-arg: " + name +
               " is the scripts' own; scenario-sweep sets it";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool plan_slurm_job(const SlurmRequest& command,
                    const std::vector<SweepTask>& tasks,
                    const std::string& self, const std::string& generator,
                    uint64_t max_array_size, SlurmSettings* settings,
                    std::string* note, std::string* err) {
  note->clear();
  settings->sweep = self;
  settings->generator = generator;
  settings->out_dir = absolute_path(command.out_dir);
  // For "/data/a,b" the base is "a,b" and the job's name becomes "sweep-a-b". For "/" the base is
  // empty and the name is "sweep-root".
  const std::string base =
      settings->out_dir.substr(settings->out_dir.rfind('/') + 1);
  settings->job_name = "sweep-" + (base.empty() ? std::string("root") : base);
  // squeue reads a list of names at its commas.
  std::replace(settings->job_name.begin(), settings->job_name.end(), ',', '-');
  settings->slices = command.slices;
  settings->max_running = command.max_running;
  settings->cpus_per_task = command.cpus_per_task;
  settings->time_minutes = command.time_minutes;
  // Comparing addresses, not text, lets the generator alone skip the check when it is empty. The
  // job's name is held to is_plain_path here because read_submitted_job demands the same of the
  // name it reads back from the record.
  for (const std::string* path : {&settings->sweep, &settings->generator,
                                  &settings->out_dir, &settings->job_name}) {
    if (path == &settings->generator && path->empty()) continue;  // built-in
    if (!is_plain_path(*path, err)) return false;
  }
  if (!take_sbatch_options(command, settings, err)) return false;
  // The default, as many slices as tasks up to 100, within Slurm's.
  if (settings->slices == 0 && max_array_size > 0) {
    // 250 tasks under a limit of 1001 give min(1001, 100) = 100 slices, 12 tasks give 12, and an
    // empty list counts as one task. Where max_array_size is 0, the count stays 0 for
    // size_requests to deal with.
    settings->slices = static_cast<uint32_t>(std::min<uint64_t>(
        max_array_size,
        std::min<size_t>(std::max<size_t>(tasks.size(), 1), 100)));
  }
  // Has to come after the choice of slices and before slices_fit, which is given both the number
  // asked for and the number that settings hold by then.
  size_requests(tasks, settings);
  if (!slices_fit(command.slices, settings->slices, max_array_size, err)) {
    return false;
  }
  // True when fewer slices are left than were asked for. With 50 asked and 8 left for 8 tasks, the
  // note reads "--slices 50: the grid has 8 tasks; 8 slices".
  if (command.slices > settings->slices) {
    *note = "--slices " + std::to_string(command.slices) + ": the grid has " +
            group_digits(tasks.size()) +
            (tasks.size() == 1 ? " task; " : " tasks; ") +
            group_digits(settings->slices) +
            (settings->slices == 1 ? " slice" : " slices");
  }
  return true;
}

std::string slurm_job_script(const SlurmRequest& command,
                             const SlurmSettings& settings) {
  return command.script.empty() ? settings.out_dir + "/" + kScriptFile
                                : command.script;
}

bool write_slurm_job(const SlurmSettings& settings, const std::string& script,
                     std::string* err) {
  const std::string logs = settings.out_dir + "/logs";
  // EEXIST passes, so that a job can be written again into the same folder. mkdir makes one level
  // only, so out_dir has to be there already.
  if (::mkdir(logs.c_str(), 0777) != 0 && errno != EEXIST) {
    *err = "cannot make the folder " + quote_text(logs) + ": " +
           std::strerror(errno);
    return false;
  }
  // The merge script goes first: if it fails, && leaves the job script unwritten, and no new job
  // script stands without its merge. 0777 asks for files that can be executed.
  return write_file_atomically(settings.out_dir + "/" + kMergeScriptFile,
                               merge_script(settings), 0777, err) &&
         write_file_atomically(script, slurm_script(settings), 0777, err);
}

std::string slurm_job_summary(const SlurmSettings& settings, size_t tasks,
                              const std::string& script) {
  const uint32_t cpus = settings.cpus_per_task;
  return quote_text(script) + ": " + std::to_string(tasks) +
         (tasks == 1 ? " task in " : " tasks in ") +
         std::to_string(settings.slices) +
         (settings.slices == 1 ? " array task" : " array tasks") +
         ", each with " + std::to_string(cpus) + " CPU" +
         (cpus == 1 ? "" : "s") + ", " + std::to_string(settings.memory_mib) +
         " MiB and " + std::to_string(settings.time_minutes) + " minutes";
}

bool read_sbatch_answer(const std::string& text, std::string* id,
                        std::string* err) {
  // With --parsable, sbatch prints the id, followed by ';' and the cluster's name where there is
  // one: "123;alpha" is cut to "123". When a mark is absent, find gives npos and the text is kept
  // whole.
  std::string line = text.substr(0, text.find('\n'));
  line = line.substr(0, line.find(';'));
  // Read only to prove that the line is a whole number of at least 1; the id itself is kept as
  // text.
  uint64_t number = 0;
  if (!read_whole_number(line, 1, UINT64_MAX, &number)) {
    *err = "sbatch printed no job id: " + quote_text(text.substr(0, 200));
    return false;
  }
  *id = line;
  return true;
}

bool read_submitted_job(const std::string& dir, SubmittedJob* job, bool* found,
                        std::string* err) {
  const std::string path = dir + "/" + kJobFile;
  // lstat looks at the name itself, so a symbolic link is refused below as not a file instead of
  // being followed.
  struct stat info {};
  *found = ::lstat(path.c_str(), &info) == 0;
  // No record is not an error: the call succeeds, *found is false and *job is left alone.
  if (!*found) return true;
  std::string text;
  if (!S_ISREG(info.st_mode)) {
    *err = quote_text(path) + " is not a file";
    return false;
  }
  if (!read_file_text(path, 4096, &text, err)) return false;
  // "ID NAME" or "ID NAME TASKS": a name holds no blank.
  const size_t blank = text.find(' ');
  // In "123 sweep-a 40\n", blank is 3, second 11 and end 14, so the name is the 7 characters from
  // 4 and the count the 2 from 12. In "123 sweep-a\n", second is npos, and name_end falls back to
  // end, which is 11.
  const size_t second = text.find(' ', blank + 1);
  const size_t end = text.empty() ? 0 : text.size() - 1;
  const size_t name_end = std::min(second, end);
  uint64_t number = 0, tasks = 0;
  std::string why;
  // The order matters: a blank and a closing newline are made sure of before the substr calls
  // whose lengths rest on them.
  if (blank == std::string::npos || text.empty() || text.back() != '\n' ||
      !read_whole_number(text.substr(0, blank), 1, UINT64_MAX, &number) ||
      !is_plain_path(text.substr(blank + 1, name_end - blank - 1), &why) ||
      (second != std::string::npos &&
       !read_whole_number(text.substr(second + 1, end - second - 1), 1,
                          UINT64_MAX, &tasks))) {
    *err = quote_text(path) +
           " does not name a job: " + quote_text(text.substr(0, 200));
    return false;
  }
  job->id = text.substr(0, blank);
  job->name = text.substr(blank + 1, name_end - blank - 1);
  // Stays 0 for a record without a count. A count that is written is at least 1, so 0 cannot be
  // mistaken for one.
  job->tasks = tasks;
  return true;
}

// A folder without a record counts as ended. False covers a live job, a record that cannot be read
// and a Slurm that gives no answer; *err tells which.
bool recorded_job_ended(const std::string& dir, double seconds,
                        std::string* err) {
  SubmittedJob job;
  bool found = false;
  if (!read_submitted_job(dir, &job, &found, err)) return false;
  if (!found) return true;
  ArrayState state;
  std::string why;
  // No answer is treated like a live job, since otherwise a second array could be started beside
  // the first.
  if (!ask_slurm(job.id, job.name, job.tasks, seconds, &state, &why)) {
    *err = "cannot ask Slurm whether job " + job.id +
           " of this folder is still queued or running: " + why;
    return false;
  }
  // Only squeue's word counts: a job it no longer lists has left the
  // queue, whatever the accounting kept of it.
  if (state.merges > 0 || (state.source == JobSource::kQueue &&
                           state.pending + state.running > 0)) {
    *err = "job " + job.id +
           " of this folder is still queued or running: wait for it, or "
           "scancel it";
    return false;
  }
  return true;
}

// False does not mean that nothing was submitted: once the array's id is read, the messages of
// later failures name the job, so that the user can still find it or cancel it.
bool submit_slurm_job(const std::string& script, const std::string& out_dir,
                      const std::string& name, uint64_t tasks,
                      SubmittedJob* job, std::string* err) {
  std::string answer;
  // sbatch in this process's group: a stop from the terminal reaches it as
  // it reaches this process, so that it is not left submitting a job that
  // slurm-job.txt would never name.
  if (!run_slurm_tool(
          {"sbatch", "--parsable",
           std::string("--export=ALL,") + kMergeQueuedVariable + "=queued",
           script},
          kSlurmToolSeconds, &answer, err, /*own_group=*/false) ||
      !read_sbatch_answer(answer, &job->id, err)) {
    return false;
  }
  job->name = name;
  // Counts the array's tasks, not the grid's: make_slurm_job passes settings.slices.
  job->tasks = tasks;
  // Recorded before the merge is queued, so that a failure there still leaves the folder naming
  // its array. The line has the "ID NAME TASKS" form that read_submitted_job takes apart.
  if (!write_file_atomically(
          out_dir + "/" + kJobFile,
          job->id + " " + name + " " + std::to_string(tasks) + "\n", 0666,
          err)) {
    *err = "job " + job->id + " was submitted, but " + *err;
    return false;
  }
  // The merge, whatever state the array's tasks end in.
  const std::vector<std::string> merge = {
      "sbatch",
      "--parsable",
      "--dependency=afterany:" + job->id,
      "--kill-on-invalid-dep=no",
      "--job-name=" + name + "-merge-" + job->id,
      out_dir + "/" + kMergeScriptFile};
  std::string merge_id;
  if (!run_slurm_tool(merge, kSlurmToolSeconds, &answer, err,
                      /*own_group=*/false) ||
      !read_sbatch_answer(answer, &merge_id, err)) {
    std::string again = merge[0];
    // Starts at 2 to leave out --parsable, which only serves read_sbatch_answer, so the user gets
    // a plain sbatch command to repeat.
    for (size_t i = 2; i < merge.size(); ++i) again += " " + merge[i];
    *err = "job " + job->id + " was submitted, but its merge was not: " + *err +
           "; queue it with: " + again;
    return false;
  }
  return true;
}

namespace {

// Whether `path` can be made as a folder, or is one, writing nothing: the
// nearest of it and its parents that is there is a folder this process may
// write in. Fills *err otherwise.
bool can_make_folder(const std::string& path, std::string* err) {
  std::string there = path;
  struct stat info {};
  int failure = 0;
  // Climbs while the name is missing: for "/data/new/logs" with only "/data" there, it stops at
  // "/data" with `info` describing that folder. An error other than ENOENT, such as ENOTDIR below
  // a file, ends the climb and is reported, as does a missing "." or "/", which have nothing above
  // them.
  while (::stat(there.c_str(), &info) != 0) {
    if (errno != ENOENT || there == "." || there == "/") {
      failure = errno;
      break;
    }
    // Up one: the name before the last, "/" or ".".
    const size_t end = there.find_last_not_of('/');
    // Searching back from the last character that is not a slash passes over trailing ones:
    // "a/b//" has end 2 and slash 1, which leaves "a".
    const size_t slash = there.rfind('/', end);
    there = slash == std::string::npos ? "."
            : slash == 0               ? "/"
                                       : there.substr(0, slash);
  }
  if (failure == 0 && !S_ISDIR(info.st_mode)) {
    *err = quote_text(there) + " is not a folder";
    return false;
  }
  // Making an entry in a folder takes both write and search permission on it.
  if (failure == 0 && ::access(there.c_str(), W_OK | X_OK) != 0) {
    failure = errno;
  }
  if (failure != 0) {
    *err = "cannot make the folder " + quote_text(path) + ": " +
           std::strerror(failure);
    return false;
  }
  return true;
}

// Checks, writing nothing, what the slurm action will write: the output
// folder with its logs, and the script in a folder that is there (or is
// the output folder). Fills *err otherwise.
bool can_write_slurm_job(const SlurmSettings& settings,
                         const std::string& script, std::string* err) {
  const std::string logs = settings.out_dir + "/logs";
  const size_t slash = script.rfind('/');
  const std::string script_dir = slash == std::string::npos ? "."
                                 : slash == 0               ? "/"
                                              : script.substr(0, slash);
  struct stat info {};
  const std::string where = absolute_path(script);
  // stat finds a folder that is there already. The two comparisons catch names that may not exist
  // yet but that this command would itself make as folders.
  if ((::stat(script.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ||
      where == settings.out_dir || where == absolute_path(logs)) {
    *err = "cannot write the script " + quote_text(script) + ": " +
           std::strerror(EISDIR);
    return false;
  }
  // When logs is missing, the climb goes on to out_dir and its parents, so this one call looks at
  // the output folder too.
  if (!can_make_folder(logs, err)) return false;
  // The script's folder is made only when it is the output folder.
  if (absolute_path(script_dir) == settings.out_dir) return true;
  int failure = 0;
  if (::stat(script_dir.c_str(), &info) != 0) {
    failure = errno;
  } else if (!S_ISDIR(info.st_mode)) {
    failure = ENOTDIR;
  } else if (::access(script_dir.c_str(), W_OK | X_OK) != 0) {
    failure = errno;
  }
  if (failure != 0) {
    *err = "cannot write the script " + quote_text(script) + ": " +
           std::strerror(failure);
  }
  return failure == 0;
}

}  // namespace

// Goes in stages: checks, writing under the lock, submission, waiting, merge. A later failure does
// not undo an earlier stage, so scripts stay written and a submitted job stays queued.
ExitOutcome make_slurm_job(const SlurmRequest& command, const SweepGrid& grid,
                           const std::vector<SweepTask>& tasks,
                           const std::string& generator,
                           SweepConsole* console) {
  // Everything is checked before anything is written.
  std::string err, note;
  SlurmSettings settings;
  // The grid's text identifies the sweep. It is compared with the folder twice, by
  // check_sweep_folder before anything is written and by open_sweep_folder once the lock is held.
  const std::string identity = grid_text(grid);
  uint64_t max_array_size = 0;
  ask_max_array_size(kSlurmToolSeconds, &max_array_size, &note);
  // Said at once, because plan_slurm_job clears `note` and uses it for its own message.
  if (!note.empty()) console->message(note);
  if (!plan_slurm_job(command, tasks, this_program(), generator, max_array_size,
                      &settings, &note, &err) ||
      !check_sweep_folder(command.out_dir, identity, &err)) {
    console->message(err);
    return kRefused;
  }
  const std::string script = slurm_job_script(command, settings);
  if (!can_write_slurm_job(settings, script, &err)) {
    console->message(err);
    return kOutputError;
  }
  // A second array beside a live one would find its slices busy, and the
  // record would name only the second.
  if (command.submit &&
      !recorded_job_ended(command.out_dir, kSlurmToolSeconds, &err)) {
    console->message(err);
    return kRefused;
  }
  // Either flag turns a failure of the steps below into kRefused; without one it is kOutputError.
  // The steps run in order and stop at the first failure: the folder has to exist before its lock
  // is opened, and the lock comes before the record and the scripts.
  bool another = false, busy = false;
  FolderLock
      lock;  // its gate, while the folder's record and script are written
  if (!make_folders(command.out_dir, &err) ||
      !lock.open(command.out_dir, &err, &busy) ||
      !open_sweep_folder(command.out_dir, identity, &err, &another) ||
      !write_slurm_job(settings, script, &err)) {
    console->message(err);
    return busy || another ? kRefused : kOutputError;
  }
  // Let go here so that neither sbatch nor the wait runs with the gate held.
  lock.release_gate();
  // This is the note on --slices, held back until the scripts are written.
  if (!note.empty()) console->message(note);
  console->message(slurm_job_summary(settings, tasks.size(), script));
  if (!command.submit) {
    console->message("submit it with: sbatch " + shell_word(script));
    return kDone;
  }
  SubmittedJob job;
  if (!submit_slurm_job(script, settings.out_dir, settings.job_name,
                        settings.slices, &job, &err)) {
    console->message(err);
    return kOutputError;
  }
  const std::string follow =
      "follow it with: scenario-sweep status " + shell_word(settings.out_dir);
  console->message("submitted job " + job.id + "; " + follow);
  if (!command.wait) return kDone;
  // Keeps the latest answer that Slurm gave; a failed ask leaves it as it was. unfinished_lines
  // reads it after the wait.
  ArrayState last;
  const AskSlurm ask = [&job, &last](ArrayState* state, std::string* why) {
    const bool asked =
        ask_slurm(job.id, job.name, job.tasks, kSlurmToolSeconds, state, why);
    if (asked) last = *state;
    return asked;
  };
  // 0 means that the job ended, a positive number is the signal that stopped the wait, and a
  // negative one is a failure told in `err`.
  const int ended = wait_for_job(job.id, WaitPace(), ask, console, &err);
  // The tasks that did not complete, by their states, and how to run them.
  const std::string unfinished = unfinished_lines(last, shell_word(script));
  // Says one line at a time, and only after a wait that ran to its end. Each line has to close
  // with '\n', the last too, for `at` to come to rest at size().
  for (size_t at = 0; ended == 0 && at < unfinished.size();) {
    const size_t end = unfinished.find('\n', at);
    console->message(unfinished.substr(at, end - at));
    at = end + 1;
  }
  if (ended != 0) {
    console->message((ended > 0 ? "stopped waiting" : err) + "; job " + job.id +
                     " goes on (scancel " + job.id + " cancels it); " + follow);
    return ended > 0 ? stopped_by(ended) : kOutputError;
  }
  // Merges here as well as in the queued merge job, so that the command ends with the outcome of
  // the merge.
  return merge_sweep(settings.out_dir, memory_limit(), console);
}
