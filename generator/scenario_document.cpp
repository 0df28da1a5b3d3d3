#include "generator/scenario_document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/write_all.h"
#include "generator/document_layout.h"
#include "generator/json_text.h"
#include "generator/wake_schedule.h"

namespace {

using rapidjson::SizeType;
using rapidjson::StringRef;

// Appends the reals to the array, sized once for them: the pool never takes
// space back. Each entry is made in its place: a real moved in from a
// temporary costs twice as much (the copy waits on the temporary's stores).
void append_reals(const std::vector<double>& reals, ScenarioValue* array,
                  DocumentAllocator& allocator) {
  array->Reserve(static_cast<SizeType>(reals.size()), allocator);
  for (double real : reals) {
    array->PushBack(ScenarioValue(), allocator);
    array->End()[-1].SetDouble(real);
  }
}

// The root's members before the nodes: seed, bitrate, latency, extended,
// hintsize.
void add_settings(const ScenarioParameters& p, ScenarioDocument* document) {
  DocumentAllocator& allocator = document->GetAllocator();
  ScenarioValue seed;
  seed.SetInt(p.seed);
  document->AddMember(StringRef(kRootMembers[0]), seed, allocator);
  ScenarioValue bitrate;
  bitrate.SetString(p.bitrate.data(), static_cast<SizeType>(p.bitrate.size()),
                    allocator);
  document->AddMember(StringRef(kRootMembers[1]), bitrate, allocator);
  document->AddMember(StringRef(kRootMembers[2]), ScenarioValue(p.latency),
                      allocator);
  document->AddMember(StringRef(kRootMembers[3]), ScenarioValue(p.extended),
                      allocator);
  document->AddMember(StringRef(kRootMembers[4]), ScenarioValue(p.hintsize),
                      allocator);
}

// Makes *nodes the nodes object, "on0" to "onN-1", each value null, built
// by `scratch`'s handler to exactly its members.
void make_node_slots(const ScenarioParameters& p, ScenarioDocument* scratch,
                     ScenarioValue* nodes) {
  auto node_keys = [&p](ScenarioDocument& d) {
    d.StartObject();
    for (uint32_t i = 0; i < p.n_nodes; ++i) {
      char key[16];
      const int size = std::snprintf(key, sizeof key, "on%u", i);
      d.Key(key, static_cast<SizeType>(size), true);
      d.Null();
    }
    return d.EndObject(p.n_nodes);
  };
  scratch->Populate(node_keys);
  *nodes = static_cast<ScenarioValue&>(*scratch);
}

// Makes *node node `i`: its members in kNodeMembers' order, built by
// `scratch`'s handler, then its schedule from one make_wake_schedule call,
// left empty once *stop is true.
void fill_node(const ScenarioParameters& p, uint32_t i, RandomSource* random,
               const std::atomic<bool>* stop, ScenarioDocument* scratch,
               ScenarioValue* node, DocumentAllocator& allocator) {
  // The two schedules empty for now.
  auto node_members = [&p, i](ScenarioDocument& d) {
    auto key = [&d](size_t member) {
      const char* name = kNodeMembers[member];
      d.Key(name, static_cast<SizeType>(std::strlen(name)), false);
    };
    d.StartObject();
    key(0);
    d.Bool(p.hint);
    key(1);
    d.Double(p.poff);
    key(2);
    d.Double(p.pon);
    key(3);
    d.Double(p.prx);
    key(4);
    d.Double(p.ptx);
    key(5);
    d.Bool(i == 0);
    key(6);
    d.Uint(p.datasize);
    key(kWakeTsMember);
    d.StartArray();
    d.EndArray(0);
    key(kWakeDurationMember);
    d.StartArray();
    d.EndArray(0);
    return d.EndObject(kNodeMemberCount);
  };
  scratch->Populate(node_members);
  *node = static_cast<ScenarioValue&>(*scratch);

  const WakeSchedule schedule =
      make_wake_schedule(p.simtime, p.wakeupevery, p.wakeupfor, random, stop);
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
  ScenarioValue& wake_ts = node->MemberBegin()[kWakeTsMember].value;
  append_reals(schedule.wake_ts, &wake_ts, allocator);
  ScenarioValue& wake_duration = node->MemberBegin()[kWakeDurationMember].value;
  append_reals(schedule.wake_duration, &wake_duration, allocator);
}

}  // namespace

ScenarioDocument build_scenario_document(const ScenarioParameters& p,
                                         ProgressLine* progress) {
  RandomSource shared = RandomSource::c_library();
  return build_scenario_document(p, &shared, nullptr, progress);
}

ScenarioDocument build_scenario_document(const ScenarioParameters& p,
                                         RandomSource* random,
                                         const std::atomic<bool>* stop,
                                         ProgressLine* progress) {
  ScenarioDocument document;
  DocumentAllocator& allocator = document.GetAllocator();
  document.SetObject();
  add_settings(p, &document);
  // Objects of exactly their members: rapidjson 1.1.0 sizes an object to its
  // member count only when a document's handler builds it (AddMember keeps
  // room for 16, and grows by half into new pool space). The nodes object
  // comes first, its values null until each node takes its place.
  ScenarioDocument scratch(&allocator);
  ScenarioValue nodes;
  make_node_slots(p, &scratch, &nodes);
  ScenarioValue::MemberIterator slot = nodes.MemberBegin();
  for (uint32_t i = 0; i < p.n_nodes; ++i, ++slot) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    fill_node(p, i, random, stop, &scratch, &slot->value, allocator);
    if (progress != nullptr && progress->enabled()) {
      progress->nodes_built(i + 1, p.n_nodes);
    }
  }
  document.AddMember(StringRef(kRootMembers[5]), nodes, allocator);
  return document;
}

bool write_scenario(ScenarioDocument&& document, int fd, std::string* err,
                    ProgressLine* progress) {
  if (progress != nullptr) progress->rendering();
  ScenarioText text;
  if (!render_consuming_scenario(std::move(document), &text)) {
    *err = "cannot render the document: a real is not finite";
    return false;
  }
  return write_scenario_text(text, fd, err, progress);
}

bool write_scenario_text(const ScenarioText& text, int fd, std::string* err,
                         ProgressLine* progress) {
  if (progress == nullptr || !progress->enabled()) {
    return write_all(fd, text.data.get(), text.size, err);
  }
  constexpr size_t kPiece = size_t{16} << 20;
  progress->bytes_written(0, text.size);  // the rate counts from here
  for (size_t done = 0; done < text.size;) {
    const size_t piece = std::min(kPiece, text.size - done);
    if (!write_all(fd, text.data.get() + done, piece, err)) return false;
    done += piece;
    progress->bytes_written(done, text.size);
  }
  return true;
}
