// The bytes of a document as the JSON reader takes them: counted, with NUL
// bytes and broken text marked as faults, and with every string cut to its
// first kKeptStringBytes bytes as it streams by, so that no text is ever
// held whole however long it is.
#ifndef SCENARIOS_VIEW_JSON_INPUT_H_
#define SCENARIOS_VIEW_JSON_INPUT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "view/input_source.h"

// A string keeps at most this many bytes of its text (a few more to end a
// character); the rest of it is checked as JSON text and dropped. Six times
// a node key's largest size: every byte of such a key may be written as an
// escape of six bytes (\u00e9).
constexpr size_t kKeptStringBytes = 6 * 4096;

// An input stream for the JSON library's reader over a ByteSource. It ends at
// the end of the source; a NUL byte, invalid UTF-8 or a bad escape in the
// dropped part of a string is a fault, shown to the reader as a byte that is
// never valid JSON there, so that reading stops at it.
class JsonInput {
 public:
  typedef char Ch;

  // Takes the buffer the thread's last input left, if any.
  explicit JsonInput(ByteSource* source);
  ~JsonInput();
  JsonInput(const JsonInput&) = delete;
  JsonInput& operator=(const JsonInput&) = delete;

  Ch Peek() const { return current_; }
  Ch Take() {
    // Outside strings, within the buffer: the common case, kept inline.
    const Ch c = current_;
    if (in_string_ || c == '"' || end_ - next_ < 2 || !fault_.empty()) {
      return take_slowly();
    }
    ++next_;
    ++offset_;
    current_ = *next_;
    if (current_ == '\0') mark_nul();
    return c;
  }
  size_t Tell() const { return offset_; }
  // Takes the white space that follows, in runs; the reader's own loop
  // would take it a byte at a time. REQUIRES: outside a string.
  void skip_white_space();
  // The reader never writes through an input stream.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

  // Whether the last string that ended had bytes dropped.
  bool last_string_cut() const { return last_cut_; }
  // The first fault: its byte offset and what it is, a sentence in the
  // reader's own words ("A NUL byte is not JSON."); none when it is empty.
  const std::string& fault() const { return fault_; }
  size_t fault_offset() const { return fault_offset_; }
  // What went wrong reading the source; empty when nothing did.
  const std::string& read_error() const { return source_->error(); }

 private:
  Ch take_slowly();
  void mark_nul();
  // Makes current_ the byte at offset_, reading more of the file as needed.
  void load();
  bool refill();
  // Drops the rest of a string that has kept enough, up to its closing
  // quote, a control byte or a fault.
  void drop_string_rest();
  void set_fault(const char* what);
  unsigned char raw() const { return static_cast<unsigned char>(*next_); }

  ByteSource* source_;
  std::vector<char> buffer_;
  const char* next_ = nullptr;  // the byte at offset_, in buffer_
  const char* end_ = nullptr;
  bool at_end_ = false;
  Ch current_ = '\0';
  size_t offset_ = 0;
  // Where the reader stands in the text, as far as strings go.
  bool in_string_ = false;
  int escape_left_ = 0;  // bytes of an escape still to come
  size_t kept_ = 0;      // bytes of this string given to the reader
  bool cut_ = false;
  bool last_cut_ = false;
  std::string fault_;
  size_t fault_offset_ = 0;
};

#endif  // SCENARIOS_VIEW_JSON_INPUT_H_
