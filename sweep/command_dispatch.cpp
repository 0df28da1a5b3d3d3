/*
 * Turns the request held in a parsed command into one call: std::visit picks the `handle` overload
 * for its type, which forwards to the unit that does the work and passes `out` on only where that
 * unit takes it. The text of help and version is written here instead, through write_output, which
 * says a failed write on the console. The outcome of the handler goes back to the caller
 * unchanged.
 */
#include "sweep/command_dispatch.h"

#include <string>
#include <variant>

#include "common/build_version.h"
#include "common/write_all.h"
#include "sweep/run_command.h"
#include "sweep/sweep_status.h"
#include "sweep/sweep_study.h"

namespace {

// Writes `text` to `out`: kDone, or kOutputError said on `console`.
ExitOutcome write_output(int out, const std::string& text,
                         SweepConsole* console) {
  std::string err;
  if (write_all(out, text.data(), text.size(), &err)) return kDone;
  console->message(err);
  return kOutputError;
}

// The handlers, one a request.

ExitOutcome handle(const HelpRequest& request, int out, SweepConsole* console) {
  return write_output(out, study_usage(request.topic), console);
}

ExitOutcome handle(const VersionRequest&, int out, SweepConsole* console) {
  return write_output(
      out, std::string("scenario-sweep ") + kScenariosVersionLine + "\n",
      console);
}

ExitOutcome handle(const InitRequest& request, int out, SweepConsole* console) {
  return init_command(request, out, console);
}

ExitOutcome handle(const RunRequest& request, int, SweepConsole* console) {
  return run_command(request, console);
}

ExitOutcome handle(const SlurmRequest& request, int, SweepConsole* console) {
  return slurm_command(request, console);
}

ExitOutcome handle(const MergeRequest& request, int, SweepConsole* console) {
  return merge_command(request, console);
}

ExitOutcome handle(const StatusRequest& request, int out,
                   SweepConsole* console) {
  return sweep_status(request, kSlurmToolSeconds, out, console);
}

ExitOutcome handle(const StudyCommand& request, int out,
                   SweepConsole* console) {
  return study_sweep(request, out, console);
}

}  // namespace

// Looks only at which request is held, so it can be asked before the command is dispatched.
bool draws_progress(const SweepCommand& command) {
  return std::holds_alternative<RunRequest>(command.request);
}

ExitOutcome dispatch_command(const SweepCommand& command, int out,
                             SweepConsole* console) {
  // The overload is chosen at compile time for each alternative of the variant, so a request type
  // without a matching handle() does not compile.
  return std::visit(
      [&](const auto& request) { return handle(request, out, console); },
      command.request);
}
