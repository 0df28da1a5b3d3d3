/*
 * Checks the study's tables from the cells up to the rendered text. Most tests fill a StudyTable
 * by hand, render it and compare the exact text and the notes. Others start earlier: one plans a
 * sweep from grid text and takes task_table() and group_table() over its results, another gives
 * group_table() one group whose survival curves were worked out by hand. The tests share small
 * helpers that build a real cell, find a line, read CSV back and make a table full of special
 * characters. Each test makes its own tables and notes, so their order does not matter.
 */
#include "study/study_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "run/grid_file.h"
#include "run/grid_tasks.h"
#include "run/sweep_plan.h"
#include "study/study_groups.h"
#include "study/study_results.h"
#include "tests/test_kit.h"

namespace {

// The text stays empty because a real is written from its number alone, unlike a given number,
// which is written from its text.
StudyCell real(double value) { return {StudyCell::kReal, "", value}; }

// The line of `text` that begins with `start`, or "".
std::string line_of(const std::string& text, const std::string& start) {
  // The search includes the line feed before the line, so `start` matches only at a line's
  // beginning and the text's first line, the head of a CSV, is never found.
  const size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  // The length leaves out both line feeds: in "a\nbc\n", `at` is 1 and the next line feed is at 4,
  // so 4 - 1 - 1 = 2 characters, "bc". Without a later line feed the length is huge and substr()
  // stops at the text's end.
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// Reads `text` as RFC 4180 has CSV: records ended by a line feed (or CR
// LF), fields apart by commas, a field in double quotes taking commas,
// line breaks and doubled quotes as they are. Fails the test on a quote
// that does not close or is not followed by a comma or the record's end.
std::vector<std::vector<std::string>> read_rfc4180(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  // `quoted` holds while the reader is inside quotes, where separators are plain characters.
  // `after_quote` holds from a closing quote to the next separator, and any other character met
  // then fails the test.
  bool quoted = false, after_quote = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        // A doubled quote stands for one quote in the field. The second is skipped here, as it
        // would otherwise be taken for the closing one.
        field += '"';
        ++at;
      } else {
        quoted = false;
        after_quote = true;
      }
      continue;
    }
    // A carriage return ends a record only when a line feed follows. One by itself falls through
    // and becomes part of the field.
    if (c == ',' || c == '\n' ||
        (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
      record.push_back(field);
      field.clear();
      after_quote = false;
      // Steps onto the line feed of a CR LF, so that the pair ends one record and not two.
      if (c == '\r') ++at;
      // A comma ends the field alone, a line break the record too. The clear() is needed because a
      // vector that was moved from has no specified content.
      if (c != ',') records.push_back(std::move(record)), record.clear();
      continue;
    }
    EXPECT_FALSE(after_quote) << "text after a closing quote at " << at;
    // A quote opens a quoted field only as its first character; further in, it is kept as an
    // ordinary character.
    if (c == '"' && field.empty()) {
      quoted = true;
    } else {
      field += c;
    }
  }
  EXPECT_FALSE(quoted) << "a quote not closed";
  // Each line feed outside quotes empties both, so anything left over here means that the last
  // record was not ended.
  EXPECT_TRUE(field.empty() && record.empty()) << "no line feed at the end";
  return records;
}

}  // namespace

TEST(StudyTable, CsvTextReadsBackAsItWas) {
  // Each text cell as an RFC 4180 reader reads it back: line breaks kept
  // in quotes, so that "\x0A" as written stays apart from a line feed.
  const struct {
    std::string text;
    std::string read;  // what the reader gets back
  } rows[] = {
      {"a,b", "a,b"},                                              // 0
      {"say \"hi\"", "say \"hi\""},                                // 1
      {"line\nfeed", "line\nfeed"},                                // 2
      {"carriage\rreturn", "carriage\rreturn"},                    // 3
      {"cr lf\r\n", "cr lf\r\n"},                                  // 4
      {"\\x0A", "\\x0A"},                                          // 5
      {"all, \"of\"\n\r\\x0A them", "all, \"of\"\n\r\\x0A them"},  // 6
      {"\"", "\""},                                                // 7
      {"", ""},                                                    // 8
      // The controls that could drive a terminal are shown, as elsewhere.
      {"\x1b]0;x\a", "\\x1B]0;x\\x07"},  // 9
  };
  StudyTable table;
  table.names = {"file", "n"};
  for (const auto& row : rows) {
    // The number after the text shows that the text's field ended where it should: a comma or
    // quote that leaked out would shift or spoil the "1".
    table.rows.push_back({{StudyCell::kText, row.text, 0}, real(1)});
  }
  std::vector<std::string> notes;
  // Comparing what a reader gets back, not the raw text, leaves the writer free to choose which
  // fields it quotes.
  const auto records =
      read_rfc4180(render_study_table(table, ReportFormat::kCsv, &notes));
  // The count includes the head. A line break that was not held in quotes would add a record and
  // fail here, before the loop indexes the records.
  ASSERT_EQ(records.size(), 1 + sizeof rows / sizeof rows[0]);
  EXPECT_EQ(records[0], (std::vector<std::string>{"file", "n"}));
  for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
    EXPECT_EQ(records[row + 1], (std::vector<std::string>{rows[row].read, "1"}))
        << "row " << row;
  }
}

