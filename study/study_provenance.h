// What a study's output was made from: the tool's version, the rule of a
// meeting and of the span, and the checksum of each sweep folder's grid; as
// table columns, a JSON object, a caption and an SVG metadata element.
#ifndef SCENARIOS_STUDY_STUDY_PROVENANCE_H_
#define SCENARIOS_STUDY_STUDY_PROVENANCE_H_

#include <string>
#include <vector>

#include "study/study_table.h"

// One sweep folder of a study: its name (as given, or --name's) and the
// checksum of its sweep.txt, "crc32:" and eight hexadecimal digits.
struct StudySource {
  std::string name;
  std::string grid_crc32;
};

struct StudyProvenance {
  std::string version;  // as --version gives it, commit and all
  double min_overlap = 0;
  std::string span_rule = "each task's simtime";
  std::vector<StudySource> sources;
};

// Returns "crc32:" and the CRC-32 of the bytes of `dir`'s sweep.txt in
// *checksum. Returns false and fills *err when it cannot be read.
bool grid_checksum(const std::string& dir, std::string* checksum,
                   std::string* err);

// Returns the provenance of a study of `sources` with `min_overlap`, this
// build's version and the span of each task's simtime.
StudyProvenance study_provenance(double min_overlap,
                                 std::vector<StudySource> sources);

// Appends the columns min_overlap, span_rule, version and grid_crc32 to
// `table`, row r from the source sources[row_source[r]].
// REQUIRES: row_source has a valid index for each row.
void add_provenance_columns(const StudyProvenance& provenance,
                            const std::vector<size_t>& row_source,
                            StudyTable* table);

// Returns the provenance as a JSON object on one line: version,
// min_overlap, span_rule and studies, an array of {study, grid_crc32}.
std::string provenance_json(const StudyProvenance& provenance);

// Returns `rows_json` (a JSON array) as {"metadata": the provenance,
// "rows": the array}, ending with a line feed.
std::string json_with_provenance(const StudyProvenance& provenance,
                                 const std::string& rows_json);

// Returns one sentence for a picture's caption: "scenarios 1.1.0,
// --min-overlap 0, span: each task's simtime, grid crc32:... of study",
// the version without the commit that follows it in brackets.
std::string provenance_caption(const StudyProvenance& provenance);

// Returns provenance_json() with, where `command` is not empty, the command
// line that made the picture last ("command": "scenario-sweep plot ...").
std::string picture_json(const StudyProvenance& provenance,
                         const std::string& command);

// Returns `svg` with a <metadata> element, holding picture_json() as XML
// text, just after its <svg ...> start tag; `svg` as it is without one.
std::string svg_with_provenance(const StudyProvenance& provenance,
                                std::string svg,
                                const std::string& command = "");

#endif  // SCENARIOS_STUDY_STUDY_PROVENANCE_H_
