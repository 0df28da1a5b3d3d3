#include "run/slurm_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "common/digit_groups.h"
#include "common/option_values.h"
#include "common/text_escape.h"

extern char** environ;

namespace {

// Slurm's job states (squeue's %T, sacct's State) and how each counts.
enum class Phase { kPending, kRunning, kCompleted, kFailed };
struct StateName {
  const char* name;
  Phase phase;
};
constexpr StateName kStates[] = {
    {"PENDING", Phase::kPending},       {"REQUEUED", Phase::kPending},
    {"REQUEUE_FED", Phase::kPending},   {"REQUEUE_HOLD", Phase::kPending},
    {"RESV_DEL_HOLD", Phase::kPending}, {"RUNNING", Phase::kRunning},
    {"COMPLETING", Phase::kRunning},    {"CONFIGURING", Phase::kRunning},
    {"RESIZING", Phase::kRunning},      {"SIGNALING", Phase::kRunning},
    {"STAGE_OUT", Phase::kRunning},     {"STOPPED", Phase::kRunning},
    {"SUSPENDED", Phase::kRunning},     {"COMPLETED", Phase::kCompleted},
    {"CANCELLED", Phase::kFailed},      {"FAILED", Phase::kFailed},
    {"TIMEOUT", Phase::kFailed},        {"PREEMPTED", Phase::kFailed},
    {"NODE_FAIL", Phase::kFailed},      {"BOOT_FAIL", Phase::kFailed},
    {"DEADLINE", Phase::kFailed},       {"OUT_OF_MEMORY", Phase::kFailed},
    {"REVOKED", Phase::kFailed},        {"SPECIAL_EXIT", Phase::kFailed},
};

// The phase of a state's word ("CANCELLED by 0" is CANCELLED); false for
// none of Slurm's.
bool phase_of(std::string_view state, Phase* phase) {
  state = state.substr(0, state.find(' '));
  for (const StateName& known : kStates) {
    if (state == known.name) {
      *phase = known.phase;
      return true;
    }
  }
  return false;
}

// Adds `n` to *sum, UINT64_MAX at most.
void add_saturated(uint64_t n, uint64_t* sum) {
  *sum = n > UINT64_MAX - *sum ? UINT64_MAX : *sum + n;
}

// Counts the ids from `low` to `high` a `step` apart that are below
// `size`, the array's tasks (0: not known, every id counts).
uint64_t ids_within(uint64_t low, uint64_t high, uint64_t step, uint64_t size) {
  if (size != 0) {
    if (low >= size) return 0;
    high = std::min(high, size - 1);
  }
  const uint64_t span = (high - low) / step;
  return span == UINT64_MAX ? UINT64_MAX : span + 1;
}

// Counts the array tasks an id after "J_" names: "5", or "[0-3,7,9-15:3%2]"
// (a step after ':', a cap on those at once after '%'), of the ids below
// `size` (0: not known). Returns false when it is not of that form: a
// bound past 64 bits, a range from high to low, nothing in the brackets.
// Each range of them below `size` is added to *spans, its state left empty.
bool count_tasks(std::string_view tasks, uint64_t size, uint64_t* count,
                 std::vector<TaskSpan>* spans) {
  uint64_t low = 0, high = 0;
  if (tasks.empty() || tasks[0] != '[') {
    if (!read_whole_number(tasks, 0, UINT64_MAX, &low)) return false;
    *count = size == 0 || low < size ? 1 : 0;
    if (*count == 1) spans->push_back({low, low, 1, "", false});
    return true;
  }
  if (tasks.back() != ']') return false;
  tasks = tasks.substr(1, tasks.size() - 2);
  tasks = tasks.substr(0, tasks.find('%'));  // the cap on those at once
  *count = 0;
  while (true) {
    const size_t comma = tasks.find(',');
    std::string_view range = tasks.substr(0, comma);
    const size_t colon = range.find(':');
    uint64_t step = 1;
    if (colon != std::string_view::npos &&
        !read_whole_number(range.substr(colon + 1), 1, UINT64_MAX, &step)) {
      return false;
    }
    range = range.substr(0, colon);
    const size_t dash = range.find('-');
    if (!read_whole_number(range.substr(0, dash), 0, UINT64_MAX, &low)) {
      return false;
    }
    high = low;
    if (dash != std::string_view::npos &&
        (!read_whole_number(range.substr(dash + 1), low, UINT64_MAX, &high))) {
      return false;
    }
    add_saturated(ids_within(low, high, step, size), count);
    if (size == 0 || low < size) {
      spans->push_back(
          {low, size == 0 ? high : std::min(high, size - 1), step, "", false});
    }
    if (comma == std::string_view::npos) return true;
    tasks = tasks.substr(comma + 1);
  }
}

void add(Phase phase, uint64_t count, ArrayState* state) {
  uint64_t* const counts[] = {&state->pending, &state->running,
                              &state->completed, &state->failed};
  add_saturated(count, counts[static_cast<int>(phase)]);
}

// The tasks the state counts by phase, UINT64_MAX at most.
uint64_t known_tasks(const ArrayState& state) {
  uint64_t known = 0;
  for (uint64_t n :
       {state.pending, state.running, state.completed, state.failed}) {
    add_saturated(n, &known);
  }
  return known;
}

// Adds `span` to state->completed_ids, joined to the last when it follows
// it.
void add_completed(const TaskSpan& span, ArrayState* state) {
  std::vector<TaskSpan>& ids = state->completed_ids;
  if (!ids.empty() && span.step == 1 && ids.back().step == 1 &&
      ids.back().high != UINT64_MAX && span.low == ids.back().high + 1) {
    ids.back().high = span.high;
  } else {
    ids.push_back(span);
  }
}

}  // namespace

