/*
 * Gathers a study's version, overlap and grid checksums into one record and writes it out in
 * several forms. The JSON object is the base: the rows document embeds it whole, the picture form
 * reopens it to add a command, and the SVG form escapes that result as XML text. The caption and
 * the table columns read the record directly. Nothing is computed from the sources here, so their
 * checksums must be filled in before the record is built.
 */
#include "study/study_provenance.h"

#include <cstdint>

#include "common/build_version.h"
#include "common/shortest_real.h"
#include "common/text_escape.h"
#include "run/sweep_folder.h"
#include "run/sweep_manifest.h"

// *checksum is written only after the file has been read, so a failure leaves the caller's string
// as it was.
bool grid_checksum(const std::string& dir, std::string* checksum,
                   std::string* err) {
  uint64_t bytes = 0;
  uint32_t crc = 0;
  if (!checksum_file(dir + "/" + kIdentityFile, &bytes, &crc, err)) {
    return false;
  }
  *checksum = "crc32:" + crc32_text(crc);
  return true;
}

// span_rule is not set here and keeps the default of its declaration.
StudyProvenance study_provenance(double min_overlap,
                                 std::vector<StudySource> sources) {
  StudyProvenance provenance;
  provenance.version = kScenariosVersionLine;
  provenance.min_overlap = min_overlap;
  provenance.sources = std::move(sources);
  return provenance;
}

void add_provenance_columns(const StudyProvenance& provenance,
                            const std::vector<size_t>& row_source,
                            StudyTable* table) {
  for (const char* name :
       {"min_overlap", "span_rule", "version", "grid_crc32"}) {
    table->names.push_back(name);
  }
  for (size_t r = 0; r < table->rows.size(); ++r) {
    std::vector<StudyCell>& row = table->rows[r];
    row.reserve(row.size() + 4);  // no more room than the row needs
    // These four cells follow the order of the names added above, since a cell belongs to its
    // column by position alone.
    row.push_back({StudyCell::kReal, "", provenance.min_overlap});
    row.push_back({StudyCell::kText, provenance.span_rule, 0});
    row.push_back({StudyCell::kText, provenance.version, 0});
    // Rows may come in any order of sources: with row_source {1, 0} the first row gets the second
    // source's checksum.
    row.push_back(
        {StudyCell::kText, provenance.sources[row_source[r]].grid_crc32, 0});
  }
}

std::string provenance_json(const StudyProvenance& provenance) {
  std::string out = "{\"version\": ";
  append_json_string(provenance.version, &out);
  out += ", \"min_overlap\": " + shortest_real(provenance.min_overlap) +
         ", \"span_rule\": ";
  append_json_string(provenance.span_rule, &out);
  out += ", \"studies\": [";
  for (size_t s = 0; s < provenance.sources.size(); ++s) {
    // The separator goes before each entry but the first, so no sources give an empty array.
    out += s == 0 ? "{\"study\": " : ", {\"study\": ";
    // JSON text must be valid UTF-8 and a name may hold other bytes, so those are escaped first;
    // quotes and line feeds are left to the JSON step.
    append_json_string(escape_invalid_utf8(provenance.sources[s].name), &out);
    out += ", \"grid_crc32\": ";
    append_json_string(provenance.sources[s].grid_crc32, &out);
    out += "}";
  }
  return out + "]}";
}

std::string json_with_provenance(const StudyProvenance& provenance,
                                 const std::string& rows_json) {
  // Trailing line feeds are dropped so that the closing brace comes right after the array:
  // "[...]\n" ends as "]}\n".
  std::string rows = rows_json;
  while (!rows.empty() && rows.back() == '\n') rows.pop_back();
  return "{\"metadata\": " + provenance_json(provenance) +
         ",\n\"rows\": " + rows + "}\n";
}

// Without " (" in the version, find gives npos and substr keeps the whole text.
std::string provenance_caption(const StudyProvenance& provenance) {
  // The release alone: the commit is in the picture's metadata.
  const std::string release =
      provenance.version.substr(0, provenance.version.find(" ("));
  std::string caption = "scenarios " + release + ", --min-overlap " +
                        shortest_real(provenance.min_overlap) +
                        ", span: " + provenance.span_rule + ", grid";
  for (size_t s = 0; s < provenance.sources.size(); ++s) {
    // escape_text keeps the caption on one line: a line feed in a name becomes \x0A.
    caption += (s == 0 ? " " : "; ") + provenance.sources[s].grid_crc32 +
               " of " + escape_text(provenance.sources[s].name);
  }
  return caption;
}

std::string picture_json(const StudyProvenance& provenance,
                         const std::string& command) {
  std::string json = provenance_json(provenance);
  if (command.empty()) return json;
  // This relies on provenance_json ending in its brace, with no line feed after it.
  json.pop_back();  // its closing brace
  json += ", \"command\": ";
  append_json_string(escape_invalid_utf8(command), &json);
  return json + "}";
}

std::string svg_with_provenance(const StudyProvenance& provenance,
                                std::string svg, const std::string& command) {
  // Searching from "<svg" passes over an XML declaration's own ">". A missing tag carries npos
  // into `end`, so one test covers both failures.
  const size_t start = svg.find("<svg");
  const size_t end = start == std::string::npos ? start : svg.find('>', start);
  if (end == std::string::npos) return svg;
  // The JSON is full of quotes and may hold "&" or "<" from a name or the command; unescaped,
  // these could break the markup.
  svg.insert(end + 1, "\n<metadata>" +
                          xml_text(picture_json(provenance, command)) +
                          "</metadata>");
  return svg;
}