TEST(StudyTable, NumbersJsonCannotHoldAreNullAndSaidWhy) {
  StudyTable table;
  table.names = {"a", "b", "c"};
  // 1e300 is large but finite, so it must stay a number in JSON, while the infinities and the
  // not-a-number become null.
  table.rows = {{real(1.5), real(INFINITY), real(-INFINITY)},
                {real(NAN), real(0.25), real(1e300)}};
  std::vector<std::string> notes;
  EXPECT_EQ(render_study_table(table, ReportFormat::kJson, &notes),
            "[\n  {\"a\": 1.5, \"b\": null, \"c\": null},\n"
            "  {\"a\": null, \"b\": 0.25, \"c\": 1e+300}\n]\n");
  // A note's path gives the row, counted from 0 without the head, and then the column's name. The
  // notes come row by row, in the order of the columns.
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "/0/b: inf (beyond the range of a double) is written "
                       "as null",
                       "/0/c: -inf (beyond the range of a double) is written "
                       "as null",
                       "/1/a: nan (not a number) is written as null"}));
  // CSV and the table say what they hold, and need no note.
  notes.clear();
  EXPECT_EQ(render_study_table(table, ReportFormat::kCsv, &notes),
            "a,b,c\n1.5,inf,-inf\nnan,0.25,1e+300\n");
  EXPECT_EQ(render_study_table(table, ReportFormat::kTable, &notes),
            "a    b     c\n"
            "1.5   inf    -inf\n"
            "nan  0.25  1e+300\n");
  EXPECT_TRUE(notes.empty());
}

// Follows number texts in unusual but accepted forms ("2.50", "+2.", ".5") from the settings to
// the tables. A table that printed the parsed values instead would lose the trailing zero, the
// plus sign or the bare point.
TEST(StudyTable, ParametersAsTheGeneratorGotThem) {
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  SweepGrid over;
  for (const char* setting :
       {"seed=1", "ptx=1.5e-7", "pon=2.50", "poff=1e0", "latency=.5", "prx=+2.",
        "extended=true,false", "bitrate=1 Mb/s"}) {
    ASSERT_TRUE(read_setting(setting, &over, &err)) << setting << ": " << err;
  }
  // The settings replace the example's values. Only `extended` keeps two values, so the plan has a
  // task for each, and the file names tell them apart by it.
  override_grid(over, &grid);
  std::vector<SweepTask> tasks;
  const MemoryLimit plenty = {uint64_t{1} << 34, "physical memory", 0};
  ASSERT_TRUE(plan_sweep(grid, plenty, &tasks, &err)) << err;
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    // The results point into `tasks`, so that vector must neither grow nor go away while they are
    // in use.
    results[i].task = &tasks[i];
    results[i].status = "missing";
  }
  std::vector<std::string> notes;
  const StudyTable table = task_table(grid, results);
  const std::string csv = render_study_table(table, ReportFormat::kCsv, &notes);
  // grid_seed is the 1 that was set, but the next column is the seed handed to the generator,
  // which the plan works out; the test takes it from the task. The 0.4 after the fifteen
  // parameters is the duty cycle.
  const std::string row =
      "extended-true.json.zst,missing,1," + std::to_string(tasks[0].seed) +
      ",25,10,4,2,true,false,1e0,2.50,+2.,1.5e-7,32,1 Mb/s,16,.5,0.4,";
  // rfind() from position 0 can only match at the beginning, so this asks whether the line starts
  // with `row`, whatever figures follow.
  EXPECT_EQ(line_of(csv, "extended-true").rfind(row, 0), 0u) << csv;
  const std::string json =
      render_study_table(table, ReportFormat::kJson, &notes);
  // JSON keeps the digits of "1e0" and "2.50" but must mend "+2." to 2 and ".5" to 0.5, which it
  // could not read. Flags stand bare, while the bitrate, which has a unit, is a string.
  for (const char* member :
       {"\"extended\": true, \"hint\": false, \"poff\": 1e0, \"pon\": 2.50, "
        "\"prx\": 2, \"ptx\": 1.5e-7, \"datasize\": 32, "
        "\"bitrate\": \"1 Mb/s\", \"hintsize\": 16, \"latency\": 0.5,",
        "\"extended\": false,"}) {
    EXPECT_NE(json.find(member), std::string::npos) << member << "\n" << json;
  }
  const std::string aligned =
      render_study_table(table, ReportFormat::kTable, &notes);
  EXPECT_NE(aligned.find(
                "  true      false   1e0  2.50  +2.  1.5e-7        32  1 Mb/s"),
            std::string::npos)
      << aligned;
  // The groups too.
  std::vector<size_t> params;
  // The row expected below has no seed: it starts with the fourteen other parameters and the duty
  // cycle. Then come 0 documents and 1 without figures, as the group's only task is missing.
  ASSERT_TRUE(parse_group_by("", &params, &err));
  const std::string groups = render_study_table(
      group_table(grid, group_results(grid, results, params), params),
      ReportFormat::kCsv, &notes);
  EXPECT_NE(groups.find("\n25,10,4,2,true,false,1e0,2.50,+2.,1.5e-7,32,1 Mb/s,"
                        "16,.5,0.4,0,1,"),
            std::string::npos)
      << groups;
  // The figures that a missing task lacks are absent cells, which are null in JSON without a note;
  // only infinities and not-a-numbers earn one.
  EXPECT_TRUE(notes.empty());
}

