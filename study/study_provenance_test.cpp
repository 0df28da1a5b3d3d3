/*
 * Compares each form of the provenance with its exact text, so a change in wording, order or
 * spacing fails here. Most cases share a fixed record of two folders, the second named with
 * characters that JSON, XML and captions each treat differently. The version is checked against
 * the build's own constants instead, as it varies from build to build.
 */
#include "study/study_provenance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/build_version.h"

namespace {

// The version has no commit, so the caption shows it whole; span_rule stays at its default, which
// the expected texts spell out.
StudyProvenance two_folders() {
  StudyProvenance p;
  p.version = "1.2.3";
  p.min_overlap = 0.5;
  p.sources = {{"a", "crc32:0000abcd"}, {"b\"|&\n", "crc32:ffff0000"}};
  return p;
}

}  // namespace

// A study gives the version as --version does: the release, and the commit
// in brackets after it when built from git.
TEST(StudyProvenance, TheBuildsVersionAndCommit) {
  const std::string release = kScenariosVersion;
  const std::string commit = kScenariosCommit;
  EXPECT_EQ(study_provenance(0, {}).version, kScenariosVersionLine);
  // Both kinds of build pass: an empty commit must leave no brackets behind.
  EXPECT_EQ(kScenariosVersionLine,
            commit.empty() ? release : release + " (" + commit + ")");
  // A bracket, space or line feed inside the commit would blur where it starts and ends in the
  // version line.
  EXPECT_EQ(commit.find_first_of(" ()\n"), std::string::npos) << commit;
}

// A caption names the release, the commit being in the metadata: a line of
// a paper's figure does not change with each commit.
TEST(StudyProvenance, CaptionWithoutTheCommit) {
  StudyProvenance p;
  p.version = "1.2.3 (v1.2.3-4-gabcdef0-dirty)";
  p.sources = {{"a", "crc32:0000abcd"}};
  // min_overlap is left at its default and prints as a bare 0, with no decimals.
  EXPECT_EQ(provenance_caption(p),
            "scenarios 1.2.3, --min-overlap 0, span: each task's simtime, "
            "grid crc32:0000abcd of a");
  // The JSON must still carry the commit that the caption leaves out.
  EXPECT_NE(provenance_json(p).find("\"1.2.3 (v1.2.3-4-gabcdef0-dirty)\""),
            std::string::npos);
}

TEST(StudyProvenance, EveryFormOfIt) {
  const StudyProvenance p = two_folders();
  // In JSON the quote and the line feed of the second name are escaped, while "|" and "&" stay as
  // they are.
  EXPECT_EQ(provenance_json(p),
            "{\"version\": \"1.2.3\", \"min_overlap\": 0.5, \"span_rule\": "
            "\"each task's simtime\", \"studies\": [{\"study\": \"a\", "
            "\"grid_crc32\": \"crc32:0000abcd\"}, {\"study\": \"b\\\"|&\\n\", "
            "\"grid_crc32\": \"crc32:ffff0000\"}]}");
  // The line feed after the array goes, but those inside it stay.
  EXPECT_EQ(json_with_provenance(p, "[\n  {\"x\": 1}\n]\n"),
            "{\"metadata\": " + provenance_json(p) +
                ",\n\"rows\": [\n  {\"x\": 1}\n]}\n");
  // The caption escapes the same name by another rule: the quote stays plain and the line feed
  // turns into \x0A.
  EXPECT_EQ(provenance_caption(p),
            "scenarios 1.2.3, --min-overlap 0.5, span: each task's simtime, "
            "grid crc32:0000abcd of a; crc32:ffff0000 of b\"|&\\x0A");
  // The metadata right after the start tag, as XML text.
  EXPECT_EQ(svg_with_provenance(p,
                                "<?xml version=\"1.0\"?>\n<svg a=\"b\">\n"
                                "<rect/>\n</svg>\n"),
            "<?xml version=\"1.0\"?>\n<svg a=\"b\">\n<metadata>{&quot;version"
            "&quot;: &quot;1.2.3&quot;, &quot;min_overlap&quot;: 0.5, "
            "&quot;span_rule&quot;: &quot;each task's simtime&quot;, "
            "&quot;studies&quot;: [{&quot;study&quot;: &quot;a&quot;, "
            "&quot;grid_crc32&quot;: &quot;crc32:0000abcd&quot;}, "
            "{&quot;study&quot;: &quot;b\\&quot;|&amp;\\n&quot;, "
            "&quot;grid_crc32&quot;: &quot;crc32:ffff0000&quot;}]}"
            "</metadata>\n<rect/>\n</svg>\n");
  // Text with no svg tag has no place for the element and comes back unchanged.
  EXPECT_EQ(svg_with_provenance(p, "not a picture"), "not a picture");
}

TEST(StudyProvenance, ColumnsNameEachRowsOwnGrid) {
  StudyTable table;
  table.names = {"file"};
  table.rows = {{{StudyCell::kText, "x", 0}}, {{StudyCell::kText, "y", 0}}};
  // The indices are crossed on purpose: code that took the row's own number as its source would
  // swap the two checksums and fail.
  add_provenance_columns(two_folders(), {1, 0}, &table);
  std::vector<std::string> notes;
  EXPECT_EQ(render_study_table(table, ReportFormat::kCsv, &notes),
            "file,min_overlap,span_rule,version,grid_crc32\n"
            "x,0.5,each task's simtime,1.2.3,crc32:ffff0000\n"
            "y,0.5,each task's simtime,1.2.3,crc32:0000abcd\n");
}
