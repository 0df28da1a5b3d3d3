#include "generator/json_text.h"

#include <array>
#include <cmath>
#include <cstring>

#include "rapidjson/internal/dtoa.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {

using rapidjson::SizeType;

// Powers of ten from 10^0 to 10^19, with 0 in place of 10^0.
constexpr std::array<uint64_t, 20> powers_of_ten() {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = power *= 10;
  return powers;
}

}  // namespace

int decimal_digits(uint64_t value) {
  static constexpr std::array<uint64_t, 20> kPowers = powers_of_ten();
  // guess is floor(bits * log10(2)): the value has guess or guess + 1 digits.
  const int bits = 64 - __builtin_clzll(value | 1);
  const int guess = (bits * 1233) >> 12;
  return guess + 1 - (value < kPowers[guess]);
}

namespace {

// Text sinks for TextLayout: one that only counts bytes, one that writes
// them into memory sized by the count.
class CountingSink {
 public:
  void put(char) { ++size_; }
  void put(const char*, size_t size) { size_ += size; }
  void put_break(bool comma, size_t depth) { size_ += comma + 1 + 4 * depth; }
  void put_decimal(uint64_t value) { size_ += decimal_digits(value); }
  size_t size() const { return size_; }

 private:
  size_t size_ = 0;
};

// Writes into memory sized by a count, with kTextSlack bytes to spare past
// its end: short pieces are copied in blocks of a fixed size that may run
// past the piece.
class MemorySink {
 public:
  explicit MemorySink(char* out) : out_(out) {}
  void put(char c) { *out_++ = c; }
  void put(const char* text, size_t size) {
    std::memcpy(out_, text, size);
    out_ += size;
  }
  // Writes ",\n" (or "\n" without the comma) and 4 * depth blanks.
  void put_break(bool comma, size_t depth) {
    static constexpr char kBreak[] = ",\n                                ";
    constexpr size_t kBlanks = sizeof kBreak - 3;  // 32
    static_assert(kBlanks <= kTextSlack, "a block may run past the text");
    size_t blanks = 4 * depth;
    if (blanks + 2 <= kBlanks) {
      std::memcpy(out_, kBreak + !comma, kBlanks);
      out_ += comma + 1 + blanks;
      return;
    }
    if (comma) put(',');
    put('\n');
    for (; blanks > kBlanks; blanks -= kBlanks) put(kBreak + 2, kBlanks);
    put(kBreak + 2, blanks);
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
      p -= 2;
      std::memcpy(p, kPairs + pair, 2);
    }
    if (value >= 10) {
      std::memcpy(p - 2, kPairs + value * 2, 2);
    } else {
      p[-1] = static_cast<char>('0' + value);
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
  explicit TextLayout(Sink* sink, MemoryReleaser* releaser = nullptr)
      : sink_(*sink), releaser_(releaser) {}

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
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
      sink_.put_break(m != v.MemberBegin(), depth + 1);
      string(m->name.GetString(), m->name.GetStringLength());
      sink_.put(": ", 2);
      if (!value(m->value, depth + 1)) return false;
      if (depth == 1 && releaser_ != nullptr) release(m->value);
    }
    sink_.put_break(false, depth);
    sink_.put('}');
    return true;
  }

