// scenario-view: reads a scenario document and prints its stats or an SVG
// timeline of it, without changing it. Exit status: 0 done, 1 bad command
// line, 2 bad or unreadable input, 3 out of memory or output not written.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "common/build_version.h"
#include "common/malloc_arenas.h"
#include "common/memory_limit.h"
#include "common/text_escape.h"
#include "common/write_all.h"
#include "view/view_command.h"
#include "view/view_run.h"

namespace {

int usage_error(const std::string& message, const std::string& topic) {
  std::fprintf(stderr, "scenario-view: %s\n%s", escape_text(message).c_str(),
               view_usage(topic).c_str());
  return 1;
}

// Writes the whole text to standard output in one write_all, which waits
// while a non-blocking output is full; returns 0, or 3 with a message.
int write_out(const std::string& text) {
  std::string err;
  if (write_all(STDOUT_FILENO, text.data(), text.size(), &err)) return 0;
  std::fprintf(stderr, "scenario-view: %s\n", err.c_str());
  return 3;
}

int run(int argc, char** argv) {
  ViewCommand command;
  std::string err;
  std::string topic;
  if (!parse_view_command(argc, argv, &command, &err, &topic)) {
    return usage_error(err, topic);
  }
  if (command.action == ViewAction::kHelp) {
    return write_out(view_usage(command.help_topic));
  }
  if (command.action == ViewAction::kVersion) {
    return write_out(std::string("scenario-view ") + kScenariosVersionLine +
                     "\n");
  }
  // The text goes to standard output a piece at a time, once every file is
  // read: nothing is written for bad input.
  const RunOutcome outcome = run_view_command(
      command, stdin,
      [](std::string_view piece, std::string* why) {
        return write_all(STDOUT_FILENO, piece.data(), piece.size(), why);
      },
      &err,
      [](const std::string& skipped) {
        std::fprintf(stderr, "scenario-view: %s (left out)\n",
                     escape_text(skipped).c_str());
      });
  switch (outcome) {
    case RunOutcome::kDone:
      return 0;
    case RunOutcome::kDoneWithoutSome:
      return 2;
    case RunOutcome::kBadInput:
      std::fprintf(stderr, "scenario-view: %s\n", escape_text(err).c_str());
      return 2;
    case RunOutcome::kNotWritten:
      std::fprintf(stderr, "scenario-view: %s\n", err.c_str());
      return 3;
  }
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with EFBIG, reported as any failed
  // write, instead of the signal ending the run in silence.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that has gone ends the program by SIGPIPE and in silence, as
  // a filter ends, even where the parent left the signal ignored.
  std::signal(SIGPIPE, SIG_DFL);
  // Readers that find no room for their own malloc arenas share them.
  fit_malloc_arenas(memory_limit());
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {  // a vector asked past its largest size
  }
  std::fputs("scenario-view: out of memory\n", stderr);
  return 3;
}