bool array_active(const ArrayState& state) {
  return state.pending + state.running + state.merges > 0;
}

bool read_job_states(std::string_view text, const std::string& job,
                     uint64_t size, const std::string& merge_name,
                     ArrayState* state, std::string* err) {
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? "" : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    const size_t bar = line.find('|');
    const size_t second = line.find('|', bar + 1);
    Phase phase = Phase::kPending;
    uint64_t count = 0;
    std::vector<TaskSpan> spans;
    const std::string_view id = line.substr(0, bar);
    const bool ours =
        id.substr(0, id.find('_')) == job &&
        (id.size() == job.size() ||
         count_tasks(id.substr(job.size() + 1), size, &count, &spans));
    if (bar == std::string_view::npos || second == std::string_view::npos ||
        !phase_of(line.substr(bar + 1, second - bar - 1), &phase) ||
        (id.substr(0, id.find('_')) == job && !ours)) {
      *err = "line " + std::to_string(number) +
             " of Slurm's answer is not a job's state: " + quote_text(line);
      return false;
    }
    if (ours) {
      add(phase, id.size() == job.size() ? 1 : count, state);
      const std::string_view word = line.substr(bar + 1, second - bar - 1);
      for (TaskSpan& span : spans) {
        if (phase == Phase::kCompleted) {
          add_completed(span, state);
          continue;
        }
        span.state = std::string(word.substr(0, word.find(' ')));
        span.ended = phase == Phase::kFailed;
        state->unfinished.push_back(span);
      }
    } else if (line.substr(second + 1) == merge_name &&
               (phase == Phase::kPending || phase == Phase::kRunning)) {
      ++state->merges;
    }
  }
  return true;
}

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from now to `when`, 0 at least.
double seconds_until(Clock::time_point when) {
  return std::max(0.0,
                  std::chrono::duration<double>(when - Clock::now()).count());
}

// Whether the child `pid` has ended, *status filled when it has, waiting up
// to `seconds` for it.
bool reaped(pid_t pid, double seconds, int* status) {
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(seconds));
  while (true) {
    const pid_t got = ::waitpid(pid, status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return true;
    if (Clock::now() >= until) return false;
    ::usleep(10000);
  }
}

