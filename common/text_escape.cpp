/*
 * Escapes text for terminals, shells, CSV, JSON and XML. Most functions walk the text with
 * utf8_decode, where a length of 0 marks an invalid byte: that byte is replaced alone and decoding
 * resumes at the next one. escape_bytes does this work for the message and CSV functions, which
 * differ in the control bytes they let through. append_json_string works on bytes without checking
 * UTF-8, so invalid bytes pass through it unchanged.
 */
#include "common/text_escape.h"

#include "common/utf8_text.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

void append_hex_byte(unsigned char byte, std::string* out) {
  *out += "\\x";
  *out += kHex[byte >> 4];
  *out += kHex[byte & 0xF];
}

}  // namespace

namespace {

// Shows each byte that is no valid UTF-8, and with `controls` each control
// byte but those in `kept`, as \xHH.
std::string escape_bytes(std::string_view text, bool controls,
                         std::string_view kept = {}) {
  std::string shown;
  shown.reserve(text.size());
  char32_t code_point;
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const size_t length = utf8_decode(text, at, &code_point);
    if (length == 0 ||
        (controls && (byte < 0x20 || byte == 0x7F) &&
         kept.find(static_cast<char>(byte)) == std::string_view::npos)) {
      append_hex_byte(byte, &shown);
      ++at;
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace

std::string escape_text(std::string_view text) {
  return escape_bytes(text, true);
}

std::string escape_invalid_utf8(std::string_view text) {
  return escape_bytes(text, false);
}

std::string quote_text(std::string_view text) {
  return "'" + escape_text(text) + "'";
}

std::string shell_word(std::string_view text) {
  // An empty text needs quotes, since an unquoted empty word would vanish from the command line.
  const bool plain = !text.empty() &&
                     text.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                         "0123456789%+,-./:=@_~") == std::string_view::npos;
  if (plain) return std::string(text);
  // Each escaped byte grows from one character to four, so equal sizes mean that nothing was
  // replaced.
  if (escape_text(text).size() == text.size()) {  // nothing to escape
    std::string word = "'";
    for (const char c : text) word += c == '\'' ? "'\\''" : std::string(1, c);
    return word + "'";
  }
  std::string word = "$'";
  char32_t code_point;
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const size_t length = utf8_decode(text, at, &code_point);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      append_hex_byte(byte, &word);
      ++at;
      continue;
    }
    // Within $'...' the shell interprets backslashes, so a literal one must be doubled here,
    // unlike in the plain single quotes above.
    if (byte == '\'' || byte == '\\') word += '\\';
    word.append(text, at, length);
    at += length;
  }
  return word + "'";
}

std::string csv_field(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(field);
  }
  std::string quoted = "\"";
  for (char c : field) {
    // The text a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csv_text(std::string_view text) {
  // Escaping comes first; the line breaks it keeps then make csv_field add the quotes.
  return csv_field(escape_bytes(text, true, "\t\n\r"));
}

void append_json_string(std::string_view text, std::string* out) {
  // The letter after the backslash for each control byte; 'u' is \u00XX.
  static constexpr char kControl[] = "uuuuuuuubtnufruuuuuuuuuuuuuuuuuu";
  *out += '"';
  size_t run = 0;  // bytes copied unchanged, in one piece
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // Bytes from 0x80 up also stay in the run, so multi-byte characters are copied whole.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out->append(text, run, at - run);
    run = at + 1;
    const char letter = c == '"' ? '"' : c == '\\' ? '\\' : kControl[c];
    *out += '\\';
    *out += letter;
    if (letter == 'u') {
      *out += "00";
      *out += kHex[c >> 4];
      *out += kHex[c & 0xF];
    }
  }
  // Copies what follows the last escaped byte, or the whole text when none was escaped.
  out->append(text, run, text.size() - run);
  *out += '"';
}

std::string xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t c;
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8_decode(text, at, &c);
    if (length == 0) {
      out += '?';
      ++at;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // The test is on the code point, so U+FFFE, three bytes long, becomes a single '?'.
        if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0xFFFE ||
            c == 0xFFFF) {
          out += '?';
        } else {
          out.append(text, at, length);
        }
    }
    at += length;
  }
  return out;
}
