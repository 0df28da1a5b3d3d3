// libFuzzer target for scenario-view: the input is read as a scenario
// document; every node's figures, the three reports and the timeline are
// made from whatever the reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scenario_reader.h"
#include "stats_report.h"
#include "timeline_svg.h"
#include "wake_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return 0;
  std::vector<StatsRow> rows;
  std::vector<Interval> sender;
  PlotInput plot;
  std::string err;
  const bool read = read_scenario(
      in,
      [&](NodeWakeups& node) {
        if (node.is_sender && sender.empty()) sender = merge_wakeups(node);
        rows.push_back({node.key, node.is_sender, node_stats(node, sender)});
        ++plot.total_nodes;
        plot.total_wakeups += node.starts.size();
        if (plot.shown.size() < 4) plot.shown.push_back(node);
      },
      &err);
  std::fclose(in);
  if (!read) {
    if (err.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  for (ReportFormat format :
       {ReportFormat::kTable, ReportFormat::kCsv, ReportFormat::kJson}) {
    format_report(rows, format);
  }
  PlotOptions options;
  options.max_bars = 50;
  plot_timeline(plot, options);
  return 0;
}