TEST(StudyTable, EveryRealTheGridAdmitsIsAJsonNumber) {
  // Each form of a decimal real that the grid reads, and its JSON number:
  // the same digits and value, without what JSON has no room for.
  const struct {
    const char* given;
    const char* json;
  } kRows[] = {
      {"2.50", "2.50"},   {"1.5e-7", "1.5e-7"}, {"1E+5", "1E+5"},
      {"-0", "-0"},       {"+3", "3"},          {"1.", "1"},
      {".5", "0.5"},      {"-.5e3", "-0.5e3"},  {"+.25", "0.25"},
      {"007.50", "7.50"}, {"00", "0"},          {"-00.0", "-0.0"},
      {"1.e5", "1e5"},    {"0.001", "0.001"},   {"-1.e-0", "-1e-0"},
      {"000123", "123"},
  };
  for (const auto& row : kRows) {
    ParameterValue value;
    std::vector<ParameterValue> parsed;
    std::string err;
    // Makes sure that the grid does accept the text, so that each row is a form that can reach a
    // table.
    ASSERT_TRUE(
        parse_values({"pon", ValueKind::kReal}, row.given, &parsed, &err))
        << row.given << ": " << err;
    StudyTable table;
    table.names = {"pon"};
    // The cell's number is left at 0 on purpose: the expected digits can then come only from its
    // text.
    table.rows = {{{StudyCell::kGivenNumber, row.given, 0}}};
    std::vector<std::string> notes;
    // For example, "007.50" loses its leading zeros but keeps the last one, "-.5e3" gains a 0
    // before the point, and "1.e5" loses a point that no digit follows.
    EXPECT_EQ(render_study_table(table, ReportFormat::kJson, &notes),
              std::string("[\n  {\"pon\": ") + row.json + "}\n]\n")
        << row.given;
    EXPECT_EQ(render_study_table(table, ReportFormat::kCsv, &notes),
              std::string("pon\n") + row.given + "\n")
        << row.given;
  }
}

namespace {

// A table of a text column with every character the formats treat
// specially, a whole number, a real, an absent cell and a flag.
StudyTable hostile_table() {
  StudyTable table;
  table.names = {"file", "n_nodes", "mean_power", "message", "extended"};
  // Several tests rely on these rows. The first begins with "a|b", by which its CSV line is found,
  // and has no line break, so that it stays one line. The second has a line break and letters
  // beyond ASCII. The tiny -2.5e-7 sets the notation for the whole column of reals.
  table.rows = {
      {{StudyCell::kText, "a|b&c_d$e%f#g\\h~i^j{k}<l>*m`n[o]!", 0},
       {StudyCell::kWhole, "", 20},
       real(1.0 / 3),
       {},
       {StudyCell::kFlag, "true", 1}},
      {{StudyCell::kText, "line\nbreak \xc3\xa9t\xc3\xa9", 0},
       {StudyCell::kWhole, "", 123456789},
       real(-2.5e-7),
       {StudyCell::kText, "failed: 50% done", 0},
       {StudyCell::kFlag, "false", 0}},
  };
  return table;
}

}  // namespace

