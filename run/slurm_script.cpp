/*
 * Builds the text of two bash scripts for Slurm: a job array that makes a sweep slice by slice,
 * and the merge that follows it. size_requests has to run first, since it turns the tasks'
 * estimates into the slice count, memory and times that slurm_script and merge_script write into
 * their #SBATCH lines. Both builders paste settings in without escaping them, so paths and option
 * values must have passed the two checks by then. The array submits the merge as merge.sbatch in
 * the output folder.
 */
#include "run/slurm_script.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/text_escape.h"
#include "run/task_scheduler.h"

// A path goes unquoted into shell commands and #SBATCH lines, so one character outside the list
// refuses it. '%' is not in the list because Slurm expands patterns such as %a in an --output
// name.
bool is_plain_path(const std::string& path, std::string* err) {
  const bool plain =
      !path.empty() && path.find_first_not_of(
                           "abcdefghijklmnopqrstuvwxyz"
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/+-=@:,~") ==
                           std::string::npos;
  if (!plain) {
    *err =
        "a path in a Slurm script may hold only letters, digits and "
        "._/+-=@:,~ : " +
        quote_text(path);
  }
  return plain;
}

// The verdict starts false for an empty value. The comparisons with ' ' and 0x7f also refuse the
// bytes of non-ASCII text, whether char is signed (they are negative) or not (they are 0x80 or
// more).
bool is_sbatch_value(const std::string& value, std::string* err) {
  bool plain = !value.empty();
  for (const char c : value) {
    plain = plain && c > ' ' && c < 0x7f && c != '\'' && c != '"' && c != '`' &&
            c != '\\' && c != '$';
  }
  if (!plain) {
    *err = "an sbatch option's value may hold no blank, quote, '\\' or '$': " +
           quote_text(value);
  }
  return plain;
}

// The choices are stored in the same fields that ask for them with 0, so a second call takes the
// earlier slices and time as given.
void size_requests(const std::vector<SweepTask>& tasks,
                   SlurmSettings* settings) {
  if (settings->slices == 0) {
    settings->slices = static_cast<uint32_t>(
        std::min<size_t>(std::max<size_t>(tasks.size(), 1), 100));
  }
  // A requested count is cut too: 100 slices for 3 tasks become 3. With no tasks it stays 1, which
  // keeps text nonempty for max_element below.
  settings->slices = static_cast<uint32_t>(
      std::min<size_t>(settings->slices, std::max<size_t>(tasks.size(), 1)));
  double peak = 0, all_text = 0;
  std::vector<double> text(settings->slices, 0.0);
  const std::vector<uint32_t> slice = slice_numbers(tasks, settings->slices);
  for (size_t i = 0; i < tasks.size(); ++i) {
    peak = std::max(peak, tasks[i].peak_bytes);
    text[slice[i] - 1] += tasks[i].text_bytes;
    all_text += tasks[i].text_bytes;
  }
  // The cap is applied to the double, because converting one too large for uint32_t is undefined.
  // 250 tasks of 1e9 bytes take 2500 s, so 42 + 10 minutes.
  settings->merge_minutes = static_cast<uint32_t>(
      std::min(525600.0, std::ceil(all_text / 100e6 / 60) + 10));
  const double mib = 1024.0 * 1024.0;
  // scenario-sweep itself holds the whole grid's plan, about 220 bytes a
  // task, besides its own 64 MiB or so.
  const double own = 64 * mib + 256.0 * static_cast<double>(tasks.size());
  // Each CPU may be running a task with the largest peak. A peak of 300 MiB, 2 CPUs and 250 tasks
  // need 600 + 64 + 0.06 MiB, rounded up to 665.
  settings->memory_mib = static_cast<uint64_t>(
      std::ceil((peak * settings->cpus_per_task + own) / mib));
  if (settings->time_minutes == 0) {
    // All slices get the same limit, so the one with the most text decides: 3e9 bytes on 2 CPUs
    // take 150 s, which gives 3 + 10 minutes.
    const double largest = *std::max_element(text.begin(), text.end());
    const double seconds = largest / (10e6 * settings->cpus_per_task);
    settings->time_minutes =
        static_cast<uint32_t>(std::min(525600.0, std::ceil(seconds / 60) + 10));
  }
}

namespace {

// The #SBATCH lines of the options both jobs take.
std::string shared_lines(const SlurmSettings& s) {
  std::string text;
  const std::pair<const char*, const std::string*> named[] = {
      {"--partition=", &s.partition},
      {"--account=", &s.account},
      {"--qos=", &s.qos},
      {"--constraint=", &s.constraint},
      {"--mail-type=", &s.mail_type},
      {"--mail-user=", &s.mail_user},
  };
  for (const auto& [option, value] : named) {
    if (!value->empty())
      text += "#SBATCH " + std::string(option) + *value + "\n";
  }
  if (s.requeue) text += "#SBATCH --requeue\n";
  for (const std::string& arg : s.sbatch_args) text += "#SBATCH " + arg + "\n";
  return text;
}

// The line a job's log begins with.
constexpr const char kLogHeader[] =
    "echo \"--- job $SLURM_JOB_ID, on $(hostname), $(date -u '+%F %T') "
    "UTC\"\n";

// The lines that end the log with the slice's outcome: the run's own
// report ("scenario-sweep: slice 3/8: ..."), or, when the run wrote none
// last, what its exit status says.
std::string outcome_lines(const std::string& out_dir) {
  // The status has to be saved first, before another command replaces $?. Stripping the prefix
  // from the log's last line leaves it unchanged when the run's own report is not there. stopped
  // is tested before the signal range because SIGTERM also gives a status above 128 (143); a
  // status of 137 is read as signal 137 - 128 = 9.
  return "status=$?\n"
         "said=\"scenario-sweep: slice $slice: \"\n"
         "last=$(tail -n 1 " +
         out_dir +
         "/logs/slice-\"$SLURM_ARRAY_TASK_ID\".log 2>/dev/null)\n"
         "if [ \"${last#\"$said\"}\" = \"$last\" ]; then\n"
         "  if [ \"$status\" = 0 ]; then\n"
         "    echo \"${said}every task of it done\"\n"
         "  elif [ -n \"$stopped\" ]; then\n"
         "    echo \"${said}stopped by SIGTERM (time limit, or scancel?), exit "
         "status $status; submit it again to go on\"\n"
         "  elif [ \"$status\" -gt 128 ]; then\n"
         "    echo \"${said}killed by signal $((status - 128)) (out of memory, "
         "or past its time limit?); submit it again to go on\"\n"
         "  else\n"
         "    echo \"${said}ended with exit status $status\"\n"
         "  fi\n"
         "fi\n"
         "exit \"$status\"\n";
}

}  // namespace

std::string slurm_script(const SlurmSettings& s) {
  const std::string slices = std::to_string(s.slices);
  const std::string cpus = std::to_string(s.cpus_per_task);
  const std::string merge = s.out_dir + "/merge.sbatch";
  std::string text =
      "#!/bin/bash\n"
      "# A sweep of scenario documents as a Slurm array job, written by\n"
      "# 'scenario-sweep slurm'. Submit it with: sbatch THIS-FILE\n"
      "# Each array task makes one slice of the sweep's documents in " +
      s.out_dir +
      ";\n"
      "# the first task to start records the job in slurm-job.txt and,\n"
      "# unless the submission did, queues the merge of the manifest\n"
      "# (merge.sbatch), which runs once every task has ended, failed or\n"
      "# not. Submitted again, it\n"
      "# makes only what is missing, each attempt's log added to the last.\n";
  text += "#SBATCH --job-name=" + s.job_name + "\n";
  // Indices run from 0, so 4 slices with max_running 1 give 0-3%1. slices must be at least 1, as 0
  // - 1 would wrap around.
  text += "#SBATCH --array=0-" + std::to_string(s.slices - 1) +
          (s.max_running == 0 ? "" : "%" + std::to_string(s.max_running)) +
          "\n";
  text += "#SBATCH --cpus-per-task=" + cpus + "\n";
  text += "#SBATCH --mem=" + std::to_string(s.memory_mib) + "M\n";
  text += "#SBATCH --time=" + std::to_string(s.time_minutes) + "\n";
  // %a is the array index, so slice 4 logs to slice-3.log, the name outcome_lines reads back. The
  // logs folder must exist beforehand.
  text += "#SBATCH --output=" + s.out_dir + "/logs/slice-%a.log\n";
  text += "#SBATCH --open-mode=append\n";
  text += shared_lines(s);
  if (!s.dependency.empty()) {
    text += "#SBATCH --dependency=" + s.dependency + "\n";
  }
  // The job record is written to a temporary file and moved into place, so a reader never sees
  // half of it. mkdir succeeds for a single array task, which makes it the lock that decides who
  // queues the merge; the job ID in its name gives a later submission its own. Under set -u,
  // stopped must be assigned before outcome_lines tests it. Index 3 of 5 becomes slice 4/5.
  text +=
      "set -u\n"
      "if [ -z \"${SLURM_ARRAY_TASK_ID:-}\" ]; then\n"
      "  echo \"submit this script with sbatch\" >&2\n"
      "  exit 2\n"
      "fi\n"
      "echo \"--- job $SLURM_JOB_ID, array task $SLURM_ARRAY_TASK_ID, on "
      "$(hostname), $(date -u '+%F %T') UTC\"\n"
      "if [ \"$SLURM_ARRAY_TASK_ID\" = \"${SLURM_ARRAY_TASK_MIN:-0}\" ]; "
      "then\n"
      "  job=$(mktemp " +
      s.out_dir +
      "/.slurm-job.txt.XXXXXX) &&\n"
      "    { printf '%s %s %s\\n' \"$SLURM_ARRAY_JOB_ID\" " +
      s.job_name + " " + std::to_string(s.slices) +
      " >\"$job\" && mv -f \"$job\" " + s.out_dir +
      "/slurm-job.txt ||\n"
      "      rm -f \"$job\"; }\n"
      "fi\n"
      "# Submitted by hand: the first task to start queues the merge, on the\n"
      "# account, QOS and partition the array was given.\n"
      "if [ \"${" +
      std::string(kMergeQueuedVariable) +
      ":-}\" != queued ] &&\n"
      "  mkdir " +
      s.out_dir +
      "/logs/.merge-\"$SLURM_ARRAY_JOB_ID\" 2>/dev/null; then\n"
      "  sbatch --quiet --job-name=" +
      s.job_name +
      "-merge-\"$SLURM_ARRAY_JOB_ID\" "
      "--dependency=afterany:\"$SLURM_ARRAY_JOB_ID\" \\\n"
      "    --kill-on-invalid-dep=no "
      "${SLURM_JOB_ACCOUNT:+--account=\"$SLURM_JOB_ACCOUNT\"} \\\n"
      "    ${SLURM_JOB_QOS:+--qos=\"$SLURM_JOB_QOS\"} "
      "${SLURM_JOB_PARTITION:+--partition=\"$SLURM_JOB_PARTITION\"} " +
      merge +
      " ||\n"
      "    echo \"scenario-sweep: cannot queue the merge; run: " +
      s.sweep + " merge " + s.out_dir +
      "\" >&2\n"
      "fi\n"
      "slice=\"$((SLURM_ARRAY_TASK_ID + 1))/" +
      slices +
      "\"\n"
      "# A time limit or scancel sends SIGTERM to the run and to this shell,\n"
      "# which notes it once the run has ended.\n"
      "stopped=\n"
      "trap 'stopped=1' TERM\n" +
      s.sweep + " run --grid " + s.out_dir + "/sweep.txt --out " + s.out_dir +
      (s.generator.empty() ? "" : " --generator " + s.generator) +
      " \\\n  --slice \"$slice\" -j " + cpus + "\n" + outcome_lines(s.out_dir);
  return text;
}

// The array's ID is unknown until submission, so the dependency and the full job name come from
// sbatch's command line, which overrides the name written here.
std::string merge_script(const SlurmSettings& s) {
  std::string text =
      "#!/bin/bash\n"
      "# The merge of the sweep in " +
      s.out_dir +
      ", written by 'scenario-sweep slurm'\n"
      "# and queued after its array: sbatch --dependency=afterany:ID\n"
      "# --job-name=" +
      s.job_name +
      "-merge-ID THIS-FILE. While another process holds the folder it\n"
      "# tries again, " +
      std::to_string(kMergePauseSeconds) + " s later, " +
      std::to_string(kMergeTries) + " times in all.\n";
  text += "#SBATCH --job-name=" + s.job_name + "-merge\n";
  text += "#SBATCH --mem=256M\n";
  text += "#SBATCH --time=" + std::to_string(s.merge_minutes) + "\n";
  text += "#SBATCH --output=" + s.out_dir + "/logs/merge.log\n";
  text += "#SBATCH --open-mode=append\n";
  text += shared_lines(s);
  const std::string tries = std::to_string(kMergeTries);
  const std::string pause = "${SCENARIO_SWEEP_MERGE_PAUSE:-" +
                            std::to_string(kMergePauseSeconds) + "}";
  // Its messages kept too, to tell a busy folder from a task that failed
  // or is missing: both exit with status 2.
  const std::string said = s.out_dir + "/logs/.merge-\"$SLURM_JOB_ID\".txt";
  // PIPESTATUS[0] is the merge's status, where $? would be tee's, and must be read straight after
  // the pipeline. tee overwrites its file at each try, so grep judges the latest messages alone.
  // Its pattern has to match the merge's wording.
  text += std::string("set -u\n") + kLogHeader + "for try in $(seq " + tries +
          "); do\n  " + s.sweep + " merge " + s.out_dir + " 2>&1 | tee " +
          said +
          "\n"
          "  status=${PIPESTATUS[0]}\n"
          "  if [ \"$status\" != 2 ] || [ \"$try\" -ge " +
          tries + " ] ||\n    ! grep -q ' is busy: another run or merge ' " +
          said + "; then\n    rm -f " + said +
          "\n    exit \"$status\"\n  fi\n"
          "  echo \"scenario-sweep: trying the merge again in " +
          pause + " s\"\n  sleep \"" + pause + "\"\ndone\n";
  return text;
}
