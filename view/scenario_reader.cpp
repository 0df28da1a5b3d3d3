#include "view/scenario_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

#include "common/text_escape.h"
#include "common/throwing_allocator.h"
#include "common/utf8_text.h"
#include "rapidjson/error/en.h"
#include "rapidjson/memorystream.h"
#include "rapidjson/reader.h"
#include "view/input_source.h"
#include "view/json_input.h"

namespace rapidjson {

// White space in runs: most of a scenario's bytes are its indent.
template <>
inline void SkipWhitespace(JsonInput& input) {
  input.skip_white_space();
}

}  // namespace rapidjson

std::string pointer_token(std::string_view token) {
  std::string escaped;
  for (char c : token) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

namespace {

// How a document is parsed: encoding checked, and numbers in the library's
// own conversion to a real, not its full-precision one.
constexpr unsigned kScenarioParseFlags = rapidjson::kParseValidateEncodingFlag;

using rapidjson::SizeType;

// Where the reader stands in the document.
enum class Place {
  kStart,     // before the root
  kRoot,      // in the root object
  kNodes,     // in "nodes"
  kNode,      // in a node object
  kSchedule,  // in a node's "wake_ts" or "wake_duration"
  kDone,      // after the root
};

// SAX handler over the document's events. Values that the view does not use
// are skipped whatever their kind; the ones it uses are checked.
class ScenarioHandler {
 public:
  ScenarioHandler(const std::function<bool(NodeWakeups&)>& visit,
                  const JsonInput& input, std::string* err, NodeKeys* keys)
      : visit_(visit),
        input_(input),
        err_(*err),
        node_keys_(keys != nullptr ? *keys : own_keys_) {}

  bool Null() { return scalar("null"); }
  bool Bool(bool value) {
    if (skip_ == 0 && place_ == Place::kNode && member_ == "is_sender") {
      node_.is_sender = value;
      has_sender_ = true;
      return true;
    }
    return scalar("a boolean");
  }
  bool Int(int value) { return number(value); }
  bool Uint(unsigned value) { return number(value); }
  bool Int64(int64_t value) { return number(static_cast<double>(value)); }
  bool Uint64(uint64_t value) { return number(static_cast<double>(value)); }
  bool Double(double value) {
    // Digits that round past the largest double come out infinite.
    if (!std::isfinite(value)) {
      return fail(pointer(), "a number beyond the range of a double");
    }
    return number(value);
  }
  bool RawNumber(const char*, SizeType, bool) { return scalar("a number"); }
  bool String(const char*, SizeType, bool) { return scalar("a string"); }

  bool Key(const char* text, SizeType size, bool) {
    if (skip_ > 0) return true;
    switch (place_) {
      case Place::kRoot:
        root_key_.assign(text, size);
        if (root_key_ == "nodes" && has_nodes_) return repeated("", root_key_);
        return true;
      case Place::kNodes:
        // A key is counted as decoded; one cut short was written with more
        // than kKeptStringBytes bytes, so it is longer than the limit too.
        static_assert(kKeptStringBytes >= 6 * kMaxNodeKeyBytes,
                      "a key of the largest size, each byte an escape");
        if (input_.last_string_cut() || size > kMaxNodeKeyBytes) {
          return fail("/nodes", "a node key longer than " +
                                    std::to_string(kMaxNodeKeyBytes) +
                                    " bytes");
        }
        node_key_.assign(text, size);
        // The reader checks the text's UTF-8 but turns an escape of a lone
        // surrogate into its three bytes, which are not text.
        if (!is_utf8(node_key_)) {
          return fail("/nodes",
                      "a node key with a lone surrogate escape (\\uD800 to "
                      "\\uDFFF), which is not text");
        }
        {
          const auto kept = node_keys_.insert(node_key_);
          if (!kept.second) return repeated("/nodes", node_key_);
          kept_key_ = &*kept.first;
        }
        return true;
      default:  // in a node
        member_.assign(text, size);
        if ((member_ == "is_sender" && has_sender_) ||
            (member_ == "wake_ts" && has_starts_) ||
            (member_ == "wake_duration" && has_lengths_) ||
            (member_ == "power_on" && has_power_on_) ||
            (member_ == "power_off" && has_power_off_)) {
          return repeated(node_pointer(), member_);
        }
        return true;
    }
  }

  bool StartObject() {
    if (!deeper()) return false;
    if (skip_ > 0 || (place_ != Place::kStart && !wanted())) {
      ++skip_;
      return true;
    }
    switch (place_) {
      case Place::kStart:
        place_ = Place::kRoot;
        return true;
      case Place::kRoot:  // "nodes"
        place_ = Place::kNodes;
        has_nodes_ = true;
        return true;
      case Place::kNodes:
        place_ = Place::kNode;
        // The schedules keep their room from node to node (unless the
        // visitor took them): nodes are mostly of one size.
        node_.key = node_key_;
        node_.kept_key = kept_key_;
        node_.is_sender = false;
        node_.starts.clear();
        node_.lengths.clear();
        node_.power_on = node_.power_off = 0;
        member_.clear();
        has_sender_ = has_starts_ = has_lengths_ = false;
        has_power_on_ = has_power_off_ = false;
        return true;
      default:
        return wrong_kind("an object");
    }
  }

  bool EndObject(SizeType) {
    --depth_;
    if (skip_ > 0) return end_skip();
    switch (place_) {
      case Place::kRoot:
        place_ = Place::kDone;
        if (!has_nodes_) return fail("", "no member \"nodes\"");
        return true;
      case Place::kNodes:
        place_ = Place::kRoot;
        return true;
      case Place::kNode:
        place_ = Place::kNodes;
        return finish_node();
      default:
        return true;
    }
  }

  bool StartArray() {
    if (!deeper()) return false;
    if (skip_ > 0 || (place_ != Place::kStart && !wanted())) {
      ++skip_;
      return true;
    }
    if (place_ != Place::kNode || member_ == "is_sender" || is_power()) {
      return wrong_kind("an array");
    }
    place_ = Place::kSchedule;
    index_ = 0;
    if (member_ == "wake_ts") {
      has_starts_ = true;
      entries_ = &node_.starts;
    } else {
      has_lengths_ = true;
      entries_ = &node_.lengths;
    }
    entries_->clear();
    return true;
  }

  bool EndArray(SizeType) {
    --depth_;
    if (skip_ > 0) return end_skip();
    place_ = Place::kNode;
    return true;
  }

  bool failed() const { return failed_; }
  bool stopped() const { return stopped_; }

  // The JSON Pointer of the place being read. After a syntax error
  // (`syntax`), the last value that was read whole, so that the place exists
  // in what was read; or, when the error is in a value itself (`in_value`:
  // a bad number, string or word), that value.
  std::string pointer(bool syntax = false, bool in_value = false) const {
    switch (place_) {
      case Place::kStart:
      case Place::kDone:
        return "";
      case Place::kRoot:
        return root_key_.empty() ? "" : "/" + pointer_token(root_key_);
      case Place::kNodes:
        return "/nodes" +
               (node_key_.empty() ? "" : "/" + pointer_token(node_key_));
      case Place::kNode:
        return node_pointer() +
               (member_.empty() ? "" : "/" + pointer_token(member_));
      case Place::kSchedule: {
        const std::string array = node_pointer() + "/" + member_;
        if (!syntax || in_value) return array + "/" + std::to_string(index_);
        return index_ == 0 ? array : array + "/" + std::to_string(index_ - 1);
      }
    }
    return "";
  }

 private:
  std::string node_pointer() const {
    return "/nodes/" + pointer_token(node_.key);
  }

  // Whether the value about to start is one the view reads.
  bool wanted() const {
    switch (place_) {
      case Place::kRoot:
        return root_key_ == "nodes";
      case Place::kNodes:
      case Place::kSchedule:
        return true;
      case Place::kNode:
        return member_ == "is_sender" || member_ == "wake_ts" ||
               member_ == "wake_duration" || is_power();
      default:
        return false;
    }
  }

  bool deeper() {
    if (++depth_ <= kMaxDepth) return true;
    return fail(pointer(),
                "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
  }

  bool scalar(const char* kind) {
    if (skip_ > 0) return true;
    if (place_ == Place::kStart || wanted()) return wrong_kind(kind);
    return true;
  }

  bool is_power() const {
    return member_ == "power_on" || member_ == "power_off";
  }

  bool number(double value) {
    if (skip_ == 0 && place_ == Place::kNode && is_power()) {
      const bool on = member_ == "power_on";
      (on ? node_.power_on : node_.power_off) = value;
      (on ? has_power_on_ : has_power_off_) = true;
      return true;
    }
    if (skip_ == 0 && place_ == Place::kSchedule) {
      if (entries_ == &node_.lengths && !(value >= 0)) {
        return fail(pointer(), "a negative wake-up length");
      }
      entries_->push_back(value);
      ++index_;
      return true;
    }
    return scalar("a number");
  }

  bool end_skip() {
    --skip_;
    return true;
  }

  // A value of kind `kind` where the view needs another.
  bool wrong_kind(const char* kind) {
    const char* expected = "an object";
    if (place_ == Place::kSchedule) expected = "a number";
    if (place_ == Place::kNode) {
      expected = member_ == "is_sender" ? "a boolean"
                 : is_power()           ? "a number"
                                        : "an array";
    }
    if (place_ == Place::kStart) {
      return fail(
          "", std::string("the document is ") + kind + ", expected an object");
    }
    return fail(pointer(), std::string(kind) + ", expected " + expected);
  }

  bool repeated(const std::string& object, const std::string& key) {
    return fail(object, "the key \"" + key + "\" is repeated");
  }

  bool finish_node() {
    const std::string where = node_pointer();
    for (const auto& [present, name] :
         {std::pair<bool, const char*>{has_sender_, "is_sender"},
          {has_starts_, "wake_ts"},
          {has_lengths_, "wake_duration"}}) {
      if (!present)
        return fail(where, std::string("no member \"") + name + "\"");
    }
    if (node_.starts.size() != node_.lengths.size()) {
      return fail(where + "/wake_duration",
                  std::to_string(node_.lengths.size()) +
                      " entries, but wake_ts has " +
                      std::to_string(node_.starts.size()));
    }
    for (size_t k = 0; k < node_.starts.size(); ++k) {
      if (!std::isfinite(node_.starts[k] + node_.lengths[k])) {
        return fail(where + "/wake_duration/" + std::to_string(k),
                    "the wake-up ends beyond the range of a double");
      }
    }
    // One sender: the figures of every other node are about meeting it.
    if (node_.is_sender) {
      if (has_sender_node_) {
        return fail(where, "a second node marked as sender (the first is " +
                               quote_text(sender_key_) + ")");
      }
      has_sender_node_ = true;
      sender_key_ = node_.key;
    }
    node_.has_power = has_power_on_ && has_power_off_;
    if (!visit_(node_)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  bool fail(const std::string& where, const std::string& what) {
    err_ = where.empty() ? what : where + ": " + what;
    failed_ = true;
    return false;
  }

  const std::function<bool(NodeWakeups&)>& visit_;
  const JsonInput& input_;
  std::string& err_;
  Place place_ = Place::kStart;
  int depth_ = 0;         // objects and arrays open
  int skip_ = 0;          // depth inside a value that is skipped
  std::string root_key_;  // the last key read in the root
  std::string node_key_;  // the last key read in "nodes"
  std::string member_;    // the last key read in the node
  NodeKeys own_keys_;
  NodeKeys& node_keys_;
  const std::string* kept_key_ = nullptr;  // node_key_ in node_keys_
  NodeWakeups node_;
  std::vector<double>* entries_ = nullptr;
  size_t index_ = 0;
  bool has_nodes_ = false;
  bool has_sender_ = false;
  bool has_starts_ = false;
  bool has_lengths_ = false;
  bool has_power_on_ = false;
  bool has_power_off_ = false;
  bool has_sender_node_ = false;  // a node marked as sender has been read
  std::string sender_key_;
  bool failed_ = false;   // the handler, not the syntax, stopped the reader
  bool stopped_ = false;  // the visitor asked to stop
};

// Whether the reader's error lies within a value rather than between values.
bool error_in_value(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorValueInvalid:
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    case rapidjson::kParseErrorStringEscapeInvalid:
    case rapidjson::kParseErrorStringMissQuotationMark:
    case rapidjson::kParseErrorStringInvalidEncoding:
    case rapidjson::kParseErrorNumberTooBig:
    case rapidjson::kParseErrorNumberMissFraction:
    case rapidjson::kParseErrorNumberMissExponent:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool read_scenario(std::FILE* in,
                   const std::function<bool(NodeWakeups& node)>& visit,
                   std::string* err, StreamDigest* digest, NodeKeys* keys) {
  const std::unique_ptr<ByteSource> source = open_byte_source(in, digest);
  JsonInput input(source.get());
  ScenarioHandler handler(visit, input, err, keys);
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>,
                           ThrowingAllocator>
      reader;
  // The reader recurses once per level, and the handler refuses a level past
  // kMaxDepth before the reader goes into it: the stack stays small. (The
  // library's iterative mode parses a scenario markedly slower.)
  const rapidjson::ParseResult result =
      reader.Parse<kScenarioParseFlags>(input, handler);
  if (handler.stopped()) return true;
  if (handler.failed()) return false;
  if (!input.read_error().empty()) {  // the stream ended early: say why
    *err = input.read_error();
    return false;
  }
  if (result.IsError()) {
    const bool fault = !input.fault().empty();
    const std::string where =
        handler.pointer(true, !fault && error_in_value(result.Code()));
    *err = "not JSON at byte " +
           std::to_string(fault ? input.fault_offset() : result.Offset()) +
           (where.empty() ? "" : " (" + where + ")") + ": " +
           (fault ? input.fault()
                  : std::string(rapidjson::GetParseError_En(result.Code())));
    return false;
  }
  return true;
}

namespace {

// Takes the one number of a text, as ScenarioHandler takes its numbers.
struct NumberHandler
    : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberHandler> {
  bool Default() { return false; }
  bool Int(int value) { return take(value); }
  bool Uint(unsigned value) { return take(value); }
  bool Int64(int64_t value) { return take(static_cast<double>(value)); }
  bool Uint64(uint64_t value) { return take(static_cast<double>(value)); }
  bool Double(double value) { return std::isfinite(value) && take(value); }
  bool take(double value) {
    number = value;
    return true;
  }
  double number = 0;
};

}  // namespace

bool read_number_text(std::string_view text, double* value) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  NumberHandler handler;
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>,
                           ThrowingAllocator>
      reader;
  if (reader.Parse<kScenarioParseFlags>(stream, handler).IsError()) {
    return false;
  }
  *value = handler.number;
  return true;
}
