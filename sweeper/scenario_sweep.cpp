// scenario-sweep: runs the generator over a grid of its parameters, one
// compressed document a task, with a manifest; or writes the grid's Slurm
// array job. Exit status: 0 done, 1 usage, 2 a bad grid or a task failed,
// 3 an output error, 128 + N stopped by signal N.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/file_text.h"
#include "common/memory_limit.h"
#include "common/text_escape.h"
#include "common/write_all.h"
#include "study/study_results.h"
#include "study/study_views.h"
#include "sweeper/slurm_script.h"
#include "sweeper/sweep_command.h"
#include "sweeper/sweep_console.h"
#include "sweeper/sweep_grid.h"
#include "sweeper/sweep_run.h"

extern char** environ;

namespace {

// Prints the message and returns `status` unchanged, so that a caller can report and leave in one
// statement. A status of 0 makes it a plain notice.
int fail(const std::string& message, int status) {
  std::fprintf(stderr, "scenario-sweep: %s\n", message.c_str());
  return status;
}

// Only a regular file counts: a folder can also pass the X_OK test, where it means leave to search
// it.
bool is_executable(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Resolves symbolic links and dots too. A path that cannot be resolved, such as one that does not
// exist, comes back as it was given, so the result may still be relative.
std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

std::string this_program() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  // readlink writes no closing zero, so the string is built from the length it returns. An empty
  // result means that the link could not be read.
  return std::string(path, static_cast<size_t>(n));
}

// The generator: --generator, else the one beside this program, else
// "scenarios" on PATH.
bool find_generator(const std::string& given, std::string* path,
                    std::string* err) {
  if (!given.empty()) {
    // A generator that was named but cannot be run is an error; the search does not fall back to
    // the other places.
    if (!is_executable(given)) {
      *err = "--generator: not an executable file: " + quote_text(given);
      return false;
    }
    *path = absolute(given);
    return true;
  }
  const std::string self = this_program();
  // For /opt/bin/scenario-sweep this gives /opt/bin/scenarios. With `self` empty, rfind gives
  // npos, npos + 1 wraps to 0 and the name is left bare, which is why the test below asks for a
  // nonempty `self` before using it.
  const std::string beside = self.substr(0, self.rfind('/') + 1) + "scenarios";
  if (!self.empty() && is_executable(beside)) {
    *path = beside;
    return true;
  }
  const char* search = std::getenv("PATH");
  std::string dirs = search != nullptr ? search : "";
  size_t at = 0;
  // The <= lets an empty last entry through, as in "/usr/bin:", where `at` ends equal to the size;
  // substr then gives "" and the missing colon ends the loop.
  while (at <= dirs.size()) {
    const size_t colon = dirs.find(':', at);
    const std::string dir =
        dirs.substr(at, colon == std::string::npos ? colon : colon - at);
    // Empty and relative entries of PATH are passed over, so the generator is not taken from
    // whatever folder is current, and the path found is absolute.
    if (!dir.empty() && dir[0] == '/' && is_executable(dir + "/scenarios")) {
      *path = dir + "/scenarios";
      return true;
    }
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  *err =
      "cannot find the generator 'scenarios' beside scenario-sweep or on "
      "PATH; name it with --generator";
  return false;
}

// Counts the processors that this process may run on, which can be fewer than the machine has, for
// instance under taskset. If the mask cannot be read, the processors online are counted; the
// result is at least 1 even when sysconf returns -1.
size_t usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
  }
  return static_cast<size_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// The grid of --grid and the words, checked and expanded.
int load_grid(const SweepCommand& command, SweepGrid* grid,
              std::vector<SweepTask>* tasks) {
  std::string err;
  if (!command.grid_file.empty()) {
    std::string text;
    // The size limit passed for the grid file is 64 MiB.
    if (!read_file_text(command.grid_file, size_t{64} << 20, &text, &err)) {
      return fail(err, 2);
    }
    if (!read_grid_text(text, escape_text(command.grid_file), grid, &err)) {
      return fail(err, 2);
    }
  }
  // On the command line a later word replaces an earlier one.
  for (const std::string& word : command.words) {
    // Each word is read into a grid of its own and then laid over the whole, so it can replace
    // what the file or an earlier word set.
    SweepGrid one;
    if (!read_setting(word, &one, &err)) return fail(err, 2);
    override_grid(one, grid);
  }
  // The command's own settings come last and so win over both the file and the words.
  override_grid(command.settings, grid);
  // Planning waits until the grid is complete, since the tasks follow from its final values.
  if (!plan_sweep(*grid, memory_limit(), tasks, &err)) return fail(err, 2);
  return 0;
}

// Writes the example grid to standard output, or to a new file when one is named. A file already
// there is left alone and gives status 2; other failures give 3.
int run_init(const SweepCommand& command) {
  const std::string text = example_grid_text();
  std::string err;
  if (command.init_file.empty()) {
    return write_all(STDOUT_FILENO, text.data(), text.size(), &err)
               ? 0
               : fail(err, 3);
  }
  // O_EXCL makes the check and the creation one step, so a file that appears in between is not
  // overwritten.
  const int fd = ::open(command.init_file.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    return fail("cannot create " + quote_text(command.init_file) + ": " +
                    std::strerror(errno),
                errno == EEXIST ? 2 : 3);
  }
  const std::string name = quote_text(command.init_file);
  bool ok = write_all(fd, text.data(), text.size(), &err, name.c_str());
  // close can report a write error that write did not, so it counts as a failure too; after an
  // earlier failure its error is dropped in favour of the first.
  if (::close(fd) != 0 && ok) {
    err = "cannot write " + name + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(command.init_file.c_str());
    return fail(err, 3);
  }
  return 0;
}

// Ends the program as the sweep ended. After a signal, the default action is restored and the
// signal raised again, so that the parent sees a death by that signal. The return below serves
// only if the process outlives it: SIGTERM, 15, would give 143.
int finish(const SweepOutcome& outcome) {
  if (outcome.signal != 0) {
    std::signal(outcome.signal, SIG_DFL);
    std::raise(outcome.signal);
    return 128 + outcome.signal;
  }
  return outcome.status;
}

// Records the grid in the folder, checks the job's settings, writes the script and, if asked,
// submits it. Failures up to the checks give 2, later ones 3.
int run_slurm(const SweepCommand& command, const SweepGrid& grid,
              const std::vector<SweepTask>& tasks,
              const std::string& generator) {
  std::string err;
  if (!open_sweep_folder(command.out_dir, grid_text(grid), &err)) {
    return fail(err, 2);
  }
  SlurmSettings settings;
  settings.sweep = this_program();
  settings.generator = generator;
  settings.out_dir = absolute(command.out_dir);
  const std::string base =
      settings.out_dir.substr(settings.out_dir.rfind('/') + 1);
  // For /data/runs/a the job is sweep-a. The root folder leaves nothing after its slash, so it
  // gives sweep-root.
  settings.job_name = "sweep-" + (base.empty() ? std::string("root") : base);
  settings.partition = command.partition;
  settings.slices = command.slices;
  settings.cpus_per_task = command.cpus_per_task;
  settings.time_minutes = command.time_minutes;
  // These strings are checked before the script is made from them. A partition is checked only
  // when one is given, as it may be left empty.
  for (const std::string* path : {&settings.sweep, &settings.generator,
                                  &settings.out_dir, &settings.job_name}) {
    if (!is_plain_path(*path, &err)) return fail(err, 2);
  }
  if (!settings.partition.empty() && !is_plain_path(settings.partition, &err)) {
    return fail("--partition: " + err, 2);
  }
  // Called once the slices and CPUs are filled in, because it works on the settings as well as the
  // tasks; nothing else here sets the memory reported below.
  size_requests(tasks, &settings);
  const std::string logs = settings.out_dir + "/logs";
  // A logs folder left by an earlier call is used again.
  if (::mkdir(logs.c_str(), 0777) != 0 && errno != EEXIST) {
    return fail("cannot make the folder " + quote_text(logs) + ": " +
                    std::strerror(errno),
                3);
  }
  const std::string script = command.script.empty()
                                 ? settings.out_dir + "/sweep.sbatch"
                                 : command.script;
  const std::string name = quote_text(script);
  if (!write_file_atomically(script, slurm_script(settings), 0777, &err)) {
    return fail(err, 3);
  }
  std::fprintf(stderr,
               "scenario-sweep: %s: %zu tasks in %u array tasks, each with "
               "%u CPU%s, %llu MiB and %u minutes\n",
               name.c_str(), tasks.size(), settings.slices,
               settings.cpus_per_task, settings.cpus_per_task == 1 ? "" : "s",
               static_cast<unsigned long long>(settings.memory_mib),
               settings.time_minutes);
  if (!command.submit) {
    std::fprintf(stderr, "scenario-sweep: submit it with: sbatch %s\n",
                 script.c_str());
    return 0;
  }
  const char* const argv[] = {"sbatch", script.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp looks for sbatch on PATH. The const_cast is for its signature; it does not change
  // the strings.
  const int rc = posix_spawnp(&pid, "sbatch", nullptr, nullptr,
                              const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    return fail(std::string("cannot run sbatch: ") + std::strerror(rc), 3);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal counts as a refusal, just as a nonzero exit status does.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return fail("sbatch did not take the script", 3);
  }
  return 0;
}

// summary and plot: the folder's tasks read, the table or picture written,
// the tasks without figures named.
int run_study(const SweepCommand& command) {
  SweepGrid grid;
  std::vector<SweepTask> tasks;
  std::vector<TaskResult> results;
  std::string err, text;
  // The steps depend on each other: the folder gives the grid, the grid gives the tasks, and the
  // tasks say which results to read. The first failure skips the rest and leaves its reason in
  // `err`.
  if (!read_sweep_folder(command.out_dir, &grid, &err) ||
      !plan_sweep(grid, memory_limit(), &tasks, &err) ||
      !read_results(command.out_dir, grid, tasks, command.min_overlap,
                    command.jobs != 0 ? command.jobs : usable_processors(),
                    &results, &err)) {
    return fail(err, 2);
  }
  const bool made = command.action == SweepAction::kSummary
                        ? make_summary(command, grid, results, &text, &err)
                        : make_plot(command, grid, results, &text, &err);
  if (!made) return fail(err, 2);
  // The table or picture goes out before the gaps are named, so a sweep with some figures missing
  // still gives its view, though the status is then 2.
  if (!write_all(STDOUT_FILENO, text.data(), text.size(), &err)) {
    return fail(err, 3);
  }
  const std::vector<std::string> without = tasks_without_figures(grid, results);
  // The status 0 is not used; fail() serves here only to print the line.
  for (const std::string& line : without) fail("no figures: " + line, 0);
  if (!without.empty()) {
    return fail(std::to_string(without.size()) + " of " +
                    std::to_string(tasks.size()) + " tasks have no figures",
                2);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Output that cannot be written is an error to report, not a signal; but
  // summary and plot, filters, end quietly when their reader goes, as
  // filters do.
  const bool filter = argc > 1 && (std::strcmp(argv[1], "summary") == 0 ||
                                   std::strcmp(argv[1], "plot") == 0);
  // This comes before the command is parsed, so it looks at the first argument alone.
  if (!filter) std::signal(SIGPIPE, SIG_IGN);
  // Ignored, a write past the file size limit fails with EFBIG, which can be reported like other
  // output errors.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    SweepCommand command;
    std::string err, topic;
    if (!parse_sweep_command(argc, argv, &command, &err, &topic)) {
      std::fprintf(stderr, "scenario-sweep: %s\n%s", err.c_str(),
                   sweep_usage(topic).c_str());
      return 1;
    }
    switch (command.action) {
      case SweepAction::kHelp: {
        const std::string usage = sweep_usage(command.help_topic);
        return write_all(STDOUT_FILENO, usage.data(), usage.size(), &err)
                   ? 0
                   : fail(err, 3);
      }
      case SweepAction::kVersion: {
        const std::string version =
            std::string("scenario-sweep ") + SCENARIOS_VERSION + "\n";
        return write_all(STDOUT_FILENO, version.data(), version.size(), &err)
                   ? 0
                   : fail(err, 3);
      }
      case SweepAction::kInit:
        return run_init(command);
      case SweepAction::kMerge: {
        // Merging takes its grid from the folder and not from the command line, so its tasks are
        // planned from what was recorded there.
        SweepGrid grid;
        std::vector<SweepTask> tasks;
        if (!read_sweep_folder(command.out_dir, &grid, &err) ||
            !plan_sweep(grid, memory_limit(), &tasks, &err)) {
          return fail(err, 2);
        }
        SweepConsole console(STDERR_FILENO, false);
        return finish(merge_sweep(command.out_dir, grid, tasks, &console));
      }
      case SweepAction::kSummary:
      case SweepAction::kPlot:
        return run_study(command);
      // These two need a grid from the command line and a generator, so they leave the switch for
      // the steps below.
      case SweepAction::kRun:
      case SweepAction::kSlurm:
        break;
    }
    SweepGrid grid;
    std::vector<SweepTask> tasks;
    // load_grid has already printed its error; a nonzero status only has to be passed on.
    if (const int status = load_grid(command, &grid, &tasks)) return status;
    std::string generator;
    if (!find_generator(command.generator, &generator, &err)) {
      return fail(err, 2);
    }
    if (command.action == SweepAction::kSlurm) {
      return run_slurm(command, grid, tasks, generator);
    }
    if (!open_sweep_folder(command.out_dir, grid_text(grid), &err)) {
      return fail(err, 2);
    }
    RunSettings settings;
    settings.out_dir = command.out_dir;
    // A job count of 0 means that none was chosen, and the usable processors decide.
    settings.jobs = command.jobs != 0 ? command.jobs : usable_processors();
    settings.generator = generator;
    settings.slice = command.slice;
    settings.memory_budget = memory_limit().bytes;
    SweepConsole console(STDERR_FILENO, isatty(STDERR_FILENO) == 1);
    return finish(run_sweep(grid, tasks, settings, &console));
  } catch (const std::bad_alloc&) {
    // Running out of memory in a step above ends here with a message and status 3 instead of an
    // abort.
    return fail("out of memory", 3);
  }
}
