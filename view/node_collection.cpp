#include "view/node_collection.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "view/scenario_reader.h"
#include "view/wake_stats.h"

namespace {

// Whether `in` is a regular file that can be read again from *start.
bool readable_again(std::FILE* in, long* start) {
  struct stat status;
  if (fstat(fileno(in), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  *start = std::ftell(in);
  return *start >= 0;
}

// Goes back to `start` of `in` for a second reading.
bool rewind_to(std::FILE* in, long start, std::string* err) {
  if (std::fseek(in, start, SEEK_SET) == 0) return true;
  *err = std::string("cannot read the input again: ") + std::strerror(errno);
  return false;
}

// Refuses a second reading whose bytes are not those of the first.
bool same_bytes(std::FILE* in, const StreamDigest& first, StreamDigest* second,
                std::string* err) {
  if (!digest_rest(in, second, err)) return false;
  if (first == *second) return true;
  *err = "the input changed while it was read";
  return false;
}

// Gives the rows of the first `count` nodes their figures against the
// sender, reading the document again from `start`; the bytes of the whole
// file must be those of the first reading, `first`.
bool fill_rows_again(std::FILE* in, long start, const StreamDigest& first,
                     size_t count, const std::vector<Interval>& sender,
                     const FigureOptions& options, std::vector<StatsRow>* rows,
                     std::string* err) {
  if (!rewind_to(in, start, err)) return false;
  size_t filled = 0;
  bool same = true;
  StatsScratch scratch;
  StreamDigest second;
  if (!read_scenario(
          in,
          [&](NodeWakeups& node) {
            if (filled == count) return false;
            same = node.key == (*rows)[filled].key;
            if (!same) return false;
            (*rows)[filled++].stats =
                node_stats(node, sender, &scratch, options);
            return true;
          },
          err, &second)) {
    return false;
  }
  if (!same || filled != count) {
    *err = "the input changed while it was read";
    return false;
  }
  return same_bytes(in, first, &second, err);
}

}  // namespace

bool collect_stats(std::FILE* in, std::vector<StatsRow>* rows, NodeKeys* keys,
                   std::string* err, const FigureOptions& options,
                   const std::atomic<bool>* stop) {
  long start = 0;
  const bool again = readable_again(in, &start);
  std::vector<Interval> sender;
  bool sender_seen = false;
  // Nodes before the sender: their rows wait for its wake-ups, and on input
  // that cannot be read again, so do their own.
  size_t waiting = 0;
  std::vector<NodeWakeups> kept;
  StatsScratch scratch;
  StreamDigest first;
  bool stopped = false;
  const bool read = read_scenario(
      in,
      [&](NodeWakeups& node) {
        if (stop != nullptr && stop->load()) {
          stopped = true;
          return false;
        }
        // A sender that comes first needs no second reading, and so no
        // digest of the first.
        if (rows->empty() && node.is_sender) first.wanted = false;
        rows->push_back(StatsRow{*node.kept_key, node.is_sender, NodeStats(),
                                 node.has_power, node.power_on,
                                 node.power_off});
        if (node.is_sender && !sender_seen) {
          sender_seen = true;
          sender = merge_wakeups(node);
          for (size_t i = 0; i < kept.size(); ++i) {
            (*rows)[i].stats = node_stats(kept[i], sender, &scratch, options);
          }
          std::vector<NodeWakeups>().swap(kept);
        }
        // Before the sender, the figures that do not depend on it.
        rows->back().stats = node_stats(node, sender, &scratch, options);
        if (!sender_seen) {
          ++waiting;
          if (!again) kept.push_back(std::move(node));
        }
        return true;
      },
      err, again ? &first : nullptr, keys);
  if (!read) return false;
  if (stopped) {
    *err = "stopped";
    return false;
  }
  if (sender_seen && again && waiting > 0 &&
      (!digest_rest(in, &first, err) ||
       !fill_rows_again(in, start, first, waiting, sender, options, rows,
                        err))) {
    return false;
  }
  return figures_are_finite(*rows, options, err);
}
bool figures_are_finite(const std::vector<StatsRow>& rows,
                        const FigureOptions& options, std::string* err) {
  const double span = span_of(rows, options);
  NodeStats sum;
  double energy_sum = 0;
  double to_first_sum = 0;
  for (const StatsRow& row : rows) {
    sum.awake += row.stats.awake;
    sum.duty_cycle += row.stats.duty_cycle;
    sum.shared += row.stats.shared;
    const double energy = row.has_power ? node_energy(row, span) : 0;
    const double to_first =
        has_energy_to_first_meeting(row) ? energy_to_first_meeting(row) : 0;
    energy_sum += energy;
    to_first_sum += to_first;
    const struct {
      const char* name;
      double value;
      double total;
    } figures[] = {
        {"awake time", row.stats.awake, sum.awake},
        {"duty cycle", row.stats.duty_cycle, sum.duty_cycle},
        {"time shared with the sender", row.stats.shared, sum.shared},
        {"longest wait", row.stats.longest_wait, 0},
        {"energy", energy, energy_sum},
        {"energy until the first meeting", to_first, to_first_sum}};
    for (const auto& figure : figures) {
      if (std::isfinite(figure.value) && std::isfinite(figure.total)) continue;
      *err = "/nodes/" + pointer_token(row.key) + ": " +
             (std::isfinite(figure.value) ? "the total " : "its ") +
             figure.name + " is beyond the range of a double";
      return false;
    }
  }
  return true;
}

bool collect_timeline(std::FILE* in, const PlotOptions& options,
                      Timeline* timeline, std::string* err) {
  long start = 0;
  const bool again = readable_again(in, &start);
  auto read_into = [&](TimelineBuilder* builder, StreamDigest* digest) {
    return read_scenario(
        in,
        [&](NodeWakeups& node) {
          builder->add(node);
          return true;
        },
        err, digest);
  };
  TimelineBuilder builder(options);
  StreamDigest first;
  if (!read_into(&builder, again ? &first : nullptr)) return false;
  if (!builder.sender_came_late() || !again) {
    return builder.finish(timeline, err);
  }
  // The sender came after shown rows: read again, knowing it from the start,
  // the same bytes as the first time.
  TimelineBuilder knowing(options);
  knowing.set_sender(builder.sender());
  StreamDigest second;
  if (!digest_rest(in, &first, err) || !rewind_to(in, start, err)) {
    return false;
  }
  return read_into(&knowing, &second) && same_bytes(in, first, &second, err) &&
         knowing.finish(timeline, err);
}
