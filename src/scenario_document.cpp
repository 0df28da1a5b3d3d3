#include "scenario_document.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"
#include "wake_schedule.h"

void* ThrowingAllocator::Malloc(size_t size) {
  if (size == 0) return nullptr;
  void* memory = std::malloc(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* ThrowingAllocator::Realloc(void* original, size_t, size_t new_size) {
  if (new_size == 0) {
    std::free(original);
    return nullptr;
  }
  void* memory = std::realloc(original, new_size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void ThrowingAllocator::Free(void* pointer) { std::free(pointer); }

namespace {

using rapidjson::SizeType;
using rapidjson::StringRef;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kGiB = 1024.0 * kMiB;

// Returns the number of decimal digits of value.
int decimal_digits(uint64_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

std::string describe_bytes(double bytes) {
  char text[64];
  if (bytes >= kGiB) {
    std::snprintf(text, sizeof text, "%.2f GiB", bytes / kGiB);
  } else {
    std::snprintf(text, sizeof text, "%.2f MiB", bytes / kMiB);
  }
  return text;
}

std::string describe_real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Fixed costs of a run, and per node, in tree and text together.
constexpr double kRunBytes = 16 * kMiB;
constexpr double kNodeBytes = 4096;
// Per period of one node: two tree values, each array growing by half its
// size into new pool space, and two text lines in a buffer that grows by half.
constexpr double kTreeBytesPerPeriod = 2 * sizeof(ScenarioValue) * 4.5;
constexpr double kTextGrowth = 1.5;

}  // namespace

MemoryLimit memory_limit() {
  MemoryLimit limit{UINT64_MAX, "physical memory"};
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    limit.bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  }
  struct rlimit address_space;
  if (getrlimit(RLIMIT_AS, &address_space) == 0 &&
      address_space.rlim_cur != RLIM_INFINITY &&
      address_space.rlim_cur < limit.bytes) {
    limit = MemoryLimit{address_space.rlim_cur, "address-space limit"};
  }
  return limit;
}

double estimate_scenario_bytes(const ScenarioParameters& params,
                               uint64_t periods) {
  // A start is at most the highest cursor value plus the largest draw, and
  // never above 2^32 - 1.
  const int start_digits = decimal_digits(0xFFFFFFFFu);
  const int length_digits = decimal_digits(params.wakeupfor);
  // Each entry line: line feed, 16 blanks of indent, digits, ".0", comma.
  const double text_per_period = (1 + 16 + start_digits + 2 + 1) +
                                 (1 + 16 + length_digits + 2 + 1);
  const double per_period =
      kTreeBytesPerPeriod + kTextGrowth * text_per_period + 16;
  const double nodes = params.n_nodes;
  return kRunBytes + 8.0 * static_cast<double>(params.bitrate.size()) +
         nodes * (kNodeBytes + static_cast<double>(periods) * per_period);
}

Verdict check_scenario(const ScenarioParameters& p, const MemoryLimit& limit,
                       std::string* err) {
  if (!std::isfinite(p.latency)) {
    *err = "latency: not a finite number: " + describe_real(p.latency);
    return Verdict::kInvalid;
  }
  if (p.n_nodes == 0) return Verdict::kAccepted;  // no schedule, no power
  const struct {
    const char* name;
    double value;
  } powers[] = {{"poff", p.poff}, {"pon", p.pon}, {"prx", p.prx},
                {"ptx", p.ptx}};
  for (const auto& power : powers) {
    if (!std::isfinite(power.value)) {
      *err = std::string(power.name) +
             ": not a finite number: " + describe_real(power.value);
      return Verdict::kInvalid;
    }
  }
  if (schedule_is_endless(p.simtime, p.wakeupevery)) {
    *err = "simtime: the wake-up schedule never ends: with wakeupevery " +
           std::to_string(p.wakeupevery) +
           " the period starts never reach simtime " + describe_real(p.simtime) +
           " (the highest is " +
           std::to_string(highest_period_start(p.wakeupevery)) + ")";
    return Verdict::kInvalid;
  }
  if (p.simtime > 0 && offset_range(p.wakeupevery, p.wakeupfor) == 0) {
    *err = "wakeupfor: the offset range is empty: wakeupfor " +
           std::to_string(p.wakeupfor) + " is wakeupevery " +
           std::to_string(p.wakeupevery) + " + 1 modulo 2^32";
    return Verdict::kInvalid;
  }
  // Past this many periods one node alone would not fit, so counting stops.
  ScenarioParameters one_node = p;
  one_node.n_nodes = 1;
  const double one_period = estimate_scenario_bytes(one_node, 1) -
                            estimate_scenario_bytes(one_node, 0);
  const uint64_t cap =
      static_cast<uint64_t>(static_cast<double>(limit.bytes) / one_period) + 1;
  const uint64_t periods = count_periods(p.simtime, p.wakeupevery, cap);
  const double bytes = estimate_scenario_bytes(p, periods);
  if (bytes > static_cast<double>(limit.bytes)) {
    *err = "the scenario does not fit in memory: " +
           std::to_string(p.n_nodes) + " nodes x " +
           (periods > cap ? "more than " + std::to_string(cap)
                          : std::to_string(periods)) +
           " periods need about " + describe_bytes(bytes) + ", above the " +
           describe_bytes(static_cast<double>(limit.bytes)) + " of " +
           limit.source;
    return Verdict::kTooLarge;
  }
  return Verdict::kAccepted;
}

ScenarioDocument build_scenario_document(const ScenarioParameters& p) {
  ScenarioDocument document;
  DocumentAllocator& allocator = document.GetAllocator();
  document.SetObject();

  ScenarioValue seed;
  seed.SetInt(p.seed);
  document.AddMember(StringRef("seed"), seed, allocator);
  ScenarioValue bitrate;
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

    const WakeSchedule schedule =
        make_wake_schedule(p.simtime, p.wakeupevery, p.wakeupfor);
    ScenarioValue wake_ts(rapidjson::kArrayType);
    for (double start : schedule.wake_ts) {
      wake_ts.PushBack(ScenarioValue(start), allocator);
    }
    ScenarioValue wake_duration(rapidjson::kArrayType);
    for (double length : schedule.wake_duration) {
      wake_duration.PushBack(ScenarioValue(length), allocator);
    }
    node.AddMember(StringRef("wake_ts"), wake_ts, allocator);
    node.AddMember(StringRef("wake_duration"), wake_duration, allocator);

    char key_text[16];
    const int key_size = std::snprintf(key_text, sizeof key_text, "on%u", i);
    ScenarioValue key(key_text, static_cast<SizeType>(key_size), allocator);
    nodes.AddMember(key, node, allocator);
  }
  document.AddMember(StringRef("nodes"), nodes, allocator);
  return document;
}

bool render_scenario(const ScenarioDocument& document, std::string* text) {
  using Buffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>,
                                                ThrowingAllocator>;
  Buffer buffer;
  rapidjson::PrettyWriter<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                          ThrowingAllocator>
      writer(buffer);
  if (!document.Accept(writer)) return false;
  text->assign(buffer.GetString(), buffer.GetSize());
  return true;
}

bool write_scenario(const ScenarioDocument& document, int fd,
                    std::string* err) {
  std::string text;
  if (!render_scenario(document, &text)) {
    *err = "cannot render the document: a real is not finite";
    return false;
  }
  return write_all(fd, text.data(), text.size(), err);
}

bool write_all(int fd, const char* data, size_t size, std::string* err) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      *err = std::string("cannot write standard output: ") +
             std::strerror(errno);
      return false;
    }
    if (written == 0) {
      *err = "cannot write standard output: nothing was written";
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}
