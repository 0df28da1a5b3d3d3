/*
 * Builds the JSON tree of a scenario and writes its text to a file descriptor.
 * build_scenario_document fills a document whose pool holds the arrays and the copied strings,
 * adding one object per node under "nodes"; write_scenario renders that tree into one block before
 * the first byte goes out. AddMember moves its value into the parent and leaves the source null,
 * so each value is filled completely before it is added.
 */
#include "scenario_document.h"

#include <algorithm>
#include <cstdio>

#include "json_text.h"
#include "wake_schedule.h"
#include "write_all.h"

namespace {

using rapidjson::SizeType;
using rapidjson::StringRef;

}  // namespace

ScenarioDocument build_scenario_document(const ScenarioParameters& p,
                                         ProgressLine* progress) {
  ScenarioDocument document;
  DocumentAllocator& allocator = document.GetAllocator();
  document.SetObject();

  ScenarioValue seed;
  seed.SetInt(p.seed);
  document.AddMember(StringRef("seed"), seed, allocator);
  ScenarioValue bitrate;
  // Copied into the pool, so the document does not point into p.
  bitrate.SetString(p.bitrate.data(), static_cast<SizeType>(p.bitrate.size()),
                    allocator);
  document.AddMember(StringRef("bitrate"), bitrate, allocator);
  document.AddMember(StringRef("latency"), ScenarioValue(p.latency), allocator);
  document.AddMember(StringRef("extended"), ScenarioValue(p.extended),
                     allocator);
  document.AddMember(StringRef("hint_size"), ScenarioValue(p.hintsize),
                     allocator);

  ScenarioValue nodes(rapidjson::kObjectType);
  for (uint32_t i = 0; i < p.n_nodes; ++i) {
    ScenarioValue node(rapidjson::kObjectType);
    node.AddMember(StringRef("use_hint"), ScenarioValue(p.hint), allocator);
    node.AddMember(StringRef("power_off"), ScenarioValue(p.poff), allocator);
    node.AddMember(StringRef("power_on"), ScenarioValue(p.pon), allocator);
    node.AddMember(StringRef("power_rx"), ScenarioValue(p.prx), allocator);
    node.AddMember(StringRef("power_tx"), ScenarioValue(p.ptx), allocator);
    node.AddMember(StringRef("is_sender"), ScenarioValue(i == 0), allocator);
    node.AddMember(StringRef("data_size"), ScenarioValue(p.datasize),
                   allocator);

    // One call per node, in index order: the schedules draw on the state that srand set up, so an
    // extra or reordered call could change the nodes after it.
    const WakeSchedule schedule =
        make_wake_schedule(p.simtime, p.wakeupevery, p.wakeupfor);
    // Each array is sized once: the pool never takes space back.
    const SizeType periods = static_cast<SizeType>(schedule.wake_ts.size());
    ScenarioValue wake_ts(rapidjson::kArrayType);
    wake_ts.Reserve(periods, allocator);
    for (double start : schedule.wake_ts) {
      wake_ts.PushBack(ScenarioValue(start), allocator);
    }
    ScenarioValue wake_duration(rapidjson::kArrayType);
    wake_duration.Reserve(periods, allocator);
    for (double length : schedule.wake_duration) {
      wake_duration.PushBack(ScenarioValue(length), allocator);
    }
    node.AddMember(StringRef("wake_ts"), wake_ts, allocator);
    node.AddMember(StringRef("wake_duration"), wake_duration, allocator);

    // A 32-bit index has ten digits at most: with "on" and the NUL that is 13 of the 16 bytes. The
    // key is copied into the pool, since key_text ends with the iteration.
    char key_text[16];
    const int key_size = std::snprintf(key_text, sizeof key_text, "on%u", i);
    ScenarioValue key(key_text, static_cast<SizeType>(key_size), allocator);
    nodes.AddMember(key, node, allocator);
    if (progress != nullptr && progress->enabled()) {
      progress->nodes_built(i + 1, p.n_nodes);
    }
  }
  document.AddMember(StringRef("nodes"), nodes, allocator);
  return document;
}

bool write_scenario(const ScenarioDocument& document, int fd, std::string* err,
                    ProgressLine* progress) {
  if (progress != nullptr) progress->rendering();
  ScenarioText text;
  // A failure here leaves fd untouched, as nothing has been written yet.
  if (!render_scenario(document, &text)) {
    *err = "cannot render the document: a real is not finite";
    return false;
  }
  if (progress == nullptr || !progress->enabled()) {
    return write_all(fd, text.data.get(), text.size, err);
  }
  constexpr size_t kPiece = size_t{16} << 20;
  progress->bytes_written(0, text.size);  // the rate counts from here
  // A 40 MiB text goes out as 16, 16 and 8 MiB, with a progress call after each. When a piece
  // fails, the earlier ones have already been written.
  for (size_t done = 0; done < text.size;) {
    const size_t piece = std::min(kPiece, text.size - done);
    if (!write_all(fd, text.data.get() + done, piece, err)) return false;
    done += piece;
    progress->bytes_written(done, text.size);
  }
  return true;
}
