#include "scenario_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "rapidjson/error/en.h"
#include "rapidjson/filereadstream.h"
#include "rapidjson/reader.h"

std::string pointer_token(const std::string& token) {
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
  ScenarioHandler(const std::function<void(NodeWakeups&)>& visit,
                  std::string* err)
      : visit_(visit), err_(*err) {}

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
  bool Double(double value) { return number(value); }
  bool RawNumber(const char*, SizeType, bool) { return scalar("a number"); }
  bool String(const char*, SizeType, bool) { return scalar("a string"); }

  bool Key(const char* text, SizeType size, bool) {
    if (skip_ > 0) return true;
    if (place_ == Place::kNode) {
      member_.assign(text, size);
    } else {
      key_.assign(text, size);
    }
    return true;
  }

  bool StartObject() {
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
        node_ = NodeWakeups();
        node_.key = key_;
        member_.clear();
        has_sender_ = has_starts_ = has_lengths_ = false;
        return true;
      default:
        return wrong_kind("an object");
    }
  }

  bool EndObject(SizeType) {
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
    if (skip_ > 0 || (place_ != Place::kStart && !wanted())) {
      ++skip_;
      return true;
    }
    if (place_ != Place::kNode) return wrong_kind("an array");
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
    if (skip_ > 0) return end_skip();
    place_ = Place::kNode;
    return true;
  }

  bool failed() const { return failed_; }

  // The JSON Pointer of the place being read.
  std::string pointer() const {
    switch (place_) {
      case Place::kStart:
      case Place::kDone:
        return "";
      case Place::kRoot:
        return key_.empty() ? "" : "/" + pointer_token(key_);
      case Place::kNodes:
        return "/nodes" + (key_.empty() ? "" : "/" + pointer_token(key_));
      case Place::kNode:
        return node_pointer() +
               (member_.empty() ? "" : "/" + pointer_token(member_));
      case Place::kSchedule:
        return node_pointer() + "/" + member_ + "/" + std::to_string(index_);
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
        return key_ == "nodes";
      case Place::kNodes:
      case Place::kSchedule:
        return true;
      case Place::kNode:
        return member_ == "is_sender" || member_ == "wake_ts" ||
               member_ == "wake_duration";
      default:
        return false;
    }
  }

  bool scalar(const char* kind) {
    if (skip_ > 0) return true;
    if (place_ == Place::kStart || wanted()) return wrong_kind(kind);
    return true;
  }

  bool number(double value) {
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
      expected = member_ == "is_sender" ? "a boolean" : "an array";
    }
    std::string where = pointer();
    if (place_ == Place::kStart) {
      return fail(
          "", std::string("the document is ") + kind + ", expected an object");
    }
    return fail(where, std::string(kind) + ", expected " + expected);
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
    visit_(node_);
    return true;
  }

  bool fail(const std::string& where, const std::string& what) {
    err_ = where.empty() ? what : where + ": " + what;
    failed_ = true;
    return false;
  }

  const std::function<void(NodeWakeups&)>& visit_;
  std::string& err_;
  Place place_ = Place::kStart;
  int skip_ = 0;        // depth inside a value that is skipped
  std::string key_;     // the last key read outside a node
  std::string member_;  // the last key read in the node
  NodeWakeups node_;
  std::vector<double>* entries_ = nullptr;
  size_t index_ = 0;
  bool has_nodes_ = false;
  bool has_sender_ = false;
  bool has_starts_ = false;
  bool has_lengths_ = false;
  bool failed_ = false;  // the handler, not the syntax, stopped the reader
};

}  // namespace

bool read_scenario(std::FILE* in,
                   const std::function<void(NodeWakeups& node)>& visit,
                   std::string* err) {
  std::vector<char> buffer(size_t{1} << 16);
  rapidjson::FileReadStream stream(in, buffer.data(), buffer.size());
  ScenarioHandler handler(visit, err);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse(stream, handler);
  if (handler.failed()) return false;
  if (std::ferror(in)) {  // a read error ends the stream early: say so
    *err = std::string("cannot read the input: ") + std::strerror(errno);
    return false;
  }
  if (result.IsError()) {
    const std::string where = handler.pointer();
    *err = "not JSON at byte " + std::to_string(result.Offset()) +
           (where.empty() ? "" : " (" + where + ")") + ": " +
           rapidjson::GetParseError_En(result.Code());
    return false;
  }
  return true;
}
