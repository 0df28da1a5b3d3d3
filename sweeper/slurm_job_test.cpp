/*
 * Checks how a sweep becomes a Slurm job, from planning through the script on disk to the call of
 * sbatch. The first test plans from a table of folders, generators and partitions and compares the
 * job name or the error. The second follows one plan through naming, writing and submitting, with
 * small shell scripts standing in for sbatch on a replaced PATH.
 */
#include "sweeper/slurm_job.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

// PATH set to `path` while it lives.
class PathSetting {
 public:
  explicit PathSetting(const std::string& path) {
    const char* was = std::getenv("PATH");
    // An unset PATH and an empty one differ, so had_ decides between setenv and unsetenv at the
    // end. The old value is copied before setenv, which may invalidate the pointer from getenv.
    had_ = was != nullptr;
    if (had_) was_ = was;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathSetting() {
    if (had_) {
      setenv("PATH", was_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

 private:
  bool had_;
  std::string was_;
};

}  // namespace

TEST(SlurmJob, NamedForItsFolderWithPathsAScriptCanHold) {
  TempFolder temp;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..7"}, &grid, &tasks);
  ::mkdir((temp.path + "/big").c_str(), 0777);
  const struct {
    const char* name;
    std::string out, generator, partition;
    // Holds the expected job name when planned is true, and the expected error text otherwise.
    std::string job_or_message;
    bool planned;
  } kCases[] = {
      {"its folder", temp.path + "/big", "/usr/bin/scenarios", "", "sweep-big",
       true},
      {"its folder, with a slash", temp.path + "/big/", "/g", "debug",
       "sweep-big", true},
      {"the root", "/", "/g", "", "sweep-root", true},
      {"a blank in a path", temp.path + "/big", "/my generator", "",
       "a path in a Slurm script may hold only letters, digits and "
       "._/+-=@:,~ : '/my generator'",
       false},
      {"a blank in the partition", temp.path + "/big", "/g", "a b",
       "--partition: a path in a Slurm script may hold only letters, digits "
       "and ._/+-=@:,~ : 'a b'",
       false},
  };
  for (const auto& c : kCases) {
    SweepCommand command;
    command.out_dir = c.out;
    command.partition = c.partition;
    command.slices = 3;
    SlurmSettings settings;
    std::string err;
    EXPECT_EQ(
        plan_slurm_job(command, tasks, "/sweep", c.generator, &settings, &err),
        c.planned)
        << c.name;
    EXPECT_EQ(c.planned ? settings.job_name : err, c.job_or_message) << c.name;
    if (!c.planned) continue;
    EXPECT_EQ(settings.sweep, "/sweep") << c.name;
    EXPECT_EQ(settings.slices, 3u) << c.name;
    // No script was named, so it falls in the planned folder. The planned out_dir is compared
    // because one given folder ends in a slash.
    EXPECT_EQ(slurm_job_script(command, settings),
              settings.out_dir + "/sweep.sbatch")
        << c.name;
  }
}

TEST(SlurmJob, WritesTheScriptAndHandsItToSbatch) {
  TempFolder temp;
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  plan_grid({"seed=1..7"}, &grid, &tasks);
  SweepCommand command;
  command.out_dir = temp.path;
  command.script = temp.path + "/job.sh";
  command.cpus_per_task = 2;
  SlurmSettings settings;
  std::string err;
  ASSERT_TRUE(
      plan_slurm_job(command, tasks, "/sweep", "/gen", &settings, &err));
  const std::string script = slurm_job_script(command, settings);
  EXPECT_EQ(script, temp.path + "/job.sh");
  ASSERT_TRUE(write_slurm_job(settings, script, &err)) << err;
  EXPECT_EQ(read_file(script), slurm_script(settings));
  struct stat info {};
  ASSERT_EQ(::stat(script.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  EXPECT_TRUE(exists(temp.path + "/logs"));
  // slices was left at 0, so the seven seeds give seven array tasks.
  EXPECT_EQ(slurm_job_summary(settings, tasks.size(), script),
            "'" + script + "': 7 tasks in 7 array tasks, each with 2 CPUs, " +
                std::to_string(settings.memory_mib) + " MiB and " +
                std::to_string(settings.time_minutes) + " minutes");

  // sbatch from PATH: one that takes it, one that does not, none at all.
  const std::string bin = temp.path + "/bin";
  ::mkdir(bin.c_str(), 0777);
  // This sbatch records its arguments in took, which shows below that the script's path is all it
  // was given.
  put_file(bin + "/sbatch", "#!/bin/sh\necho \"$@\" >" + bin + "/took\n");
  ::chmod((bin + "/sbatch").c_str(), 0755);
  {
    PathSetting path(bin);
    EXPECT_TRUE(submit_slurm_job(script, &err)) << err;
    EXPECT_EQ(read_file(bin + "/took"), script + "\n");
    // A nonzero exit must be reported differently from an sbatch that cannot be started, which
    // comes last.
    put_file(bin + "/sbatch", "#!/bin/sh\nexit 1\n");
    EXPECT_FALSE(submit_slurm_job(script, &err));
    EXPECT_EQ(err, "sbatch did not take the script");
  }
  // The earlier PathSetting ended with its block, so this one saves the original PATH again.
  PathSetting path(temp.path + "/nothing");
  EXPECT_FALSE(submit_slurm_job(script, &err));
  EXPECT_EQ(err, "cannot run sbatch: No such file or directory");
}