TEST(StudyTable, LatexRowsThatBeginWithABracketOrAStar) {
  // "\\ [x]" would read [x] as the row's skip, "\\ *k" take * as its
  // star: such a first cell after {}. A bracket or star further in, or in
  // a later cell, is left as it is.
  StudyTable table;
  table.names = {"study", "receiver"};
  // The empty cell gets no {}, as the & after it is neither a bracket nor a star.
  for (const char* first : {"[x]", "*k", "a[b]", "", "[", "x"}) {
    table.rows.push_back(
        {{StudyCell::kText, first, 0}, {StudyCell::kText, "[r]", 0}});
  }
  // An absent first cell is written as "-", so this row needs no {} either, and the star in its
  // second cell stays bare.
  table.rows.push_back({{}, {StudyCell::kText, "*s", 0}});
  std::vector<std::string> notes;
  EXPECT_EQ(render_study_table(table, ReportFormat::kLatex, &notes),
            "% Needs \\usepackage{booktabs,graphicx}; scaled down to "
            "\\textwidth where wider (--columns keeps fewer columns).\n"
            "\\sbox0{\\begin{tabular}{ll}\n"
            "\\toprule\n"
            "study & receiver \\\\\n"
            "\\midrule\n"
            "{}[x] & [r] \\\\\n"
            "{}*k & [r] \\\\\n"
            "a[b] & [r] \\\\\n"
            " & [r] \\\\\n"
            "{}[ & [r] \\\\\n"
            "x & [r] \\\\\n"
            "- & *s \\\\\n"
            "\\bottomrule\n"
            "\\end{tabular}}%\n"
            "\\ifdim\\wd0>\\textwidth\\resizebox{\\textwidth}{!}{\\usebox0}"
            "\\else\\usebox0\\fi\n");
}

TEST(StudyTable, MarkdownAndLatexEscapeEachFormatsSpecials) {
  std::vector<std::string> notes;
  const StudyTable table = hostile_table();
  // Columns of numbers are aligned right, those of text and flags left. The line feed is first
  // shown as \x0A, and then its backslash is escaped like any other, so it appears doubled. The
  // UTF-8 letters pass unchanged.
  EXPECT_EQ(render_study_table(table, ReportFormat::kMarkdown, &notes),
            "| file | n\\_nodes | mean\\_power | message | extended |\n"
            "| :--- | ---: | ---: | :--- | :--- |\n"
            "| a\\|b\\&c\\_d\\$e%f#g\\\\h\\~i^j{k}\\<l\\>\\*m\\`n\\[o\\]\\! | "
            "20 | 3.33333e-01 | - | true |\n"
            "| line\\\\x0Abreak \xc3\xa9t\xc3\xa9 | 123456789 | -2.5e-07 | "
            "failed: 50% done | false |\n");
  // LaTeX replaces the column names by headings, one of them stacked over its unit in a small
  // tabular of its own. The brackets inside the text stay bare, since they do not begin the row.
  EXPECT_EQ(render_study_table(table, ReportFormat::kLatex, &notes),
            "% Needs \\usepackage{booktabs,graphicx}; scaled down to "
            "\\textwidth where wider (--columns keeps fewer columns).\n"
            "\\sbox0{\\begin{tabular}{lrrll}\n"
            "\\toprule\n"
            "file & nodes & \\begin{tabular}[b]{@{}r@{}}mean power\\\\ (power "
            "units)\\end{tabular} & message & extended \\\\\n"
            "\\midrule\n"
            "a\\textbar{}b\\&c\\_d\\$e\\%f\\#g\\textbackslash{}h"
            "\\textasciitilde{}i\\textasciicircum{}j\\{k\\}\\textless{}l"
            "\\textgreater{}*m`n[o]! & 20 & $3.33333\\times10^{-1}$ & - & "
            "true \\\\\n"
            "line\\textbackslash{}x0Abreak \xc3\xa9t\xc3\xa9 & 123456789 & "
            "$-2.5\\times10^{-7}$ & failed: 50\\% done & false \\\\\n"
            "\\bottomrule\n"
            "\\end{tabular}}%\n"
            "\\ifdim\\wd0>\\textwidth\\resizebox{\\textwidth}{!}{\\usebox0}"
            "\\else\\usebox0\\fi\n");
  EXPECT_TRUE(notes.empty());
}

