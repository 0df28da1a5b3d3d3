#include "run/slurm_script.h"

#include <algorithm>
#include <cmath>

#include "common/text_escape.h"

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

void size_requests(const std::vector<SweepTask>& tasks,
                   SlurmSettings* settings) {
  if (settings->slices == 0) {
    settings->slices = static_cast<uint32_t>(
        std::min<size_t>(std::max<size_t>(tasks.size(), 1), 100));
  }
  settings->slices = static_cast<uint32_t>(
      std::min<size_t>(settings->slices, std::max<size_t>(tasks.size(), 1)));
  double peak = 0, all_text = 0;
  std::vector<double> text(settings->slices, 0.0);
  for (const SweepTask& task : tasks) {
    peak = std::max(peak, task.peak_bytes);
    text[task.index % settings->slices] += task.text_bytes;
    all_text += task.text_bytes;
  }
  settings->merge_minutes = static_cast<uint32_t>(
      std::min(525600.0, std::ceil(all_text / 100e6 / 60) + 10));
  const double mib = 1024.0 * 1024.0;
  // scenario-sweep itself holds the whole grid's plan, about 220 bytes a
  // task, besides its own 64 MiB or so.
  const double own = 64 * mib + 256.0 * static_cast<double>(tasks.size());
  settings->memory_mib = static_cast<uint64_t>(
      std::ceil((peak * settings->cpus_per_task + own) / mib));
  if (settings->time_minutes == 0) {
    const double largest = *std::max_element(text.begin(), text.end());
    const double seconds = largest / (10e6 * settings->cpus_per_task);
    settings->time_minutes =
        static_cast<uint32_t>(std::min(525600.0, std::ceil(seconds / 60) + 10));
  }
}

std::string slurm_script(const SlurmSettings& s) {
  const std::string slices = std::to_string(s.slices);
  const std::string cpus = std::to_string(s.cpus_per_task);
  const std::string partition =
      s.partition.empty() ? "" : " --partition=" + s.partition;
  std::string text =
      "#!/bin/bash\n"
      "# A sweep of scenario documents as a Slurm array job, written by\n"
      "# 'scenario-sweep slurm'. Submit it with: sbatch THIS-FILE\n"
      "# Each array task makes one slice of the sweep's documents in " +
      s.out_dir +
      ";\n"
      "# the first task to start records the job in slurm-job.txt and queues\n"
      "# the merge of the manifest, which runs once every task has ended,\n"
      "# failed or not. Submitted again, it\n"
      "# makes only what is missing, each attempt's log added to the last.\n";
  text += "#SBATCH --job-name=" + s.job_name + "\n";
  text += "#SBATCH --array=0-" + std::to_string(s.slices - 1) +
          (s.max_running == 0 ? "" : "%" + std::to_string(s.max_running)) +
          "\n";
  text += "#SBATCH --cpus-per-task=" + cpus + "\n";
  text += "#SBATCH --mem=" + std::to_string(s.memory_mib) + "M\n";
  text += "#SBATCH --time=" + std::to_string(s.time_minutes) + "\n";
  text += "#SBATCH --output=" + s.out_dir + "/logs/slice-%a.log\n";
  text += "#SBATCH --open-mode=append\n";
  if (!s.partition.empty()) {
    text += "#SBATCH --partition=" + s.partition + "\n";
  }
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
      "  sbatch --quiet --job-name=" +
      s.job_name +
      "-merge-\"$SLURM_ARRAY_JOB_ID\" "
      "--dependency=afterany:\"$SLURM_ARRAY_JOB_ID\" \\\n"
      "    --kill-on-invalid-dep=no --mem=256M --time=" +
      std::to_string(s.merge_minutes) + partition +
      " \\\n    --output=" + s.out_dir +
      "/logs/merge.log --open-mode=append \\\n"
      "    --wrap='echo \"--- job $SLURM_JOB_ID, on $(hostname), $(date -u "
      "\"+%F %T\") UTC\"; exec " +
      s.sweep + " merge " + s.out_dir +
      "' ||\n"
      "    echo \"scenario-sweep: cannot queue the merge; run: " +
      s.sweep + " merge " + s.out_dir +
      "\" >&2\n"
      "fi\n"
      "exec " +
      s.sweep + " run --grid " + s.out_dir + "/sweep.txt --out " + s.out_dir +
      (s.generator.empty() ? "" : " --generator " + s.generator) +
      " \\\n  --slice \"$((SLURM_ARRAY_TASK_ID + 1))/" + slices + "\" -j " +
      cpus + "\n";
  return text;
}
