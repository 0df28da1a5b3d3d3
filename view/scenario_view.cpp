// scenario-view: reads a scenario document and prints its stats or an SVG
// timeline of it, without changing it. Exit status: 0 done, 1 bad command
// line, 2 bad or unreadable input, 3 out of memory or output not written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "display_text.h"
#include "view_command.h"
#include "view_run.h"

namespace {

int usage_error(const std::string& message) {
  std::fprintf(stderr, "scenario-view: %s\n%s",
               escape_control_bytes(message).c_str(), kViewUsage);
  return 1;
}

int input_error(const std::string& source, const std::string& message) {
  std::fprintf(stderr, "scenario-view: %s: %s\n",
               escape_control_bytes(source).c_str(),
               escape_control_bytes(message).c_str());
  return 2;
}

// Writes the whole text to standard output; returns 0, or 3 with a message.
int write_out(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
      std::fflush(stdout) == 0) {
    return 0;
  }
  std::fprintf(stderr, "scenario-view: cannot write standard output: %s\n",
               std::strerror(errno));
  return 3;
}

int run(int argc, char** argv) {
  ViewCommand command;
  std::string err;
  if (!parse_view_command(argc, argv, &command, &err)) return usage_error(err);
  if (command.action == ViewAction::kHelp) return write_out(kViewUsage);

  const bool from_stdin = command.path == "-";
  const std::string source = from_stdin ? "standard input" : command.path;
  std::FILE* in = from_stdin ? stdin : std::fopen(command.path.c_str(), "rb");
  if (in == nullptr) return input_error(source, std::strerror(errno));
  std::string text;
  const bool done = run_view_command(command, in, &text, &err);
  if (!from_stdin) std::fclose(in);
  if (!done) return input_error(source, err);
  return write_out(text);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {  // a vector asked past its largest size
  }
  std::fputs("scenario-view: out of memory\n", stderr);
  return 3;
}