// Ends the tool `pid`, with the process group it leads when `own_group`:
// SIGTERM, SIGKILL after kSlurmToolGraceSeconds when it has not ended by
// then, and SIGKILL anyway for what is left of its group. Reaps the tool
// into *status unless `done` says it was reaped before.
void kill_group(pid_t pid, bool own_group, bool done, int* status) {
  const pid_t target = own_group ? -pid : pid;
  if (!done) {
    ::kill(target, SIGTERM);
    if (!reaped(pid, kSlurmToolGraceSeconds, status)) {
      ::kill(target, SIGKILL);
      while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  if (own_group) ::kill(-pid, SIGKILL);
}

// How reading a tool's output ended.
enum class Cut { kNone, kTime, kStop };

// Reads `fds` (standard output and error) to their ends, keeping up to
// `most` bytes of each, until the child `pid` has ended too (*status
// filled, *done set), `until` passes, or a stop signal is pending
// (`signals` readable; it is left pending).
Cut read_both(const int fds[2], size_t most, std::string* texts[2], pid_t pid,
              Clock::time_point until, int signals, int* status, bool* done) {
  struct pollfd polled[3] = {
      {fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {signals, POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (true) {
    if (!*done) *done = reaped(pid, 0, status);
    if (*done && open == 0) return Cut::kNone;
    const double left = seconds_until(until);
    if (left <= 0) return Cut::kTime;
    // The child's end is no event: looked for every 20 ms.
    const double tick = std::min(left, *done ? 1.0 : 0.02);
    const int got = ::poll(polled, 3, static_cast<int>(tick * 1000) + 1);
    if (got < 0 && errno != EINTR) return Cut::kTime;
    if (got <= 0) continue;
    if (polled[2].revents != 0) return Cut::kStop;
    for (int i = 0; i < 2; ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t read = ::read(polled[i].fd, buffer, sizeof buffer);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) {
        polled[i].fd = -1;
        --open;
      } else if (texts[i]->size() < most) {
        texts[i]->append(buffer, std::min(static_cast<size_t>(read),
                                          most - texts[i]->size()));
      }
    }
  }
}

// The first line of `text` that is not blank, or "".
std::string first_line(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    if (text.find_first_not_of(" \t\r", at) < end) {
      return text.substr(at, end - at);
    }
    at = end + 1;
  }
  return "";
}

// `seconds` as a whole number when it is one: "60", "0.5".
std::string seconds_text(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

}  // namespace

bool run_slurm_tool(const std::vector<std::string>& argv, double seconds,
                    std::string* out, std::string* err, bool own_group) {
  const std::string& name = argv[0];
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(seconds));
  sigset_t none, stops;
  sigemptyset(&none);
  sigemptyset(&stops);
  for (int stop : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, stop);
  // Readable while a stop signal is pending: one that StopSignals holds.
  const int signals = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
  int pipes[2][2];
  if (signals < 0 || ::pipe2(pipes[0], O_CLOEXEC) != 0) {
    *err = "cannot run " + name + ": " + std::strerror(errno);
    if (signals >= 0) ::close(signals);
    return false;
  }
  if (::pipe2(pipes[1], O_CLOEXEC) != 0) {
    *err = "cannot run " + name + ": " + std::strerror(errno);
    ::close(pipes[0][0]);
    ::close(pipes[0][1]);
    ::close(signals);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipes[0][1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipes[1][1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigaddset(&stops, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  // A group of its own, so that all it starts can be killed with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                               (own_group ? POSIX_SPAWN_SETPGROUP : 0));
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, name.c_str(), &actions, &attributes,
                              args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipes[0][1]);
  ::close(pipes[1][1]);
  std::string errors;
  int status = 0;
  Cut cut = Cut::kNone;
  if (rc == 0) {
    const int fds[2] = {pipes[0][0], pipes[1][0]};
    std::string* texts[2] = {out, &errors};
    out->clear();
    bool done = false;
    cut = read_both(fds, size_t{16} << 20, texts, pid, until, signals, &status,
                    &done);
    if (cut != Cut::kNone) kill_group(pid, own_group, done, &status);
  }
  ::close(pipes[0][0]);
  ::close(pipes[1][0]);
  ::close(signals);
  if (rc != 0) {
    *err = "cannot run " + name + ": " + std::strerror(rc);
    return false;
  }
  if (cut == Cut::kTime) {
    *err = name + " did not answer in " + seconds_text(seconds) + " s";
    return false;
  }
  if (cut == Cut::kStop) {
    *err = name + " was stopped by a stop signal";
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // Its words are shown, not obeyed: a terminal is not theirs to drive.
  const std::string said = escape_text(first_line(errors));
  // Slurm's tools begin their errors with their name.
  const bool named = said.compare(0, name.size() + 1, name + ":") == 0;
  *err = (named ? said : name + (said.empty() ? "" : ": " + said)) +
         (WIFSIGNALED(status)
              ? " (stopped by signal " + std::to_string(WTERMSIG(status)) + ")"
              : " (exit status " + std::to_string(WEXITSTATUS(status)) + ")");
  return false;
}

namespace {

// Sets state->tasks to `size` and counts as unknown those of them that
// the state does not count by phase.
void count_unknown(uint64_t size, ArrayState* state) {
  state->tasks = size;
  const uint64_t known = known_tasks(*state);
  state->unknown = size > known ? size - known : 0;
  if (state->unknown == 0 || known == 0) return;  // none known: gone
  // The ids below `size` that no span Slurm gave holds (a span with a
  // step taken as all from its first to its last).
  std::vector<TaskSpan> spans = state->unfinished;
  spans.insert(spans.end(), state->completed_ids.begin(),
               state->completed_ids.end());
  std::sort(spans.begin(), spans.end(),
            [](const TaskSpan& a, const TaskSpan& b) { return a.low < b.low; });
  const bool ended = state->pending + state->running == 0;
  uint64_t next = 0;  // the lowest id not yet held
  for (size_t i = 0; i <= spans.size() && next < size; ++i) {
    const uint64_t low = i < spans.size() ? spans[i].low : size;
    if (low > next) {
      state->unfinished.push_back(
          {next, std::min(low, size) - 1, 1, "UNKNOWN", ended});
    }
    if (i < spans.size()) {
      if (spans[i].high == UINT64_MAX) break;
      next = std::max(next, spans[i].high + 1);
    }
  }
}

}  // namespace

bool ask_slurm(const std::string& job, const std::string& name, uint64_t size,
               double seconds, ArrayState* state, std::string* err) {
  *state = ArrayState();
  std::string out;
  if (!run_slurm_tool({"squeue", "--noheader", "--array", "--states=all",
                       "--name=" + name + "," + name + "-merge-" + job,
                       "--format=%i|%T|%j"},
                      seconds, &out, err) ||
      !read_job_states(out, job, size, name + "-merge-" + job, state, err)) {
    return false;
  }
  if (known_tasks(*state) > 0) {
    state->source = JobSource::kQueue;
    count_unknown(size, state);
    return true;
  }
  const uint64_t merges = state->merges;
  std::string why;
  if (run_slurm_tool({"sacct", "--noheader", "--allocations", "--parsable2",
                      "--jobs=" + job, "--format=JobID,State,JobName"},
                     seconds, &out, &why) &&
      read_job_states(out, job, size, "", state, &why) &&
      known_tasks(*state) > 0) {
    state->source = JobSource::kAccounting;
  } else {
    *state = ArrayState();
    state->note = why;
  }
  state->merges = merges;
  count_unknown(size, state);
  return true;
}

namespace {

// The ids of a span, UINT64_MAX at most.
uint64_t span_ids(const TaskSpan& span) {
  const uint64_t n = (span.high - span.low) / span.step;
  return n == UINT64_MAX ? n : n + 1;
}

// The spans as --array takes them, the lowest first, those one apart
// joined: "3,7-9,10-20:2".
std::string ids_text(std::vector<TaskSpan> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const TaskSpan& a, const TaskSpan& b) { return a.low < b.low; });
  std::vector<TaskSpan> joined;
  for (const TaskSpan& span : spans) {
    TaskSpan* last = joined.empty() ? nullptr : &joined.back();
    if (last != nullptr && span.step == 1 && last->step == 1 &&
        span.low <= (last->high == UINT64_MAX ? last->high : last->high + 1)) {
      last->high = std::max(last->high, span.high);
    } else {
      joined.push_back(span);
    }
  }
  std::string text;
  for (const TaskSpan& span : joined) {
    if (!text.empty()) text += ",";
    text += std::to_string(span.low);
    if (span.high != span.low) text += "-" + std::to_string(span.high);
    if (span.step != 1 && span.high != span.low) {
      text += ":" + std::to_string(span.step);
    }
  }
  return text;
}

// The spans of `state` that `keep` takes, grouped by their state word in
// the order of each one's lowest id.
std::vector<std::vector<TaskSpan>> by_state(
    const ArrayState& state, bool (*keep)(const TaskSpan& span)) {
  std::vector<TaskSpan> spans;
  for (const TaskSpan& span : state.unfinished) {
    if (keep(span)) spans.push_back(span);
  }
  std::stable_sort(
      spans.begin(), spans.end(),
      [](const TaskSpan& a, const TaskSpan& b) { return a.low < b.low; });
  std::vector<std::vector<TaskSpan>> groups;
  for (const TaskSpan& span : spans) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](auto& g) {
      return g[0].state == span.state;
    });
    if (group == groups.end()) {
      groups.push_back({span});
    } else {
      group->push_back(span);
    }
  }
  return groups;
}

bool any_span(const TaskSpan&) { return true; }
bool failed_span(const TaskSpan& span) {
  return span.ended && span.state != "UNKNOWN";
}

// " (1 TIMEOUT, 1 CANCELLED)": the failed tasks by state; "" when Slurm
// named no task of them.
std::string failure_names(const ArrayState& state) {
  std::string text;
  for (const std::vector<TaskSpan>& group : by_state(state, failed_span)) {
    uint64_t ids = 0;
    for (const TaskSpan& span : group) add_saturated(span_ids(span), &ids);
    text +=
        (text.empty() ? "" : ", ") + group_digits(ids) + " " + group[0].state;
  }
  return text.empty() ? "" : " (" + text + ")";
}

}  // namespace

std::string unfinished_text(const ArrayState& state) {
  std::string text;
  for (const std::vector<TaskSpan>& group : by_state(state, any_span)) {
    text += (text.empty() ? "" : "; ") + ids_text(group) + " " + group[0].state;
  }
  return text;
}

std::string resubmit_ids(const ArrayState& state) {
  std::vector<TaskSpan> ended;
  for (const TaskSpan& span : state.unfinished) {
    if (span.ended) ended.push_back(span);
  }
  return ids_text(ended);
}

std::string unfinished_lines(const ArrayState& state,
                             const std::string& script) {
  const std::string tasks = unfinished_text(state);
  if (tasks.empty()) return "";
  const std::string ids = resubmit_ids(state);
  return "array tasks not completed: " + tasks + "\n" +
         (ids.empty() ? ""
                      : "submit them again: sbatch --array=" + ids + " " +
                            script + "\n");
}

std::string array_state_text(const ArrayState& state) {
  const std::string merge = state.merges > 0 ? "; the merge is yet to run" : "";
  if (state.source == JobSource::kGone) {
    return std::string("no longer in the queue") +
           (state.note.empty() ? "" : "; " + state.note) + merge;
  }
  const std::string where =
      state.source == JobSource::kQueue ? "in the queue" : "by the accounting";
  const std::string figures =
      group_digits(state.pending) + " pending, " + group_digits(state.running) +
      " running, " + group_digits(state.completed) + " completed, " +
      group_digits(state.failed) + " failed" + failure_names(state);
  if (state.unknown == 0) return figures + " " + where + merge;
  return group_digits(state.tasks - state.unknown) + " of the array's " +
         group_digits(state.tasks) + " tasks " + where + ": " + figures + "; " +
         group_digits(state.unknown) + " unknown" + merge;
}
