// libFuzzer target for scenario-view: the input is read as a scenario
// document by the command line's own path, once for stats in each format and
// once for the timeline.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "view_command.h"
#include "view_run.h"

namespace {

// Runs `command` over the input; a refusal must say why.
void run(const ViewCommand& command, const uint8_t* data, size_t size) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return;
  std::string text;
  std::string err;
  const bool done = run_view_command(command, in, &text, &err);
  std::fclose(in);
  if (!done && err.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ViewCommand command;
  command.action = ViewAction::kStats;
  for (ReportFormat format :
       {ReportFormat::kTable, ReportFormat::kCsv, ReportFormat::kJson}) {
    command.format = format;
    run(command, data, size);
  }
  command.action = ViewAction::kPlot;
  command.plot.nodes = 4;
  command.plot.max_bars = 50;
  run(command, data, size);
  return 0;
}
