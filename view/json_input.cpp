#include "view/json_input.h"

#include <cstdint>
#include <cstring>

#include "common/utf8_text.h"

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool is_hex_digit(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') ||
         (byte >= 'A' && byte <= 'F');
}

constexpr size_t kBufferBytes = size_t{1} << 17;

// The buffer of the last input a thread closed, for its next: a document of
// a few kilobytes would otherwise cost as much in allocating, zeroing and
// faulting in a buffer as in being read, more so with threads at once,
// whose heaps grow and shrink with each one.
thread_local std::vector<char> spare_buffer;

}  // namespace

JsonInput::JsonInput(ByteSource* source) : source_(source) {
  buffer_.swap(spare_buffer);
  if (buffer_.size() != kBufferBytes) buffer_.resize(kBufferBytes);
  next_ = end_ = buffer_.data();
  load();
}

JsonInput::~JsonInput() {
  if (spare_buffer.empty()) buffer_.swap(spare_buffer);
}

bool JsonInput::refill() {
  if (at_end_) return false;
  const size_t size = source_->read(buffer_.data(), buffer_.size());
  if (size == 0) {
    at_end_ = true;
    return false;
  }
  next_ = buffer_.data();
  end_ = next_ + size;
  return true;
}

void JsonInput::load() {
  if (next_ == end_ && !refill()) {
    current_ = '\0';  // the end, as the reader knows it
    return;
  }
  current_ = *next_;
  if (current_ == '\0') mark_nul();
}

void JsonInput::skip_white_space() {
  if (!fault_.empty()) return;
  for (;;) {
    const char* p = next_;
    for (;;) {
      // Indent comes in runs of blanks: eight at a time where it does.
      static const uint64_t kBlanks = 0x2020202020202020u;
      uint64_t word;
      while (end_ - p >= 8 && (std::memcpy(&word, p, 8), word == kBlanks)) {
        p += 8;
      }
      if (p == end_ || !(*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
        break;
      }
      ++p;
    }
    offset_ += static_cast<size_t>(p - next_);
    next_ = p;
    if (p != end_ || !refill()) break;
  }
  load();
}

void JsonInput::mark_nul() { set_fault("A NUL byte is not JSON."); }

void JsonInput::set_fault(const char* what) {
  if (fault_.empty()) {
    fault_ = what;
    fault_offset_ = offset_;
  }
  current_ = '\x01';  // never valid JSON: the reader stops here
}

JsonInput::Ch JsonInput::take_slowly() {
  const Ch c = current_;
  if (!fault_.empty() || next_ == end_) return c;  // stays at a fault or end
  ++next_;
  ++offset_;
  if (in_string_) {
    if (escape_left_ < 0) {  // the escape's letter
      escape_left_ = c == 'u' ? 4 : 0;
    } else if (escape_left_ > 0) {
      --escape_left_;
    } else if (c == '\\') {
      escape_left_ = -1;
    } else if (c == '"') {
      in_string_ = false;
      last_cut_ = cut_;
    }
    if (in_string_) ++kept_;
  } else if (c == '"') {
    in_string_ = true;
    escape_left_ = 0;
    kept_ = 0;
    cut_ = false;
  }
  load();
  // A string that ends here has nothing to drop.
  if (in_string_ && kept_ >= kKeptStringBytes && escape_left_ == 0 &&
      fault_.empty() && current_ != '"' &&
      !is_continuation(static_cast<unsigned char>(current_))) {
    drop_string_rest();
  }
  return c;
}

void JsonInput::drop_string_rest() {
  cut_ = true;
  int escape = 0;  // -1: the letter is next; above 0: hex digits to come
  int continuations = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  for (;;) {
    if (next_ == end_ && !refill()) {
      current_ = '\0';  // the end, inside a string: the reader says so
      return;
    }
    const unsigned char byte = raw();
    if (continuations > 0) {
      if (byte < low || byte > high)
        return set_fault("Invalid encoding in string.");
      --continuations;
      low = 0x80;
      high = 0xBF;
    } else if (escape < 0) {
      if (byte == 'u') {
        escape = 4;
      } else if (byte != 0 && std::strchr("\"\\/bfnrt", byte) != nullptr) {
        escape = 0;
      } else {
        return set_fault("Invalid escape character in string.");
      }
    } else if (escape > 0) {
      if (!is_hex_digit(byte))
        return set_fault("Invalid escape character in string.");
      --escape;
    } else if (byte == '"' || byte < 0x20) {
      load();  // the reader ends the string, or refuses the control byte
      return;
    } else if (byte == '\\') {
      escape = -1;
    } else if (byte >= 0x80 && !utf8_lead(byte, &continuations, &low, &high)) {
      return set_fault("Invalid encoding in string.");
    }
    ++next_;
    ++offset_;
  }
}
