// The first bytes of a task's document, taken as they come: whether the
// text begins as JSON text, and an object, does, or what it begins with.
#ifndef SCENARIOS_RUN_DOCUMENT_START_H_
#define SCENARIOS_RUN_DOCUMENT_START_H_

#include <cstddef>
#include <string>

class DocumentStart {
 public:
  // Takes the next `size` bytes of the text; only its start is kept.
  void take(const char* data, size_t size);
  // Returns true when the text taken so far is empty or begins, after JSON
  // whitespace, with '{'. Else returns false and fills *why: "not JSON
  // text: it begins with the gzip magic (1f 8b)", "... the zstd magic (28
  // b5 2f fd)", "... a zstd skippable frame", or "... the byte 0x41 'A'".
  // A compressed stream is named once its magic is whole.
  bool json(std::string* why) const;

 private:
  unsigned char head_[4] = {0, 0, 0, 0};  // the text's first bytes
  size_t head_size_ = 0;
  int first_ = -1;  // the first byte but JSON whitespace; -1: none yet
};

#endif  // SCENARIOS_RUN_DOCUMENT_START_H_
