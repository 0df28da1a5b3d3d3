// scenarios: writes the scenario document of fifteen positional arguments to
// standard output. Exit status: 0 written, 1 usage, 2 refused argument or
// scenario, 3 out of memory or output not written.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "common/memory_limit.h"
#include "generator/progress_line.h"
#include "generator/scenario_document.h"
#include "generator/scenario_run.h"

namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "scenarios: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with EFBIG, reported as any failed
  // write, instead of the signal ending the run in silence.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc != kArgumentCount + 1) {
    // Without a program name (Linux passes an empty one then) the usage line
    // names the program by its own name.
    const bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
    print_usage(named ? argv[0] : "scenarios");
    return 1;
  }
  try {
    ScenarioParameters params;
    ScenarioEstimate estimate;
    std::string message;
    if (const int status = admit_scenario(argc, argv, memory_limit(), &params,
                                          &estimate, &message)) {
      return fail(message, status);
    }
    // On a terminal, a long run shows how far it is; the line is erased
    // before any message and at the end.
    ProgressLine progress(STDERR_FILENO, progress_wanted(estimate.text_bytes));
    ScenarioText text;
    bool written =
        make_scenario_text(params, nullptr, &progress, &text, &message) == 0;
    if (written)
      written = write_scenario_text(text, STDOUT_FILENO, &message, &progress);
    progress.erase();
    if (!written) return fail(message, 3);
  } catch (const std::bad_alloc&) {
    return fail("out of memory", 3);
  }
  return 0;
}
