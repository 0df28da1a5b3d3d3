#include "common/display_width.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>

#include "common/utf8_text.h"

size_t display_width(std::string_view text) {
  // Most cells are ASCII: a column a byte.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    return text.size();
  }
  // The C library's widths hold in a UTF-8 locale only: one of this thread's
  // own for the look-up, so that the process's stays.
  static const locale_t utf8 =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  const locale_t previous =
      utf8 != static_cast<locale_t>(0) ? uselocale(utf8) : nullptr;
  size_t width = 0;
  char32_t character;
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8_decode(text, at, &character);
    if (length == 0) {  // a byte that begins no character
      ++width;
      ++at;
      continue;
    }
    at += length;
    if (previous == nullptr) {
      ++width;
      continue;
    }
    const int columns = wcwidth(static_cast<wchar_t>(character));
    width += columns < 0 ? 1 : static_cast<size_t>(columns);
  }
  if (previous != nullptr) uselocale(previous);
  return width;
}
