#include "node_collection.h"

#include <utility>

#include "scenario_reader.h"
#include "wake_stats.h"

bool collect_stats(std::FILE* in, std::vector<StatsRow>* rows,
                   std::string* err) {
  std::vector<Interval> sender;
  bool sender_seen = false;
  std::vector<NodeWakeups> waiting;
  std::vector<size_t> waiting_rows;
  const bool read = read_scenario(
      in,
      [&](NodeWakeups& node) {
        rows->push_back(StatsRow{node.key, node.is_sender, NodeStats()});
        if (node.is_sender && !sender_seen) {
          sender_seen = true;
          sender = merge_wakeups(node);
          for (size_t i = 0; i < waiting.size(); ++i) {
            (*rows)[waiting_rows[i]].stats = node_stats(waiting[i], sender);
          }
          waiting.clear();
          waiting_rows.clear();
        }
        if (sender_seen) {
          rows->back().stats = node_stats(node, sender);
        } else {
          waiting_rows.push_back(rows->size() - 1);
          waiting.push_back(std::move(node));
        }
      },
      err);
  for (size_t i = 0; i < waiting.size(); ++i) {  // no sender at all
    (*rows)[waiting_rows[i]].stats = node_stats(waiting[i], sender);
  }
  return read;
}

bool collect_plot_input(std::FILE* in, size_t nodes, PlotInput* input,
                        std::string* err) {
  return read_scenario(
      in,
      [&](NodeWakeups& node) {
        ++input->total_nodes;
        input->total_wakeups += node.starts.size();
        if (input->shown.size() < nodes)
          input->shown.push_back(std::move(node));
      },
      err);
}
