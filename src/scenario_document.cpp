#include "scenario_document.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "rapidjson/internal/dtoa.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"
#include "wake_schedule.h"

namespace {

// Large blocks are asked to be backed by huge pages where the kernel offers
// them: a scenario's tree and text are touched once, and a fault per 4 KiB
// page costs more than the writes themselves.
void advise_huge_pages(void* memory, size_t size) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (size < 2 * kHugePage) return;
  const uintptr_t begin =
      (reinterpret_cast<uintptr_t>(memory) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end =
      (reinterpret_cast<uintptr_t>(memory) + size) & ~(kHugePage - 1);
  if (end > begin) {
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
}

}  // namespace

void* ThrowingAllocator::Malloc(size_t size) {
  if (size == 0) return nullptr;
  void* memory = std::malloc(size);
  if (memory == nullptr) throw std::bad_alloc();
  advise_huge_pages(memory, size);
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

SlabAllocator::~SlabAllocator() {
  for (void* slab : slabs_) std::free(slab);
}

void* SlabAllocator::Malloc(size_t size) {
  if (size == 0) return nullptr;
  if (size > SIZE_MAX - 15) throw std::bad_alloc();
  size = (size + 15) & ~size_t{15};
  if (size > left_) {
    constexpr size_t kLargestSlab = size_t{64} << 20;
    const size_t slab_size = size > slab_size_ ? size : slab_size_;
    slabs_.reserve(slabs_.size() + 1);
    void* slab = ThrowingAllocator().Malloc(slab_size);
    slabs_.push_back(slab);
    next_ = static_cast<char*>(slab);
    left_ = slab_size;
    if (slab_size_ < kLargestSlab) slab_size_ *= 2;
  }
  void* memory = next_;
  next_ += size;
  left_ -= size;
  return memory;
}

void* SlabAllocator::Realloc(void* original, size_t original_size,
                             size_t new_size) {
  if (new_size <= original_size) return new_size == 0 ? nullptr : original;
  void* memory = Malloc(new_size);
  if (original_size > 0) std::memcpy(memory, original, original_size);
  return memory;
}

namespace {

using rapidjson::SizeType;
using rapidjson::StringRef;

constexpr double kMiB = 1024.0 * 1024.0;

// Powers of ten from 10^0 to 10^19, with 0 in place of 10^0.
constexpr std::array<uint64_t, 20> powers_of_ten() {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = power *= 10;
  return powers;
}

// Returns the number of decimal digits of value.
int decimal_digits(uint64_t value) {
  static constexpr std::array<uint64_t, 20> kPowers = powers_of_ten();
  // guess is floor(bits * log10(2)): the value has guess or guess + 1 digits.
  const int bits = 64 - __builtin_clzll(value | 1);
  const int guess = (bits * 1233) >> 12;
  return guess + 1 - (value < kPowers[guess]);
}

std::string describe_bytes(double bytes) {
  static const char* const kUnits[] = {"MiB", "GiB", "TiB", "PiB", "EiB"};
  double amount = bytes / kMiB;
  size_t unit = 0;
  for (; amount >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0];
       ++unit) {
    amount /= 1024;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", amount, kUnits[unit]);
  return text;
}

std::string describe_real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// What a run takes besides its document: code, libraries, stack.
constexpr double kRunBytes = 32 * kMiB;
// A node object's member array (room for 16), its share of the nodes
// object's member array, which grows by half into new pool space, and its
// text without the schedule.
constexpr double kNodeBytes = 16 * 32 + 3 * 32 + 640;
// Arrays larger than this take pool chunks of their own, and the node after
// them starts a new 64 KiB chunk.
constexpr double kLargeArrayBytes = 32 * 1024;
constexpr double kChunkBytes = 64 * 1024;
// The slabs under the pool leave up to one chunk unused at the end of each.
constexpr double kSlabSlack = 1.07;

}  // namespace

MemoryLimit memory_limit() {
  MemoryLimit limit{UINT64_MAX, "physical memory"};
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    limit.bytes =
        static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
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
  // A start is below the period's start, itself below simtime, plus the
  // largest offset, and never above 2^32 - 1.
  uint64_t highest_start = 0xFFFFFFFFu;
  if (params.simtime > 0 && params.simtime < 4294967296.0) {
    const uint32_t range = offset_range(params.wakeupevery, params.wakeupfor);
    const uint64_t largest_offset =
        range == 0 ? 0 : std::min<uint64_t>(range - 1, RAND_MAX);
    highest_start = std::min<uint64_t>(
        highest_start,
        static_cast<uint64_t>(std::ceil(params.simtime)) - 1 + largest_offset);
  }
  // Each entry line: line feed, 16 blanks of indent, digits, ".0", comma.
  const double text_per_period =
      (1 + 16 + decimal_digits(highest_start) + 3) +
      (1 + 16 + decimal_digits(params.wakeupfor) + 3);
  // Tree: two values; text: two lines.
  const double per_period = 2 * sizeof(ScenarioValue) + text_per_period;
  const double n = static_cast<double>(periods);
  const double node_bytes =
      kNodeBytes + n * per_period +
      (n * sizeof(ScenarioValue) > kLargeArrayBytes ? kChunkBytes : 0);
  // The schedule of one node: two lists of reals, released after the node.
  const double schedule_bytes = 2 * sizeof(double) * n;
  return kRunBytes + 7.0 * static_cast<double>(params.bitrate.size()) +
         schedule_bytes + kSlabSlack * params.n_nodes * node_bytes;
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
  } powers[] = {
      {"poff", p.poff}, {"pon", p.pon}, {"prx", p.prx}, {"ptx", p.ptx}};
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
           " the period starts never reach simtime " +
           describe_real(p.simtime) + " (the highest is " +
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
    *err = "n_nodes: the scenario does not fit in memory: " +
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

    char key_text[16];
    const int key_size = std::snprintf(key_text, sizeof key_text, "on%u", i);
    ScenarioValue key(key_text, static_cast<SizeType>(key_size), allocator);
    nodes.AddMember(key, node, allocator);
  }
  document.AddMember(StringRef("nodes"), nodes, allocator);
  return document;
}