TEST(StudyTable, DigitsRoundTheRealsAlone) {
  const StudyTable table = hostile_table();
  // The first row's Markdown up to its real, shared by the two Markdown cases below, which differ
  // only in the digits asked for.
  const std::string md_text =
      "| a\\|b\\&c\\_d\\$e%f#g\\\\h\\~i^j{k}\\<l\\>\\*m\\`n\\[o\\]\\! | 20 | ";
  // JSON is expected to write 1/3 as 0.3333333333333333 although its column holds -2.5e-07 too:
  // the single notation for a column shows in CSV, Markdown and LaTeX, where people read down the
  // column.
  const struct {
    const char* name;
    ReportFormat format;
    int digits;
    std::string first_row;  // the row of "a|b"; for JSON, a piece of it
  } rows[] = {
      // CSV and JSON keep every digit unless asked; whole numbers never
      // round. The column of 1/3 holds -2.5e-07 too: one notation.
      {"csv", ReportFormat::kCsv, 0,
       "a|b&c_d$e%f#g\\h~i^j{k}<l>*m`n[o]!,20,3.333333333333333e-01,,true"},
      {"csv, 3 digits", ReportFormat::kCsv, 3,
       "a|b&c_d$e%f#g\\h~i^j{k}<l>*m`n[o]!,20,3.33e-01,,true"},
      {"json", ReportFormat::kJson, 0, "\"mean_power\": 0.3333333333333333,"},
      {"json, 2 digits", ReportFormat::kJson, 2, "\"mean_power\": 0.33,"},
      {"markdown", ReportFormat::kMarkdown, 0, md_text + "3.33333e-01 | - |"},
      {"markdown, 2 digits", ReportFormat::kMarkdown, 2,
       md_text + "3.3e-01 | - |"},
      {"latex, 9 digits", ReportFormat::kLatex, 9,
       "& 20 & $3.33333333\\times10^{-1}$ & -"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> notes;
    const std::string text =
        render_study_table(table, row.format, &notes, row.digits);
    // CSV is compared as a whole line, so a rounded 20 or a value in the absent cell would show.
    // For the other formats a piece of the text is enough.
    const std::string first =
        row.format == ReportFormat::kCsv ? line_of(text, "a|b") : text;
    if (row.format == ReportFormat::kCsv) {
      EXPECT_EQ(first, row.first_row) << row.name;
    } else {
      EXPECT_NE(text.find(row.first_row), std::string::npos)
          << row.name << ": " << text;
    }
  }
}

TEST(StudyTable, ColumnsChosenInTheirOrderOrRefusedNamingTheKnown) {
  const struct {
    const char* name;
    const char* columns;
    bool ok;
    const char* csv_or_err;
  } rows[] = {
      {"reordered", "mean_power,file", true,
       "mean_power,file\n3.333333333333333e-01,a|b&c_d$e%f#g\\h~i^j{k}<l>*m`n["
       "o]!\n-2.5e-07,\"line\nbreak \xc3\xa9t\xc3\xa9\"\n"},
      {"twice", "n_nodes,n_nodes", true,
       "n_nodes,n_nodes\n20,20\n123456789,"
       "123456789\n"},
      {"unknown", "n_nodes,nodes", false,
       "--columns: not a column of this table: 'nodes' (the columns: "
       "file,n_nodes,mean_power,message,extended)"},
      {"empty name", "file,", false,
       "--columns: not a column of this table: '' (the columns: "
       "file,n_nodes,mean_power,message,extended)"},
  };
  for (const auto& row : rows) {
    // select_columns() changes the table it is given, so each case starts from a new one.
    StudyTable table = hostile_table();
    std::string err;
    std::vector<std::string> notes;
    // Stops on a wrong outcome, because `row.ok` decides below whether the table or the error is
    // compared. A trailing comma counts as one more, empty name and is refused like an unknown
    // one.
    ASSERT_EQ(select_columns(row.columns, &table, &err), row.ok) << row.name;
    EXPECT_EQ(
        row.ok ? render_study_table(table, ReportFormat::kCsv, &notes) : err,
        row.csv_or_err)
        << row.name;
  }
}

// The percent is rounded to 12 significant digits, which removes the noise of multiplying by 100
// yet keeps real fractions such as 99.9. A share of 1 is the largest allowed.
TEST(StudyTable, TimeToColumnsNamedByTheirPercent) {
  const struct {
    double share;
    const char* name;
  } kRows[] = {{0.5, "time_to_50pct"},
               {0.07, "time_to_7pct"},  // 7.000000000000001 in a double
               {0.999, "time_to_99.9pct"},
               {1, "time_to_100pct"},
               {0.0001, "time_to_0.01pct"}};
  for (const auto& row : kRows) {
    EXPECT_EQ(time_to_name(row.share), row.name) << row.share;
  }
}

TEST(StudyTable, IntervalColumnsEachInItsPlace) {
  // One group of seven receivers met at 2, 3, 3 and 5, censored at 3 and
  // twice at 10 (the span): Greenwood's bands of S, worked by hand, are
  // [0.598, 1] after 2, [0.205, 0.938] after 3, [0, 0.772] after 5; the
  // restricted mean 124/21 +- 1.96 sqrt(1.7412), 3.3181 to 8.4914. Their
  // energies to discovery, met at 4, 6, 9 and 12 and one censored at 6:
  // S is 0.8, 0.6, 0.3 and 0, Greenwood's sums 1/20, +1/12, +1/2, so the
  // bands' low ends 0.449 after 4, 0.171 after 6, 0 after 9, their high
  // end 0 at 12: the median (9) within [4, 12], the p95 (12) within [9,
  // 12]. The resampled intervals are set apart from each other, to show
  // each lands in its own column.
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  StudyGroup g;
  // Gives the group an entry for each summary figure, all of them empty, as group_table() has
  // columns for every one.
  g.figures.resize(summary_figures(FileSummary()).size());
  g.receivers = 7;
  g.discovered = 4;
  // The time up to which the curve can be read: 4 lies within it, while 11 lies beyond and must
  // give empty cells.
  g.least_span = 10;
  g.discovery = kaplan_meier({{5, true},
                              {3, true},
                              {10, false},
                              {2, true},
                              {3, false},
                              {10, false},
                              {3, true}});
  g.energy_discovery =
      kaplan_meier({{9, true}, {6, false}, {4, true}, {12, true}, {6, true}});
  g.resampled = true;
  ResampledIntervals& r = g.resampled_intervals;
  // In the order of table_resample_request(): the shares 0.5 and 0.95, then the 0.25 asked for
  // below. The flags say whether the low and the high end exist, so the second interval has no
  // high end and its column stays empty.
  r.quantiles = {{true, true, 1, 2}, {true, false, 3, 0}, {true, true, 5, 6}};
  r.restricted_mean = {7, 8};
  // One pair for each time, 4 and 11. The pair for 11 must not appear in the table, since the time
  // itself is beyond the span.
  r.by_time = {{0.1, 0.2}, {0.3, 0.4}};
  r.share = {0.5, 0.6};
  r.has_share = true;
  r.energy_quantiles = {{true, true, 11, 12}, {false, true, 0, 13}};
  DiscoveryColumns columns;
  columns.by_times = {4, 11};  // 11: beyond the span, empty
  columns.shares = {0.25};
  columns.intervals = IntervalKind::kBoot;
  const StudyTable table = group_table(grid, {g}, {}, columns);
  const auto cell = [&](const std::string& name) {
    // A name that is not there fails the test and yields an absent cell, so that the end of the
    // names is never used as an index.
    const auto at = std::find(table.names.begin(), table.names.end(), name);
    EXPECT_NE(at, table.names.end()) << name;
    return at == table.names.end()
               ? StudyCell()
               : table.rows[0][static_cast<size_t>(at - table.names.begin())];
  };
  const double z = 1.959963984540054;
  // Each term is the area under S from a meeting time to 10, squared, times Greenwood's d / (n (n
  // - d)). At 3, two of six at risk are met: 2 / (6 * 4) = 1/12, and the area left is 2 * 4/7 + 5
  // * 8/21 = 64/21.
  const double rmst_half = z * std::sqrt((82.0 / 21) * (82.0 / 21) / 42 +
                                         (64.0 / 21) * (64.0 / 21) / 12 +
                                         (40.0 / 21) * (40.0 / 21) / 6);
  // S at 4 is 6/7 * 4/6 = 4/7, so 3/7 are discovered by then. The discovered share is 1 - S, so
  // its low end comes from the high end of S, and the other way round.
  const double s4 = 4.0 / 7, s4_half = z * s4 * std::sqrt(1.0 / 42 + 1.0 / 12);
  // A quantile's Greenwood interval runs from where the band's low end reaches the level to where
  // its high end does. For the median the low end falls to 0.205 at 3, but the high end never gets
  // below 0.772, so the interval starts at 3 and has no upper end.
  const struct {
    const char* name;
    bool present;
    double value;
  } kRows[] = {
      {"first_meeting_km_median", true, 5},
      {"discovered_by_4", true, 3.0 / 7},
      {"discovered_by_11", false, 0},
      {"time_to_25pct", true, 3},
      {"discovered_share_boot_low95", true, 0.5},
      {"discovered_share_boot_high95", true, 0.6},
      {"first_meeting_km_median_greenwood_low95", true, 3},
      {"first_meeting_km_median_greenwood_high95", false, 0},
      {"first_meeting_km_median_boot_low95", true, 1},
      {"first_meeting_km_median_boot_high95", true, 2},
      {"first_meeting_km_p95_greenwood_low95", true, 5},
      {"first_meeting_km_p95_boot_low95", true, 3},
      {"first_meeting_km_p95_boot_high95", false, 0},
      {"first_meeting_rmst_greenwood_low95", true, 124.0 / 21 - rmst_half},
      {"first_meeting_rmst_greenwood_high95", true, 124.0 / 21 + rmst_half},
      {"first_meeting_rmst_boot_low95", true, 7},
      {"first_meeting_rmst_boot_high95", true, 8},
      {"discovered_by_4_greenwood_low95", true,
       1 - std::min(1.0, s4 + s4_half)},
      {"discovered_by_4_greenwood_high95", true, 1 - (s4 - s4_half)},
      {"discovered_by_4_boot_low95", true, 0.1},
      {"discovered_by_4_boot_high95", true, 0.2},
      {"discovered_by_11_greenwood_low95", false, 0},
      {"discovered_by_11_boot_high95", false, 0},
      {"time_to_25pct_greenwood_low95", true, 2},
      {"time_to_25pct_greenwood_high95", false, 0},
      {"time_to_25pct_boot_low95", true, 5},
      {"time_to_25pct_boot_high95", true, 6},
      {"energy_to_discovery_km_median", true, 9},
      {"energy_to_discovery_km_p95", true, 12},
      {"energy_to_discovery_km_median_greenwood_low95", true, 4},
      {"energy_to_discovery_km_median_greenwood_high95", true, 12},
      {"energy_to_discovery_km_median_boot_low95", true, 11},
      {"energy_to_discovery_km_median_boot_high95", true, 12},
      {"energy_to_discovery_km_p95_greenwood_low95", true, 9},
      {"energy_to_discovery_km_p95_greenwood_high95", true, 12},
      {"energy_to_discovery_km_p95_boot_low95", false, 0},
      {"energy_to_discovery_km_p95_boot_high95", true, 13},
  };
  for (const auto& row : kRows) {
    const StudyCell c = cell(row.name);
    // The kind is checked first, since an absent cell also has a number, 0, that could pass for a
    // value.
    EXPECT_EQ(c.kind, row.present ? StudyCell::kReal : StudyCell::kAbsent)
        << row.name;
    if (row.present) {
      EXPECT_NEAR(c.number, row.value, 1e-12) << row.name;
    }
  }
  // Greenwood's alone: no resampled column; none: the table as without.
  columns.intervals = IntervalKind::kGreenwood;
  const StudyTable greenwood = group_table(grid, {g}, {}, columns);
  columns.intervals = IntervalKind::kNone;
  const StudyTable none = group_table(grid, {g}, {}, columns);
  // Eight figures have intervals: the median, the p95, the restricted mean, two times, one share
  // and two energy quantiles. Greenwood adds two ends to each; resampling adds two more, and
  // another two for the discovered share.
  EXPECT_EQ(greenwood.names.size(), none.names.size() + 8 * 2);
  EXPECT_EQ(table.names.size(), none.names.size() + 2 + 8 * 4);
  EXPECT_EQ(none.names.back(), "time_to_25pct");
  // The energy's columns come after every other interval's, so that those
  // keep their places.
  const std::vector<std::string> energy_boot(table.names.end() - 8,
                                             table.names.end());
  EXPECT_EQ(energy_boot, (std::vector<std::string>{
                             "energy_to_discovery_km_median_greenwood_low95",
                             "energy_to_discovery_km_median_greenwood_high95",
                             "energy_to_discovery_km_median_boot_low95",
                             "energy_to_discovery_km_median_boot_high95",
                             "energy_to_discovery_km_p95_greenwood_low95",
                             "energy_to_discovery_km_p95_greenwood_high95",
                             "energy_to_discovery_km_p95_boot_low95",
                             "energy_to_discovery_km_p95_boot_high95"}));
  // The last four names are the two ends of both energy quantiles, so the fifth from the end
  // closes the other intervals.
  EXPECT_EQ(greenwood.names[greenwood.names.size() - 5],
            "time_to_25pct_greenwood_high95");
  for (const std::string& name : greenwood.names) {
    EXPECT_EQ(name.find("_boot_"), std::string::npos) << name;
  }
}

// The notation is chosen from the rounded values: 9.99e-6 to 2 digits becomes 1.0e-5, which is
// still plain. One real out of range turns its whole column scientific, but 0 and infinity have no
// say.
TEST(StudyTable, EachColumnOfRealsInOneNotation) {
  const double inf = HUGE_VAL;
  const struct {
    const char* tag;
    std::vector<double> reals;
    int digits;
    std::vector<std::string> texts;
  } kRows[] = {
      {"plain though %g would not be", {7156, 81420.3}, 4, {"7156", "81420"}},
      {"every digit", {7156, 81420.3}, 0, {"7156", "81420.3"}},
      {"one too small: all scientific", {0.5, 1e-7}, 3, {"5e-01", "1e-07"}},
      {"one too large", {1e300, 2}, 0, {"1e+300", "2e+00"}},
      {"0 and inf fit either", {0, 0.001234, inf}, 2, {"0", "0.0012", "inf"}},
      {"rounded whole", {-1234567, 0.5}, 3, {"-1230000", "0.5"}},
      {"the last plain powers",
       {1.5e16, 1e-5},
       0,
       {"15000000000000000", "0.00001"}},
      {"rounded up to the next power", {9.99e-6, 1}, 2, {"0.00001", "1"}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.tag);
    StudyTable table;
    table.names = {"x", "n"};
    for (double v : row.reals) {
      // The whole number beside each real has eleven digits, more than any rounding asked for, and
      // must come out in full whatever the reals' column does.
      table.rows.push_back(
          {{StudyCell::kReal, "", v}, {StudyCell::kWhole, "", 12345678901.0}});
    }
    std::vector<std::string> notes;
    std::string want = "x,n\n";
    for (const std::string& text : row.texts) want += text + ",12345678901\n";
    EXPECT_EQ(render_study_table(table, ReportFormat::kCsv, &notes, row.digits),
              want);
  }
}

TEST(StudyTable, LatexForAPaper) {
  // Twelve columns of a group table, as a paper takes them: headings a
  // reader knows with their units, booktabs' rules, no e-notation, a box
  // scaled to \textwidth where wider; the golden file is what a reader of
  // LaTeX checked by eye.
  StudyTable table;
  table.names = {"wakeupfor",
                 "pon",
                 "duty_cycle",
                 "documents",
                 "first_meeting_mean_mean",
                 "first_meeting_mean_sd",
                 "first_meeting_mean_ci95",
                 "mean_energy_mean",
                 "discovered_share",
                 "discovered_low95",
                 "first_meeting_km_median",
                 "first_meeting_rmst"};
  // A given number carries both its text and its value, as a table made from a grid would have it.
  const auto given = [](const char* text, double v) {
    return StudyCell{StudyCell::kGivenNumber, text, v};
  };
  const auto real = [](double v) { return StudyCell{StudyCell::kReal, "", v}; };
  const auto whole = [](double v) {
    return StudyCell{StudyCell::kWhole, "", v};
  };
  // The second row puts extremes under ordinary figures: 1e-7 below 979.8 makes that column
  // scientific, as 2.5e-6 does the last one. An infinity, a negative real and an absent cell are
  // there too.
  table.rows = {
      {given("1", 1), given("1.5e-7", 1.5e-7), real(0.005), whole(20),
       real(7156.25), real(979.8), real(2434.1), real(81420.3), real(0.7407),
       real(0.5532), real(20890), real(2.5e-6)},
      {given("2", 2),
       given("-2", -2),
       real(0.01),
       whole(20),
       real(81423.9),
       real(1e-7),
       real(HUGE_VAL),
       real(-3.5),
       real(1),
       real(0.8754),
       {},
       real(12760)},
  };
  std::vector<std::string> notes;
  // LaTeX can write infinity as a symbol, so unlike JSON it leaves no note, as the check after
  // this one confirms.
  expect_golden("study/groups_4_digits.tex",
                render_study_table(table, ReportFormat::kLatex, &notes, 4));
  EXPECT_TRUE(notes.empty());
}
