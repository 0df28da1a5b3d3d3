/*
 * Turns control bytes into visible escapes and counts terminal columns. The two are independent: a
 * caller that pads escaped text has to measure the escaped form, since one byte becomes four.
 */
#include "display_text.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>

std::string escape_control_bytes(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control bytes without this
    // cast.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  return shown;
}

size_t display_width(std::string_view text) {
  // Most cells are ASCII: a column a byte.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    return text.size();
  }
  // A locale of this thread's own for the conversion: the process's stays.
  static const locale_t utf8 =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // Counts the bytes that are not UTF-8 continuations: E6 97 A5 gives 1.
  if (utf8 == static_cast<locale_t>(0)) {
    size_t characters = 0;
    for (char c : text)
      characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
  }
  // mbrtowc and wcwidth follow the thread's current locale, so it is switched here and put back
  // before returning.
  const locale_t previous = uselocale(utf8);
  size_t width = 0;
  mbstate_t state{};
  for (size_t i = 0; i < text.size();) {
    wchar_t character;
    size_t size = mbrtowc(&character, text.data() + i, text.size() - i, &state);
    if (size == static_cast<size_t>(-1) || size == static_cast<size_t>(-2)) {
      state = mbstate_t{};  // a byte that begins no character
      ++width;
      ++i;
      continue;
    }
    if (size == 0) size = 1;  // a NUL byte
    const int columns = wcwidth(character);
    // Control characters have width -1 and count one, as on the ASCII path.
    width += columns < 0 ? 1 : static_cast<size_t>(columns);
    i += size;
  }
  uselocale(previous);
  return width;
}