  // Hands a written value's own storage to the releaser: its members, and
  // the entries of its arrays, in the order they were allocated.
  void release(const ScenarioValue& v) {
    if (!v.IsObject()) return;
    releaser_->release(&*v.MemberBegin(), &*v.MemberBegin() + v.MemberCount());
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
      if (m->value.IsArray() && !m->value.Empty()) {
        releaser_->release(m->value.Begin(), m->value.End());
      }
    }
  }

  bool array(const ScenarioValue& v, size_t depth) {
    sink_.put('[');
    if (v.Empty()) {
      sink_.put(']');
      return true;
    }
    for (const ScenarioValue* e = whole_reals(v, depth + 1); e != v.End();
         ++e) {
      sink_.put_break(e != v.Begin(), depth + 1);
      if (!(e->IsDouble() ? real(e->GetDouble()) : value(*e, depth + 1))) {
        return false;
      }
    }
    sink_.put_break(false, depth);
    sink_.put(']');
    return true;
  }

  // Lays out the array's entries from the first on while they are whole
  // reals below 2^53, as real() would, with the sink held in registers; a
  // schedule is all such entries. Returns the first entry not laid out.
  const ScenarioValue* whole_reals(const ScenarioValue& v, size_t depth) {
    Sink sink = sink_;
    const ScenarioValue* const begin = v.Begin();
    const ScenarioValue* const end = v.End();  // text stores may alias v
    const ScenarioValue* e = begin;
    uint64_t whole;
    for (; e != end && e->IsDouble() && is_whole(e->GetDouble(), &whole); ++e) {
      sink.put_break(e != begin, depth);
      put_whole(&sink, e->GetDouble(), whole);
    }
    sink_ = sink;
    return e;
  }

  bool real(double value) {
    uint64_t whole;
    if (!is_whole(value, &whole)) return real_digits(value);
    put_whole(&sink_, value, whole);
    return true;
  }

  // Whole numbers below 2^53 come out of the library's conversion as their
  // own digits and ".0"; they are most of a scenario and take a shortcut.
  // True when value is one, with its magnitude in *whole.
  static bool is_whole(double value, uint64_t* whole) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 9007199254740992.0)) return false;
    // Through a signed conversion: one instruction, for any magnitude here.
    *whole = static_cast<uint64_t>(static_cast<int64_t>(magnitude));
    return static_cast<double>(*whole) == magnitude;
  }

  static void put_whole(Sink* sink, double value, uint64_t whole) {
    if (std::signbit(value)) sink->put('-');
    sink->put_decimal(whole);
    sink->put(".0", 2);
  }

  // The library's own digits, out of the way of the loop above. The digits
  // of the last few reals are kept: a scenario repeats its power figures in
  // every node.
  __attribute__((noinline)) bool real_digits(double value) {
    if (!std::isfinite(value)) return false;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // A slot by the bits' product with a fixed odd constant, top bits: reals
    // with few mantissa bits would share one by their low bits.
    Digits& kept =
        kept_digits_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kKeptDigitsBits)];
    if (kept.size == 0 || kept.bits != bits) {
      const char* end = rapidjson::internal::dtoa(value, kept.text);
      kept.size = static_cast<size_t>(end - kept.text);
      kept.bits = bits;
    }
    sink_.put(kept.text, kept.size);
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

  // A real's bits and its digits; none while size is 0.
  struct Digits {
    uint64_t bits = 0;
    size_t size = 0;
    char text[32];
  };
  static constexpr int kKeptDigitsBits = 3;

  Sink& sink_;
  MemoryReleaser* releaser_;
  Digits kept_digits_[size_t{1} << kKeptDigitsBits];
};

}  // namespace

namespace {

bool render(const ScenarioDocument& document, ScenarioText* text,
            MemoryReleaser* releaser) {
  CountingSink counter;
  if (!TextLayout<CountingSink>(&counter).value(document, 0)) return false;
  text->data.reset(new char[counter.size() + kTextSlack]);
  text->size = counter.size();
  MemorySink sink(text->data.get());
  TextLayout<MemorySink>(&sink, releaser).value(document, 0);
  if (releaser != nullptr) releaser->flush();
  return true;
}

}  // namespace

bool render_scenario(const ScenarioDocument& document, ScenarioText* text) {
  return render(document, text, nullptr);
}

bool render_consuming_scenario(ScenarioDocument&& document,
                               ScenarioText* text) {
  MemoryReleaser releaser;
  return render(document, text, &releaser);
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

size_t real_text(double value, char (&out)[kRealTextBytes]) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 9007199254740992.0) ||
      static_cast<double>(static_cast<int64_t>(magnitude)) != magnitude) {
    return static_cast<size_t>(rapidjson::internal::dtoa(value, out) - out);
  }
  uint64_t whole = static_cast<uint64_t>(static_cast<int64_t>(magnitude));
  size_t size = 0;
  if (std::signbit(value)) out[size++] = '-';
  size += static_cast<size_t>(decimal_digits(whole));
  for (size_t at = size; at-- > 0 && !(at == 0 && out[0] == '-');) {
    out[at] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  out[size++] = '.';
  out[size++] = '0';
  return size;
}
