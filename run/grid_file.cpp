/*
 * Turns grid text into a SweepGrid and back. Each line that is neither blank nor a comment goes to
 * read_setting, which splits it at '=' and looks the name up among the word settings, then among
 * the parameters. Both ways mark the setting as given, so a second one in the same grid is
 * refused. override_grid goes by the same marks to lay one grid over another, which is how a
 * setting already given can be replaced.
 */
#include "run/grid_file.h"

#include "common/text_escape.h"

namespace {

// A setting that takes one of a few words, and where a grid keeps it.
struct WordSetting {
  const char* name;
  const char* words[3];  // what it takes, at most three; null past the last
  const char* refusal;   // why another word is refused
  // Points to the flag in SweepGrid, so that read_word can test and set it for any row.
  bool SweepGrid::*given;
  void (*set)(size_t word, SweepGrid* grid);  // the index of its word
};

// Each function knows a word by its place in the row, so the two must change together: for
// "compress", 0 is zstd, 1 is gzip and the rest none.
const WordSetting kWordSettings[] = {
    {"seeds",
     {"independent", "same"},
     "neither independent nor same",
     &SweepGrid::seeds_given,
     [](size_t word, SweepGrid* grid) {
       grid->seeds = word == 1 ? SeedMode::kSame : SeedMode::kIndependent;
     }},
    {"compress",
     {"zstd", "gzip", "none"},
     "not one of zstd, gzip, none",
     &SweepGrid::compression_given,
     [](size_t word, SweepGrid* grid) {
       grid->compression = word == 0   ? Compression::kZstd
                           : word == 1 ? Compression::kGzip
                                       : Compression::kNone;
     }},
    {"documents",
     {"keep", "none"},
     "neither keep nor none",
     &SweepGrid::documents_given,
     [](size_t word, SweepGrid* grid) { grid->keep_documents = word == 0; }},
};

// The names a setting may have: the parameters', then the others'.
std::string setting_names() {
  std::string names;
  for (const GridParameter& parameter : kParameters) {
    names += names.empty() ? "" : ", ";
    names += parameter.name;
  }
  for (const WordSetting& setting : kWordSettings) {
    // Needs no test for the first name, as the parameters already stand before it.
    names += ", ";
    names += setting.name;
  }
  return names;
}

bool read_word(const WordSetting& setting, std::string_view word,
               SweepGrid* grid, std::string* err) {
  // Checked before the word itself, so a second "compress = xz" is reported as given twice, not as
  // a bad word.
  if (grid->*setting.given) {
    *err = std::string(setting.name) + ": given twice";
    return false;
  }
  // The null test must come before the comparison, which cannot take a null pointer. Words match
  // exactly, so "GZIP" is refused.
  for (size_t w = 0; w < 3 && setting.words[w] != nullptr; ++w) {
    if (word != setting.words[w]) continue;
    setting.set(w, grid);
    grid->*setting.given = true;
    return true;
  }
  *err = std::string(setting.name) + ": " + setting.refusal + ": " +
         quote_text(word);
  return false;
}

}  // namespace

bool read_setting(std::string_view setting, SweepGrid* grid, std::string* err) {
  // Only the first '=' splits; later ones belong to the values.
  const size_t equals = setting.find('=');
  if (equals == std::string_view::npos) {
    *err = "not a setting NAME=VALUES: " + quote_text(setting);
    return false;
  }
  const std::string_view name = trim_blanks(setting.substr(0, equals));
  const std::string_view values = trim_blanks(setting.substr(equals + 1));
  for (const WordSetting& word_setting : kWordSettings) {
    if (name == word_setting.name) {
      return read_word(word_setting, values, grid, err);
    }
  }
  const int p = parameter_index(name);
  if (p < 0) {
    *err = "no parameter is called " + quote_text(name) +
           " (the parameters: " + setting_names() + ")";
    return false;
  }
  if (grid->given[p]) {
    *err = std::string(kParameters[p].name) + ": given twice";
    return false;
  }
  if (!parse_values(kParameters[p], values, &grid->values[p], err)) {
    return false;
  }
  // Set only after the values have been parsed, so a refused setting does not count as given.
  grid->given[p] = true;
  return true;
}

