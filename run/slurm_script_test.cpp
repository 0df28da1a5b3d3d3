#include "run/slurm_script.h"

#include <gtest/gtest.h>

TEST(SlurmScript, RequestsFollowTheTasks) {
  std::vector<SweepTask> tasks(250);
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].index = static_cast<uint32_t>(i);
    tasks[i].peak_bytes = i == 7 ? 300.0 * 1024 * 1024 : 1e6;
    tasks[i].text_bytes = 1e9;  // 1 GB each: 3 a slice, 5 minutes a slice
  }
  SlurmSettings settings;
  settings.cpus_per_task = 2;
  size_requests(tasks, &settings);
  EXPECT_EQ(settings.slices, 100u);
  EXPECT_EQ(settings.memory_mib, 600u + 64u + 1u);  // 250 x 256 B: 1 MiB up
  EXPECT_EQ(settings.time_minutes, 3u + 10u);  // 150 s at 20 MB/s, rounded up
  // The merge reads 250 GB at 100 MB/s: 2,500 s, rounded up.
  EXPECT_EQ(settings.merge_minutes, 42u + 10u);
  settings.slices = 0;
  settings.time_minutes = 0;
  tasks.resize(3);
  size_requests(tasks, &settings);
  EXPECT_EQ(settings.slices, 3u);
}

TEST(SlurmScript, RunsASliceATaskAndQueuesTheMergeAfterAny) {
  SlurmSettings s;
  s.sweep = "/usr/bin/scenario-sweep";
  s.generator = "/usr/bin/scenarios";
  s.out_dir = "/data/sweep";
  s.job_name = "sweep-sweep";
  s.slices = 4;
  s.cpus_per_task = 2;
  s.memory_mib = 300;
  s.time_minutes = 15;
  s.merge_minutes = 12;
  const std::string text = slurm_script(s);
  for (const char* line :
       {"#SBATCH --array=0-3\n", "#SBATCH --cpus-per-task=2\n",
        "#SBATCH --mem=300M\n", "#SBATCH --time=15\n",
        "#SBATCH --output=/data/sweep/logs/slice-%a.log\n",
        "#SBATCH --open-mode=append\n",
        "--output=/data/sweep/logs/merge.log --open-mode=append",
        "--mem=256M --time=12 ",
        "--job-name=sweep-sweep-merge-\"$SLURM_ARRAY_JOB_ID\" "
        "--dependency=afterany:\"$SLURM_ARRAY_JOB_ID\"",
        "  job=$(mktemp /data/sweep/.slurm-job.txt.XXXXXX) &&\n"
        "    { printf '%s %s %s\\n' \"$SLURM_ARRAY_JOB_ID\" sweep-sweep 4 "
        ">\"$job\" && mv -f \"$job\" /data/sweep/slurm-job.txt ||\n"
        "      rm -f \"$job\"; }\n",
        "UTC\"; exec /usr/bin/scenario-sweep merge /data/sweep'",
        "exec /usr/bin/scenario-sweep run --grid /data/sweep/sweep.txt --out "
        "/data/sweep --generator /usr/bin/scenarios \\\n  --slice "
        "\"$((SLURM_ARRAY_TASK_ID + 1))/4\" -j 2\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("--partition"), std::string::npos);
  // Without a generator's path the tasks run the built-in one.
  s.generator = "";
  EXPECT_NE(slurm_script(s).find("exec /usr/bin/scenario-sweep run --grid "
                                 "/data/sweep/sweep.txt --out /data/sweep \\\n"
                                 "  --slice "),
            std::string::npos);
  EXPECT_EQ(slurm_script(s).find("--generator"), std::string::npos);

  // A cap on the array tasks that run at once is Slurm's "%N".
  const struct {
    uint32_t slices, max_running;
    const char* line;
  } kArrays[] = {
      {1, 0, "#SBATCH --array=0-0\n"},
      {4, 1, "#SBATCH --array=0-3%1\n"},
      {100000, 250, "#SBATCH --array=0-99999%250\n"},
  };
  for (const auto& a : kArrays) {
    s.slices = a.slices;
    s.max_running = a.max_running;
    EXPECT_NE(slurm_script(s).find(a.line), std::string::npos) << a.line;
  }
}

TEST(SlurmScript, OnlyPlainPathsStandInTheScript) {
  std::string err;
  EXPECT_TRUE(is_plain_path("/home/a-b/sweep_1.0+x", &err));
  for (const char* path : {"/a b", "/a'b", "/a%b", "/a$(x)", "/a;b", ""}) {
    EXPECT_FALSE(is_plain_path(path, &err)) << path;
  }
}
