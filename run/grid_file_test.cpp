/*
 * Checks the grid reader and writer against each other and against exact messages. Grids are
 * mostly compared through grid_text, so two count as equal when they are written alike. The tables
 * of bad input hold whole messages, so a change of wording or of the list of names shows here.
 */
#include "run/grid_file.h"

#include <gtest/gtest.h>

TEST(GridFile, TheGridFileReadsBackAsItIsWritten) {
  SweepGrid grid;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "example", &grid, &err));
  // The new settings need a grid of their own: the example already gives wakeupfor, seeds and
  // compress, and reading them again into `grid` would fail as given twice.
  SweepGrid over;
  ASSERT_TRUE(read_setting("wakeupfor=1,2,5..8", &over, &err)) << err;
  ASSERT_TRUE(read_setting(" seeds\t= same ", &over, &err)) << err;
  ASSERT_TRUE(read_setting("compress=gzip", &over, &err)) << err;
  ASSERT_TRUE(read_setting("documents=none", &over, &err)) << err;
  override_grid(over, &grid);
  const std::string text = grid_text(grid);
  SweepGrid again;
  ASSERT_TRUE(read_grid_text(text, "again", &again, &err)) << err;
  // Writing, reading and writing again must give the same text, so nothing that grid_text writes
  // is lost on the way.
  EXPECT_EQ(grid_text(again), text);
  EXPECT_NE(text.find("wakeupfor = 1, 2, 5..8\n"), std::string::npos);
  EXPECT_NE(text.find("seeds = same\n"), std::string::npos);
  EXPECT_NE(text.find("compress = gzip\n"), std::string::npos);
  EXPECT_NE(text.find("documents = none\n"), std::string::npos);
  EXPECT_EQ(grid.compression, Compression::kGzip);
  EXPECT_FALSE(grid.keep_documents);
  // A byte-order mark, as some editors begin a file with, is skipped.
  SweepGrid marked;
  ASSERT_TRUE(read_grid_text("\xEF\xBB\xBF" + text, "marked", &marked, &err))
      << err;
  EXPECT_EQ(grid_text(marked), text);
}

TEST(GridFile, BadSettingsNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } kRows[] = {
      {"seed = 1\nwakeup_for = 2\n",
       "g:2: no parameter is called 'wakeup_for' (the parameters: seed, "
       "simtime, wakeupevery, wakeupfor, n_nodes, extended, hint, poff, pon, "
       "prx, ptx, datasize, bitrate, hintsize, latency, seeds, compress, "
       "documents)"},
      {"# note\n\nseed = 1\nseed = 2\n", "g:4: seed: given twice"},
      {"seed 1\n", "g:1: not a setting NAME=VALUES: 'seed 1'"},
      {"compress = xz\n", "g:1: compress: not one of zstd, gzip, none: 'xz'"},
      {"seeds = common\n",
       "g:1: seeds: neither independent nor same: 'common'"},
      {"documents = some\n", "g:1: documents: neither keep nor none: 'some'"},
      {"documents = none\n#\ndocuments = keep\n",
       "g:3: documents: given twice"},
      {"compress = gzip\ncompress = gzip\n", "g:2: compress: given twice"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    SweepGrid grid;
    std::string err;
    EXPECT_FALSE(read_grid_text(row.text, "g", &grid, &err));
    EXPECT_EQ(err, row.message);
  }
}

// A file with "\r\n" line ends reads as with "\n"; a '\r' anywhere else
// is a value's own text, refused as such.
TEST(GridFile, CarriageReturnsEndLinesAndNothingElse) {
  std::string crlf;
  for (const char c : example_grid_text()) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  SweepGrid lf, cr;
  std::string err;
  ASSERT_TRUE(read_grid_text(example_grid_text(), "lf", &lf, &err)) << err;
  ASSERT_TRUE(read_grid_text(crlf, "crlf", &cr, &err)) << err;
  EXPECT_EQ(grid_text(cr), grid_text(lf));
  // The bitrate is free text, where a '\r' left over from the line end would otherwise show up.
  EXPECT_EQ(cr.values[param::kBitrate][0].text, "250kbps");
  // In "a\r\r\n" the line end takes one '\r'; the other stays in the value and is shown as \x0D.
  const struct {
    const char* text;
    const char* message;  // "" when read
  } kRows[] = {
      {"bitrate = 1 Mb/s \r\n", ""},
      {"bitrate = 1 Mb/s\r", ""},  // the last line, its line end cut short
      {"bitrate = a\r\r\n",
       "g:1: bitrate: not one line of UTF-8 text: 'a\\x0D'"},
      {"n_nodes = 1\r, 2\n",
       "g:1: n_nodes: not a whole decimal number: '1\\x0D'"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    SweepGrid grid;
    // Cleared so that an earlier row's message cannot pass for this one's.
    err.clear();
    EXPECT_EQ(read_grid_text(row.text, "g", &grid, &err), *row.message == 0);
    EXPECT_EQ(err, row.message);
    if (*row.message == 0) {
      EXPECT_EQ(grid.values[param::kBitrate][0].text, "1 Mb/s");
    }
  }
  // A setting given on its own keeps its '\r' too.
  SweepGrid grid;
  // Only read_grid_text strips the '\r' of a line end.
  EXPECT_FALSE(read_setting("bitrate=a\r", &grid, &err));
}