bool read_grid_text(std::string_view text, const std::string& source,
                    SweepGrid* grid, std::string* err) {
  // Some editors begin a UTF-8 file with a byte-order mark: it is no name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Without a '\n' left, `end` is npos and the line is all the remaining text.
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counts skipped lines too, so that messages give the line number an editor shows.
    ++line_number;
    // A line end of "\r\n", as some editors write, is a line end too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Must follow the removal of '\r': a line of blanks before "\r\n" would otherwise not come out
    // empty and would be refused as a setting.
    line = trim_blanks(line);
    // '#' starts a comment only as the first character after blanks; later in a line it is part of
    // the setting.
    if (line.empty() || line[0] == '#') continue;
    // Reading ends at the first bad line, and *grid keeps the settings read before it.
    if (!read_setting(line, grid, err)) {
      *err = source + ":" + std::to_string(line_number) + ": " + *err;
      return false;
    }
  }
  return true;
}

void override_grid(const SweepGrid& over, SweepGrid* grid) {
  for (size_t p = 0; p < kParameterCount; ++p) {
    // What `over` was not given holds mere defaults, which must not replace the grid's own values.
    if (!over.given[p]) continue;
    grid->values[p] = over.values[p];
    grid->given[p] = true;
  }
  if (over.seeds_given) {
    grid->seeds = over.seeds;
    grid->seeds_given = true;
  }
  if (over.compression_given) {
    grid->compression = over.compression;
    grid->compression_given = true;
  }
  if (over.documents_given) {
    grid->keep_documents = over.keep_documents;
    grid->documents_given = true;
  }
}

std::string grid_text(const SweepGrid& grid) {
  std::string text;
  // Writes each parameter's values without looking at `given`.
  for (size_t p = 0; p < kParameterCount; ++p) {
    text += kParameters[p].name;
    text += " = ";
    text += values_text(kParameters[p], grid.values[p]);
    text += '\n';
  }
  text += grid.seeds == SeedMode::kSame ? "seeds = same\n"
                                        : "seeds = independent\n";
  text += std::string("compress = ") +
          (grid.compression == Compression::kZstd   ? "zstd"
           : grid.compression == Compression::kGzip ? "gzip"
                                                    : "none") +
          "\n";
  // Can be left out otherwise, because keep_documents is true by default and so reads back the
  // same.
  if (!grid.keep_documents) text += "documents = none\n";
  return text;
}

std::string example_grid_text() {
  // The tests read this text with read_grid_text, so explanations must stay behind '#'. A ')'
  // followed directly by a double quote would end the raw string.
  return R"(# A scenario-sweep grid: one setting a line, NAME = VALUES, where VALUES is
# one value, a list (1, 2, 5) or, for whole numbers, a range (1..200) or a
# list of both. Every parameter needs a value: none has a default.
# Run it with: scenario-sweep run --grid FILE --out DIR

# The grid's seeds. With "seeds = independent" each grid point derives seeds
# of its own from these; with "seeds = same" they are the generator's seeds
# at every point.
seed = 1..10
# The simulated time span; every schedule covers it.
simtime = 25
# The wake-up period and the length of each wake-up (at most the period).
wakeupevery = 10
wakeupfor = 4
# Nodes per scenario; node 0 is the sender.
n_nodes = 2
# The document's "extended" and every node's "use_hint": true or false.
extended = true
hint = false
# Power in the radio's states off, on, receive and transmit.
poff = 0
pon = 2.5
prx = 0.00002
ptx = 1.5e-7
# Every node's data size, the bit rate (text, as the simulator reads it), the
# hint size and the latency.
datasize = 32
bitrate = 250kbps
hintsize = 16
latency = 0.5

# independent (each point its own seeds) or same (common random numbers).
seeds = independent
# How each document is stored: zstd, gzip or none.
compress = zstd
)";
}