namespace {

// Text sinks for TextLayout: one that only counts bytes, one that writes
// them into memory sized by the count.
class CountingSink {
 public:
  void put(char) { ++size_; }
  void put(const char*, size_t size) { size_ += size; }
  void put_line_and_indent(size_t depth) { size_ += 1 + 4 * depth; }
  void put_decimal(uint64_t value) { size_ += decimal_digits(value); }
  size_t size() const { return size_; }

 private:
  size_t size_ = 0;
};

class MemorySink {
 public:
  explicit MemorySink(char* out) : out_(out) {}
  void put(char c) { *out_++ = c; }
  void put(const char* text, size_t size) {
    std::memcpy(out_, text, size);
    out_ += size;
  }
  void put_line_and_indent(size_t depth) {
    // A line feed and up to sixteen levels of indent in one copy.
    static constexpr char kLine[] =
        "\n                                "
        "                                ";
    constexpr size_t kBlanks = sizeof kLine - 2;
    size_t blanks = 4 * depth;
    if (blanks <= kBlanks) {
      put(kLine, 1 + blanks);
      return;
    }
    put('\n');
    for (; blanks > kBlanks; blanks -= kBlanks) put(kLine + 1, kBlanks);
    put(kLine + 1, blanks);
  }
  void put_decimal(uint64_t value) {
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233"
        "34353637383940414243444546474849505152535455565758596061626364656667"
        "6869707172737475767778798081828384858687888990919293949596979899";
    const int digits = decimal_digits(value);
    char* p = out_ + digits;
    out_ = p;
    while (value >= 100) {
      const size_t pair = static_cast<size_t>(value % 100) * 2;
      value /= 100;
      *--p = kPairs[pair + 1];
      *--p = kPairs[pair];
    }
    if (value >= 10) {
      *--p = kPairs[value * 2 + 1];
      *--p = kPairs[value * 2];
    } else {
      *--p = static_cast<char>('0' + value);
    }
  }
  char* end() const { return out_; }

 private:
  char* out_;
};

// Lays a value out as the library's PrettyWriter does with its defaults, into
// a sink: four blanks of indent per level, every member and entry on a line
// of its own.
template <typename Sink>
class TextLayout {
 public:
  explicit TextLayout(Sink* sink) : sink_(*sink) {}

  // Returns false at a real that has no text form.
  bool value(const ScenarioValue& v, size_t depth) {
    switch (v.GetType()) {
      case rapidjson::kNullType:
        sink_.put("null", 4);
        return true;
      case rapidjson::kFalseType:
        sink_.put("false", 5);
        return true;
      case rapidjson::kTrueType:
        sink_.put("true", 4);
        return true;
      case rapidjson::kStringType:
        string(v.GetString(), v.GetStringLength());
        return true;
      case rapidjson::kNumberType:
        if (v.IsDouble()) return real(v.GetDouble());
        if (v.IsUint64()) {
          sink_.put_decimal(v.GetUint64());
        } else {
          sink_.put('-');
          sink_.put_decimal(0 - static_cast<uint64_t>(v.GetInt64()));
        }
        return true;
      case rapidjson::kObjectType:
        return object(v, depth);
      case rapidjson::kArrayType:
        return array(v, depth);
    }
    return true;
  }

