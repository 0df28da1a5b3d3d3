/*
 * Turns the SYNOPSIS of a roff page and a usage text into lines that can be compared.
 * man_synopsis() passes each source line to line_text(), which splits a macro's words with
 * arguments() and resolves escapes and fonts with printed(); usage_synopsis() joins and cuts plain
 * lines. Both finish with squeeze(), so spacing cannot make them differ, and named_options() picks
 * the options out of such a line.
 */
#include "tests/man_synopsis.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// Returns `text` with runs of blanks as one, none at either end.
std::string squeeze(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank is added only after some other character, so none can lead and at most one can
      // trail, which is removed after the loop.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Returns a piece of roff text as it prints: \- as '-', \e as '\', \fI to
// the next font change in capitals.
std::string printed(const std::string& roff, bool italic) {
  std::string out;
  for (size_t i = 0; i < roff.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      out += italic ? static_cast<char>(
                          std::toupper(static_cast<unsigned char>(roff[i])))
                    : roff[i];
      continue;
    }
    const char next = roff[++i];
    if (next == 'f' && i + 1 < roff.size()) {
      italic = roff[++i] == 'I';
    } else if (next == 'e') {
      out += '\\';
    } else if (next != '&') {
      out += next;  // \- and "\ "
    }
  }
  return out;
}

// Returns a macro's arguments: split at blanks, "quoted" ones whole.
std::vector<std::string> arguments(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == '"') {
      const size_t end = text.find('"', i + 1);
      words.push_back(text.substr(i + 1, end - i - 1));
      // Without a closing quote the word takes the rest of the text and the loop ends.
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      const size_t end = std::min(text.find(' ', i), text.size());
      words.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// Returns one line of the page as it prints.
std::string line_text(const std::string& line) {
  if (line.empty() || line[0] != '.') return printed(line, false);
  const size_t blank = std::min(line.find(' '), line.size());
  const std::string macro = line.substr(1, blank - 1);
  const std::vector<std::string> words =
      arguments(blank < line.size() ? line.substr(blank + 1) : "");
  std::string out;
  if (macro == "B" || macro == "I") {
    for (const std::string& word : words) {
      out += (out.empty() ? "" : " ") + printed(word, macro == "I");
    }
    return out;
  }
  // .BR, .RI, .IR...: the fonts alternate, the words touch.
  for (size_t i = 0; i < words.size(); ++i) {
    // The macro's letters are used in turn, from the first again when they run out: .RI with
    // "[\-\-span ", t and ] gives "[--span T]", only the second word being italic.
    out += printed(words[i], macro[i % macro.size()] == 'I');
  }
  return out;
}

}  // namespace

std::vector<std::string> man_synopsis(const std::string& text) {
  std::vector<std::string> commands;
  std::istringstream lines(text);
  std::string line, command;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (line.rfind(".SH", 0) == 0) {
      // The next heading ends the section, so later parts of the page are not read.
      if (inside) break;
      inside = line == ".SH SYNOPSIS";
    } else if (inside && line == ".br") {
      commands.push_back(squeeze(command));
      command.clear();
    } else if (inside) {
      command += " " + line_text(line);
    }
  }
  // The last command has no .br after it; the check keeps a closing .br from adding an empty one.
  if (!squeeze(command).empty()) commands.push_back(squeeze(command));
  return commands;
}

std::vector<std::string> usage_synopsis(const std::string& usage) {
  std::vector<std::string> commands;
  std::istringstream lines(usage);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t first = line.find_first_not_of(' ');
    // "Usage: " is seven characters wide, so a further command lines up at column 7 and a deeper
    // line continues the one above.
    if (line.rfind("Usage: ", 0) == 0 || first == 7) {
      commands.push_back("");
    } else if (first == std::string::npos || first < 7 || commands.empty()) {
      break;
    }
    commands.back() += " " + line.substr(line.rfind("Usage: ", 0) == 0 ? 7 : 0);
  }
  for (std::string& command : commands) {
    // The cut comes after the lines are joined, so it also works when the redirection stands on a
    // continuation line.
    command = squeeze(command.substr(0, command.find(" > ")));
  }
  return commands;
}

std::vector<std::string> named_options(const std::string& synopsis) {
  std::vector<std::string> names;
  for (size_t i = 0; i < synopsis.size(); ++i) {
    // The character before the dash decides: the one in "re-run" starts nothing, while
    // "[-h|--help]" gives "-h" and "--help".
    const bool starts = synopsis[i] == '-' &&
                        (i == 0 || std::string(" [(|").find(synopsis[i - 1]) !=
                                       std::string::npos);
    if (!starts) continue;
    const size_t end =
        std::min(synopsis.find_first_of(" ]|[)", i), synopsis.size());
    names.push_back(synopsis.substr(i, end - i));
    // The loop's own step then passes the delimiter, which the next round still sees as the
    // preceding character.
    i = end;
  }
  return names;
}

std::string source_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
