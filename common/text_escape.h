// Text made safe for where it goes: a message or a table cell on a terminal,
// a CSV field, a JSON string, XML. Every escape reads UTF-8 as utf8_text does.
#ifndef SCENARIOS_COMMON_TEXT_ESCAPE_H_
#define SCENARIOS_COMMON_TEXT_ESCAPE_H_

#include <string>
#include <string_view>

// Returns `text` with control bytes (below 0x20, and 0x7F) and bytes that
// are no valid UTF-8 as \xHH, so that it stays one line of valid text and
// cannot drive a terminal.
std::string escape_text(std::string_view text);

// Returns `text` with only the bytes that are no valid UTF-8 as \xHH: valid
// text, its control characters left to the format's own escapes (JSON's).
std::string escape_invalid_utf8(std::string_view text);

// Returns escape_text(text) in single quotes, for a message.
std::string quote_text(std::string_view text);

// Returns `text` as one word for a POSIX shell to read back as it is: as
// it is when it holds only letters, digits and "%+,-./:=@_~" (and is not
// empty); else in single quotes, an inner one as '\''; and when it holds
// a control byte or a byte that is no valid UTF-8, so that it cannot
// drive a terminal, as $'...' with those as \xHH (bash, zsh, ksh).
std::string shell_word(std::string_view text);

// Returns `field` for a CSV line: as it is, or in double quotes (inner ones
// doubled) when it holds a comma, a double quote or a line break.
std::string csv_field(std::string_view field);

// Returns `text` as csv_field has it, its control bytes and bytes that are
// no valid UTF-8 as escape_text() shows them but for the tab, the line feed
// and the carriage return, which stay as they are (in quotes, the last two).
std::string csv_text(std::string_view text);

// Appends `text` to *out as a JSON string in double quotes, escaped as the
// JSON library's writer escapes it: '"', '\\' and control bytes, the last as
// \b, \t, \n, \f, \r or \u00XX.
void append_json_string(std::string_view text, std::string* out);

// Returns `text` for XML character data or an attribute value: '&', '<', '>'
// and '"' as entities; each character that an XML 1.0 document may not carry
// (control characters but the tab, U+FFFE, U+FFFF) and each byte that is no
// valid UTF-8 as '?'. Line breaks and 0x7F, which XML would carry, are '?'
// too: a label is one line.
std::string xml_text(std::string_view text);

#endif  // SCENARIOS_COMMON_TEXT_ESCAPE_H_