 private:
  bool object(const ScenarioValue& v, size_t depth) {
    sink_.put('{');
    if (v.MemberCount() == 0) {
      sink_.put('}');
      return true;
    }
    bool first = true;
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
      if (!first) sink_.put(',');
      first = false;
      sink_.put_line_and_indent(depth + 1);
      string(m->name.GetString(), m->name.GetStringLength());
      sink_.put(": ", 2);
      if (!value(m->value, depth + 1)) return false;
    }
    sink_.put_line_and_indent(depth);
    sink_.put('}');
    return true;
  }

  bool array(const ScenarioValue& v, size_t depth) {
    sink_.put('[');
    if (v.Empty()) {
      sink_.put(']');
      return true;
    }
    bool first = true;
    for (const ScenarioValue* e = v.Begin(); e != v.End(); ++e) {
      if (!first) sink_.put(',');
      first = false;
      sink_.put_line_and_indent(depth + 1);
      // Schedules are arrays of reals: those skip the general dispatch.
      if (!(e->IsDouble() ? real(e->GetDouble()) : value(*e, depth + 1))) {
        return false;
      }
    }
    sink_.put_line_and_indent(depth);
    sink_.put(']');
    return true;
  }

  bool real(double value) {
    // Whole numbers below 2^53 come out of the library's conversion as their
    // own digits and ".0"; they are most of a scenario and take a shortcut.
    const double magnitude = std::fabs(value);
    if (magnitude < 9007199254740992.0) {
      const uint64_t whole = static_cast<uint64_t>(magnitude);
      if (static_cast<double>(whole) == magnitude) {
        if (std::signbit(value)) sink_.put('-');
        sink_.put_decimal(whole);
        sink_.put(".0", 2);
        return true;
      }
    }
    if (!std::isfinite(value)) return false;
    char digits[32];
    const char* end = rapidjson::internal::dtoa(value, digits);
    sink_.put(digits, static_cast<size_t>(end - digits));
    return true;
  }

  void string(const char* text, SizeType size) {
    static const char kHex[] = "0123456789ABCDEF";
    sink_.put('"');
    const char* run = text;  // bytes copied unchanged, in one piece
    for (const char* p = text; p != text + size; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      sink_.put(run, static_cast<size_t>(p - run));
      run = p + 1;
      // The letter after the backslash; 'u' stands for \u00XX.
      static constexpr char kControl[] = "uuuuuuuubtnufruuuuuuuuuuuuuuuuuu";
      const char letter = c == '"' ? '"' : c == '\\' ? '\\' : kControl[c];
      sink_.put('\\');
      sink_.put(letter);
      if (letter == 'u') {
        sink_.put("00", 2);
        sink_.put(kHex[c >> 4]);
        sink_.put(kHex[c & 0xF]);
      }
    }
    sink_.put(run, static_cast<size_t>(text + size - run));
    sink_.put('"');
  }

  Sink& sink_;
};

}  // namespace

bool render_scenario(const ScenarioDocument& document, ScenarioText* text) {
  CountingSink counter;
  if (!TextLayout<CountingSink>(&counter).value(document, 0)) return false;
  text->data.reset(new char[counter.size()]);
  text->size = counter.size();
  advise_huge_pages(text->data.get(), text->size);
  MemorySink sink(text->data.get());
  TextLayout<MemorySink>(&sink).value(document, 0);
  return true;
}

bool render_with_pretty_writer(const ScenarioDocument& document,
                               std::string* text) {
  using Buffer =
      rapidjson::GenericStringBuffer<rapidjson::UTF8<>, ThrowingAllocator>;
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
  ScenarioText text;
  if (!render_scenario(document, &text)) {
    *err = "cannot render the document: a real is not finite";
    return false;
  }
  return write_all(fd, text.data.get(), text.size, err);
}

bool write_all(int fd, const char* data, size_t size, std::string* err) {
  // A pipe takes a large text in fewer, larger steps with a larger buffer;
  // where fd is no pipe, or the system refuses, nothing changes.
  if (size > (size_t{1} << 20)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      *err =
          std::string("cannot write standard output: ") + std::strerror(errno);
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
