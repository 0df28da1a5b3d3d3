#include "run/figure_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/sweep_fixture.h"
#include "tests/test_kit.h"

namespace {

uint64_t bits(double value) {
  uint64_t out = 0;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

// Whether two results hold the same figures, reals bit for bit.
void expect_same(const TaskResult& a, const TaskResult& b, const char* row) {
  const FileSummary &x = a.summary, &y = b.summary;
  const double xs[] = {x.awake,
                       x.mean_duty_cycle,
                       x.shared,
                       x.first_meeting.mean,
                       x.first_meeting.median,
                       x.first_meeting.p95,
                       x.first_meeting.max,
                       x.longest_wait.mean,
                       x.longest_wait.median,
                       x.longest_wait.p95,
                       x.longest_wait.max,
                       x.span,
                       x.mean_energy,
                       x.mean_power,
                       x.mean_energy_to_first_meeting,
                       x.mean_energy_to_discovery,
                       a.span};
  const double ys[] = {y.awake,
                       y.mean_duty_cycle,
                       y.shared,
                       y.first_meeting.mean,
                       y.first_meeting.median,
                       y.first_meeting.p95,
                       y.first_meeting.max,
                       y.longest_wait.mean,
                       y.longest_wait.median,
                       y.longest_wait.p95,
                       y.longest_wait.max,
                       y.span,
                       y.mean_energy,
                       y.mean_power,
                       y.mean_energy_to_first_meeting,
                       y.mean_energy_to_discovery,
                       b.span};
  for (size_t i = 0; i < sizeof xs / sizeof xs[0]; ++i) {
    EXPECT_EQ(bits(xs[i]), bits(ys[i])) << row << ": real " << i;
  }
  const uint64_t xw[] = {x.nodes,
                         x.receivers,
                         x.wakeups,
                         x.meetings,
                         x.receivers_met,
                         x.powered,
                         x.powered_discovered,
                         a.receivers,
                         a.undiscovered};
  const uint64_t yw[] = {y.nodes,
                         y.receivers,
                         y.wakeups,
                         y.meetings,
                         y.receivers_met,
                         y.powered,
                         y.powered_discovered,
                         b.receivers,
                         b.undiscovered};
  for (size_t i = 0; i < sizeof xw / sizeof xw[0]; ++i) {
    EXPECT_EQ(xw[i], yw[i]) << row << ": count " << i;
  }
  ASSERT_EQ(a.first_meetings.size(), b.first_meetings.size()) << row;
  for (size_t i = 0; i < a.first_meetings.size(); ++i) {
    EXPECT_EQ(bits(a.first_meetings[i]), bits(b.first_meetings[i])) << row;
  }
  ASSERT_EQ(a.longest_waits.size(), b.longest_waits.size()) << row;
  for (size_t i = 0; i < a.longest_waits.size(); ++i) {
    EXPECT_EQ(bits(a.longest_waits[i]), bits(b.longest_waits[i])) << row;
  }
  ASSERT_EQ(a.longest_waits_open.size(), b.longest_waits_open.size()) << row;
  for (size_t i = 0; i < a.longest_waits_open.size(); ++i) {
    EXPECT_EQ(bits(a.longest_waits_open[i]), bits(b.longest_waits_open[i]))
        << row;
  }
  ASSERT_EQ(a.receiver_rows.size(), b.receiver_rows.size()) << row;
  for (size_t i = 0; i < a.receiver_rows.size(); ++i) {
    const ReceiverResult &p = a.receiver_rows[i], &q = b.receiver_rows[i];
    EXPECT_EQ(p.key, q.key) << row << ": receiver " << i;
    EXPECT_EQ(p.met, q.met) << row << ": receiver " << i;
    EXPECT_EQ(p.meetings, q.meetings) << row << ": receiver " << i;
    EXPECT_EQ(p.powered, q.powered) << row << ": receiver " << i;
    for (const auto& [x, y] :
         {std::pair{p.first_meeting, q.first_meeting},
          {p.longest_wait, q.longest_wait},
          {p.longest_wait_open, q.longest_wait_open},
          {p.shared, q.shared},
          {p.awake, q.awake},
          {p.energy_to_discovery, q.energy_to_discovery}}) {
      EXPECT_EQ(bits(x), bits(y)) << row << ": receiver " << i;
    }
  }
  ASSERT_EQ(a.discovery_energies.size(), b.discovery_energies.size()) << row;
  for (size_t i = 0; i < a.discovery_energies.size(); ++i) {
    const DiscoveryEnergy &p = a.discovery_energies[i],
                          &q = b.discovery_energies[i];
    EXPECT_EQ(bits(p.energy), bits(q.energy)) << row << ": energy " << i;
    EXPECT_EQ(p.censored, q.censored) << row << ": energy " << i;
  }
  const std::vector<SummaryFigure> fa = summary_figures(a.summary),
                                   fb = summary_figures(b.summary);
  ASSERT_EQ(fa.size(), fb.size()) << row;
  for (size_t i = 0; i < fa.size(); ++i) {
    EXPECT_EQ(fa[i].present, fb[i].present) << row;
    EXPECT_EQ(bits(fa[i].value), bits(fb[i].value)) << row;
  }
}

// A result whose every field is `real` or `count`, with `met` receivers
// that met and `unmet` that did not.
TaskResult result_of(double real, uint64_t count, size_t met, size_t unmet) {
  TaskResult r;
  FileSummary& s = r.summary;
  s.nodes = s.receivers = s.wakeups = s.meetings = s.receivers_met = s.powered =
      s.powered_discovered = count;
  s.awake = s.mean_duty_cycle = s.shared = s.span = s.mean_energy =
      s.mean_power = s.mean_energy_to_first_meeting =
          s.mean_energy_to_discovery = real;
  s.first_meeting = {real, -real, real / 3, real * 2};
  s.longest_wait = {real / 7, real, -0.0, real};
  r.span = real;
  r.receivers = met + unmet;
  r.undiscovered = unmet;
  // Receivers that met and did not, in turn, with keys of every length.
  for (size_t i = 0; i < met + unmet; ++i) {
    const bool meets =
        i % 2 == 0 ? r.first_meetings.size() < met
                   : r.receiver_rows.size() - r.first_meetings.size() >= unmet;
    ReceiverResult row;
    row.key = std::string(i % 5, static_cast<char>('a' + i % 26));
    row.met = meets;
    row.first_meeting = meets ? real + static_cast<double>(i) : 0;
    row.longest_wait = meets ? real / static_cast<double>(i + 1) : 0;
    row.longest_wait_open = real * static_cast<double>(i);
    row.meetings = count - i;
    row.shared = -real;
    row.awake = real / 9;
    row.powered = i % 3 != 1;
    row.energy_to_discovery = real * 3 + static_cast<double>(i);
    r.receiver_rows.push_back(row);
    r.longest_waits_open.push_back(row.longest_wait_open);
    if (row.powered) {
      r.discovery_energies.push_back(
          {row.energy_to_discovery, !meets || row.first_meeting > r.span});
    }
    if (!meets) continue;
    r.first_meetings.push_back(row.first_meeting);
    r.longest_waits.push_back(row.longest_wait);
  }
  return r;
}

}  // namespace

TEST(FigureRecords, AwkwardValuesComeBackBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* row;
    TaskResult result;
  } kRows[] = {
      {"empty", result_of(0, 0, 0, 0)},
      {"no receiver", result_of(0, 1, 0, 0)},
      {"all undiscovered", result_of(25, 50, 0, 49)},
      {"some met", result_of(0.1, 10, 6, 3)},
      {"nan", result_of(nan, 3, 2, 0)},
      {"infinity", result_of(inf, UINT64_MAX, 1, 1)},
      {"minus infinity", result_of(-inf, 0, 1, 0)},
      {"denormal",
       result_of(std::numeric_limits<double>::denorm_min(), 7, 3, 0)},
      {"largest", result_of(std::numeric_limits<double>::max(), 1, 40, 9)},
  };
  std::string text = figure_records_header(0.5);
  for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
    encode_figure_record(static_cast<uint32_t>(i * 1000),
                         0xfedcba9876543210u + i, kRows[i].result, &text);
  }
  double min_overlap = 0;
  size_t whole = 0;
  std::vector<RecordFrame> records;
  std::string err;
  ASSERT_TRUE(
      read_figure_records(text, "f", &min_overlap, &records, &whole, &err))
      << err;
  EXPECT_EQ(min_overlap, 0.5);
  EXPECT_EQ(whole, text.size());
  ASSERT_EQ(records.size(), sizeof kRows / sizeof kRows[0]);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].index, i * 1000) << kRows[i].row;
    EXPECT_EQ(records[i].parameters, 0xfedcba9876543210u + i) << kRows[i].row;
    TaskResult back;
    back.first_meetings = {1, 2, 3};  // replaced, not added to
    ASSERT_TRUE(decode_figure_record(records[i], &back, &err)) << err;
    expect_same(kRows[i].result, back, kRows[i].row);
  }
}

// A record cut anywhere is left out, with the ones before it; a header of
// another kind is refused; a bit flipped in a record's length, checksum or
// payload leaves that record out, and the reading goes on at the next.
TEST(FigureRecords, ATornTailIsCutAndADamagedRecordPassedOver) {
  std::string text = figure_records_header(0);
  encode_figure_record(1, 11, result_of(2.5, 3, 2, 1), &text);
  const size_t first = text.size();
  encode_figure_record(2, 22, result_of(4.5, 3, 1, 0), &text);
  const size_t second = text.size();
  encode_figure_record(3, 33, result_of(6.5, 3, 0, 2), &text);
  for (size_t cut = 0; cut < second; ++cut) {
    double min_overlap = 0;
    size_t whole = 0;
    std::vector<RecordFrame> records;
    std::string err;
    ASSERT_TRUE(read_figure_records(text.substr(0, cut), "f", &min_overlap,
                                    &records, &whole, &err))
        << cut << ": " << err;
    EXPECT_EQ(whole, cut < 24 ? 0 : cut < first ? 24 : first) << cut;
    EXPECT_EQ(records.size(), cut < first ? 0u : 1u) << cut;
  }
  const struct {
    const char* row;
    size_t at;            // the byte changed
    unsigned flip;        // by these bits
    std::string message;  // empty: read, that record left out
    std::vector<uint32_t> tasks;
    std::vector<uint64_t> damaged;
  } kDamage[] = {
      {"magic", 0, 0x01, "f: not a file of figure records", {}, {}},
      {"an older version",
       8,
       0x01,
       "f: figure records made by an older scenario-sweep (2; this one "
       "reads 3): run it again into a new folder (summary --from-documents "
       "reads a folder's documents)",
       {},
       {}},
      {"a newer version",
       8,
       0x07,
       "f: figure records of another version (4; this one reads 3)",
       {},
       {}},
      {"the first's length", 24, 0x01, "", {2, 3}, {24}},
      {"the first's length, high byte", 24 + 3, 0x01, "", {2, 3}, {24}},
      {"the first's checksum", 24 + 5, 0x01, "", {2, 3}, {24}},
      {"the second's payload", first + 40, 0x01, "", {1, 3}, {first}},
      {"the second's index", first + 8, 0x01, "", {1, 3}, {first}},
      {"the last's checksum", second + 4, 0x01, "", {1, 2}, {}},  // torn
  };
  for (const auto& d : kDamage) {
    std::string bad = text;
    bad[d.at] = static_cast<char>(bad[d.at] ^ d.flip);
    double min_overlap = 0;
    size_t whole = 0;
    std::vector<RecordFrame> records;
    std::vector<uint64_t> damaged;
    std::string err;
    const bool ok = read_figure_records(bad, "f", &min_overlap, &records,
                                        &whole, &err, &damaged);
    EXPECT_EQ(ok, d.message.empty()) << d.row;
    EXPECT_EQ(err, d.message) << d.row;
    std::vector<uint32_t> tasks;
    for (const RecordFrame& r : records) tasks.push_back(r.index);
    EXPECT_EQ(tasks, d.tasks) << d.row;
    EXPECT_EQ(damaged, d.damaged) << d.row;
  }
  EXPECT_EQ(damaged_record_line("f", 24),
            "f: byte 24: a damaged record (its checksum or length is wrong), "
            "left out");
}

TEST(FigureRecords, ASlicesFileIsMendedAndKeepsItsMinOverlap) {
  TempFolder temp;
  const std::string path = temp.path + "/1-of-1.rec";
  std::string one;
  encode_figure_record(7, 77, result_of(1, 2, 1, 0), &one);
  {
    FigureRecordsFile file;
    std::string err;
    ASSERT_TRUE(file.open(path, 0, &err)) << err;
    ASSERT_TRUE(file.append(one, &err)) << err;
  }
  // A crash in the middle of the next record's write.
  put_file(path, read_file(path) + one.substr(0, one.size() / 2));
  {
    FigureRecordsFile file;
    std::string err;
    ASSERT_TRUE(file.open(path, 0, &err)) << err;
    EXPECT_EQ(read_file(path), figure_records_header(0) + one);
    ASSERT_TRUE(file.append(one, &err)) << err;
  }
  EXPECT_EQ(read_file(path), figure_records_header(0) + one + one);
  FigureRecordsFile other;
  std::string err;
  EXPECT_FALSE(other.open(path, 2, &err));
  EXPECT_EQ(err, "'" + path + "': figures of another --min-overlap");
}

// A record that cannot be written whole (past a file-size limit) leaves
// none of itself: the next one, once there is room, follows a whole one.
TEST(FigureRecords, ARecordWrittenInPartIsCutBack) {
  TempFolder temp;
  const std::string path = temp.path + "/1-of-1.rec";
  std::string one;
  encode_figure_record(3, 33, result_of(1, 2, 5, 0), &one);
  const size_t room = figure_records_header(0).size() + one.size() * 3 / 2;
  ChildOptions limit;
  limit.file_size = room;
  const Outcome limited = run_in_child(
      [&] {
        FigureRecordsFile file;
        std::string err;
        if (!file.open(path, 0, &err) || !file.append(one, &err)) return 1;
        if (file.append(one, &err)) return 2;
        std::fprintf(stderr, "%s", err.c_str());
        return 0;
      },
      limit);
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_EQ(limited.err, "cannot write '" + path + "': File too large");
  EXPECT_EQ(read_file(path), figure_records_header(0) + one);
}

namespace {

// What the reader finds in the file `text`, as read_figure_records has it:
// the records' indexes, parameters and bytes; or its error.
struct Found {
  bool ok = true;
  double min_overlap = -1;
  std::vector<std::string> records;
  std::vector<uint64_t> damaged;  // offsets of damaged records passed over
  std::string err;
};

std::string record_text(const RecordFrame& r) {
  return std::to_string(r.index) + "/" + std::to_string(r.parameters) + "/" +
         std::string(r.bytes);
}

Found read_whole(const std::string& text) {
  Found f;
  std::vector<RecordFrame> records;
  size_t whole = 0;
  f.ok = read_figure_records(text, "f", &f.min_overlap, &records, &whole,
                             &f.err, &f.damaged);
  for (const RecordFrame& r : records) f.records.push_back(record_text(r));
  return f;
}

Found read_streamed(const std::string& dir, const std::string& text) {
  put_file(dir + "/figures.rec", text);
  Found f;
  FigureRecordsReader reader;
  f.ok = reader.open(dir + "/figures.rec", "f", &f.min_overlap, &f.err);
  RecordFrame r;
  for (bool end = false; f.ok;) {
    f.ok = reader.next(&r, &end, &f.err);
    if (!f.ok || end) break;
    f.records.push_back(record_text(r));
  }
  f.damaged = reader.damaged();
  return f;
}

void expect_found(const Found& a, const Found& b, const std::string& row) {
  EXPECT_EQ(a.ok, b.ok) << row;
  EXPECT_EQ(a.err, b.err) << row;
  EXPECT_EQ(bits(a.min_overlap), bits(b.min_overlap)) << row;
  EXPECT_EQ(a.records == b.records, true) << row;
  EXPECT_EQ(a.records.size(), b.records.size()) << row;
  EXPECT_EQ(a.damaged, b.damaged) << row;
}

}  // namespace

// The reader finds what read_figure_records finds in the whole text: every
// cut of a file (torn records left out), damaged bytes (the same passed
// over),
// and records past its blocks of 1 MiB.
TEST(FigureRecords, TheReaderFindsWhatTheWholeTextHolds) {
  TempFolder temp;
  std::string text = figure_records_header(0.25);
  encode_figure_record(1, 11, result_of(2.5, 3, 2, 1), &text);
  encode_figure_record(2, 22, result_of(4.5, 3, 1, 0), &text);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string part = text.substr(0, cut);
    expect_found(read_whole(part), read_streamed(temp.path, part),
                 "cut at " + std::to_string(cut));
  }
  for (size_t at = 0; at < text.size(); at += 7) {
    std::string bad = text;
    bad[at] = static_cast<char>(bad[at] ^ 1);
    expect_found(read_whole(bad), read_streamed(temp.path, bad),
                 "byte " + std::to_string(at) + " changed");
  }
  std::string many = figure_records_header(0);
  for (uint32_t i = 0; i < 3000; ++i) {
    encode_figure_record(i, i * 7, result_of(i / 3.0, i, i % 40, 3), &many);
  }
  ASSERT_GT(many.size(), size_t{2} << 20);
  for (const size_t cut :
       {many.size(), many.size() - 1, (size_t{1} << 20) + 5}) {
    const std::string part = many.substr(0, cut);
    expect_found(read_whole(part), read_streamed(temp.path, part),
                 "many records, cut at " + std::to_string(cut));
  }
  std::string bad = many;
  bad[many.size() - 100] ^= 1;
  expect_found(read_whole(bad), read_streamed(temp.path, bad),
               "many records, the last damaged");
  // A block of noise (a sector written with another file's bytes): every
  // record wholly outside it is found, by both readers alike.
  std::string noisy = many;
  const size_t from = 100000, to = from + 8192;
  uint64_t state = 7;
  for (size_t at = from; at < to; ++at) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    noisy[at] = static_cast<char>(state >> 56);
  }
  const Found noise = read_whole(noisy);
  expect_found(noise, read_streamed(temp.path, noisy), "a block of noise");
  size_t outside = 0;
  for (size_t at = 24; at < many.size();) {
    const size_t length = 8 + (static_cast<unsigned char>(many[at]) |
                               static_cast<unsigned char>(many[at + 1]) << 8 |
                               static_cast<unsigned char>(many[at + 2]) << 16);
    if (at + length <= from || at >= to) ++outside;
    at += length;
  }
  EXPECT_EQ(noise.records.size(), outside) << "a block of noise";
  EXPECT_EQ(noise.damaged.size(), 1u) << "a block of noise";
}

// What a power loss leaves on ext4 or XFS: the file grown, its last blocks
// never written, zeros after the last whole record. A zero tail is cut as
// a torn one is, by the whole text's reading, the reader and a slice's file
// opened again.
TEST(FigureRecords, ATailOfZerosIsCutAndZerosBeforeARecordPassedOver) {
  TempFolder temp;
  const std::string header = figure_records_header(0);
  std::string one;
  encode_figure_record(7, 77, result_of(1, 2, 1, 0), &one);
  const size_t kTails[] = {1, 7, 8, 4096, (size_t{3} << 20) + 3};
  for (const size_t tail : kTails) {
    const std::string row = "a tail of " + std::to_string(tail) + " zeros";
    const std::string text = header + one + std::string(tail, '\0');
    const Found whole = read_whole(text);
    EXPECT_TRUE(whole.ok) << row << ": " << whole.err;
    EXPECT_EQ(whole.records.size(), 1u) << row;
    expect_found(whole, read_streamed(temp.path, text), row + ", streamed");
    const std::string path = temp.path + "/1-of-1.rec";
    put_file(path, text);
    FigureRecordsFile file;
    std::string err;
    ASSERT_TRUE(file.open(path, 0, &err)) << row << ": " << err;
    EXPECT_EQ(read_file(path), header + one) << row;
    ASSERT_TRUE(file.append(one, &err)) << row << ": " << err;
    EXPECT_EQ(read_file(path), header + one + one) << row;
  }
  // Zeros before a record are damage, passed over; zeros before anything
  // else but a record are a torn tail.
  const struct {
    const char* row;
    std::string text;
    size_t records;
    std::vector<uint64_t> damaged;
    std::string mended;  // the slice's file opened again
  } kDamage[] = {
      {"zeros, then a record",
       header + one + std::string(8, '\0') + one,
       2,
       {24 + one.size()},
       header + one + std::string(8, '\0') + one},
      {"zeros, then one byte",
       header + one + std::string(4096, '\0') + "x",
       1,
       {},
       header + one},
      {"zeros past a block, then a record",
       header + one + std::string((size_t{2} << 20) + 9, '\0') + one,
       2,
       {24 + one.size()},
       header + one + std::string((size_t{2} << 20) + 9, '\0') + one},
  };
  for (const auto& d : kDamage) {
    const Found whole = read_whole(d.text);
    EXPECT_TRUE(whole.ok) << d.row << ": " << whole.err;
    EXPECT_EQ(whole.records.size(), d.records) << d.row;
    EXPECT_EQ(whole.damaged, d.damaged) << d.row;
    expect_found(whole, read_streamed(temp.path, d.text),
                 std::string(d.row) + ", streamed");
    const std::string path = temp.path + "/1-of-1.rec";
    put_file(path, d.text);
    FigureRecordsFile file;
    std::string err;
    EXPECT_TRUE(file.open(path, 0, &err)) << d.row << ": " << err;
    EXPECT_EQ(read_file(path) == d.mended, true) << d.row;
  }
}

namespace {

// Two results made by hand, every field of a value of its own so that two
// fields that trade places, or one read as another, show: the first with
// a receiver that met and one that did not, the second with none.
std::vector<TaskResult> golden_results() {
  TaskResult a;
  a.summary.nodes = 4;
  a.summary.receivers = 3;
  a.summary.wakeups = 29;
  a.summary.awake = 812.5;
  a.summary.mean_duty_cycle = 0.1;
  a.summary.shared = 37.75;
  a.summary.meetings = 11;
  a.summary.receivers_met = 2;
  a.summary.first_meeting = {120.5, 118.25, 201.125, 230.0625};
  a.summary.longest_wait = {310.5, 305.75, 402.375, 450.875};
  a.summary.span = 999.5;
  a.summary.powered = 6;
  a.summary.mean_energy = 0.00125;
  a.summary.mean_power = 1.25e-6;
  a.summary.powered_discovered = 7;
  a.summary.mean_energy_to_first_meeting = 0.0003125;
  a.summary.mean_energy_to_discovery = 0.000875;
  a.span = 1000.25;
  a.receivers = 13;
  a.undiscovered = 1;
  ReceiverResult met;
  met.key = "n1";
  met.met = true;
  met.first_meeting = 17.5;
  met.longest_wait = 42.25;
  met.longest_wait_open = 43.125;
  met.meetings = 9;
  met.shared = 3.75;
  met.awake = 250.5;
  met.energy_to_discovery = 21.875;  // no power figures: flags 1
  ReceiverResult unmet;
  unmet.key = "node-2";
  unmet.longest_wait_open = 999.875;
  unmet.shared = 0.5;
  unmet.awake = 125.25;
  unmet.powered = true;  // flags 2
  unmet.energy_to_discovery = 0.1875;
  a.receiver_rows = {met, unmet};
  a.discovery_energies = {{0.1875, true}};
  a.first_meetings = {17.5};
  a.longest_waits = {42.25};
  a.longest_waits_open = {43.125, 999.875};

  TaskResult b;
  b.summary.nodes = 1;
  b.summary.wakeups = 5;
  b.summary.awake = 20.5;
  b.summary.mean_duty_cycle = 0.75;
  b.summary.shared = -0.0;
  b.summary.first_meeting = {1.5, 2.5, 3.5, 4.5};
  b.summary.longest_wait = {5.5, 6.5, 7.5, 8.5};
  b.summary.span = 30.5;
  b.summary.powered = 8;
  b.summary.mean_energy = 9.5;
  b.summary.mean_power = 10.5;
  b.summary.powered_discovered = 12;
  b.summary.mean_energy_to_first_meeting = 11.5;
  b.summary.mean_energy_to_discovery = 18.5;
  b.span = 31.25;
  b.summary.meetings = 14;
  b.summary.receivers_met = 15;
  b.receivers = 16;
  b.undiscovered = 17;
  return {a, b};
}

}  // namespace

// The records' format on disk: tests/fixtures/formats/figures.rec (626
// bytes) is the header for --min-overlap 0.25, then the records of
// golden_results() as tasks 5 and 70000 of parameters 0x0123456789abcdef
// and 0xfedcba9876543210. It was made by this test under
// SCENARIOS_REMAKE_FORMATS=1 and read back apart from this code, with
// python's struct and zlib.crc32, field by field; the bytes below are
// worked out by hand: the magic, version 3, 0.25 as a little-endian double
// (00 00 00 00 00 00 d0 3f), the first record's length (358: index and
// parameters 12, 26 figures of 8, the rows' count 8, 2 rows of 4 + key + 1 +
// 56) and each record's
// CRC-32 as zlib.crc32(payload) gives it, 0.1 (9a 99 99 99 99 99 b9
// 3f) as the first record's fifth field, and each row's flags (met 1, with
// power figures 2). A change of the fields' order or
// meaning changes these bytes: it needs a new version and a new golden file.
TEST(FigureRecords, TheFormatOnDiskIsTheGoldenFiles) {
  const std::vector<TaskResult> results = golden_results();
  std::string text = figure_records_header(0.25);
  encode_figure_record(5, 0x0123456789abcdefu, results[0], &text);
  encode_figure_record(70000, 0xfedcba9876543210u, results[1], &text);
  expect_golden("figures.rec", text);

  const std::string golden = read_file(golden_path("figures.rec"));
  // Figures worked out by hand, apart from the code.
  const struct {
    const char* row;
    size_t at;
    std::string bytes;
  } kBytes[] = {
      {"magic", 0, "SCNFIGS\n"},
      {"version", 8, std::string("\x03\0\0\0\0\0\0\0", 8)},
      {"min_overlap 0.25", 16, std::string("\0\0\0\0\0\0\xd0\x3f", 8)},
      {"first length 358", 24, std::string("\x66\x01\0\0", 4)},
      {"first CRC-32 58a23936", 28, "\x36\x39\xa2\x58"},
      {"second CRC-32 b1861336", 394, "\x36\x13\x86\xb1"},
      {"first row met, no power figures", 266, "\x01"},
      {"second row with power figures, not met", 333, "\x02"},
      {"first index 5", 32, std::string("\x05\0\0\0", 4)},
      {"first parameters", 36, "\xef\xcd\xab\x89\x67\x45\x23\x01"},
      {"nodes 4", 44, std::string("\x04\0\0\0\0\0\0\0", 8)},
      {"mean_duty_cycle 0.1", 76, "\x9a\x99\x99\x99\x99\x99\xb9\x3f"},
  };
  for (const auto& b : kBytes) {
    SCOPED_TRACE(b.row);
    ASSERT_LE(b.at + b.bytes.size(), golden.size());
    EXPECT_EQ(golden.substr(b.at, b.bytes.size()), b.bytes);
  }

  double min_overlap = 0;
  size_t whole = 0;
  std::vector<RecordFrame> records;
  std::string err;
  ASSERT_TRUE(
      read_figure_records(golden, "f", &min_overlap, &records, &whole, &err))
      << err;
  EXPECT_EQ(min_overlap, 0.25);
  EXPECT_EQ(whole, golden.size());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].index, 5u);
  EXPECT_EQ(records[0].parameters, 0x0123456789abcdefu);
  EXPECT_EQ(records[1].index, 70000u);
  EXPECT_EQ(records[1].parameters, 0xfedcba9876543210u);
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string row = "record " + std::to_string(i);
    SCOPED_TRACE(row);
    TaskResult back;
    ASSERT_TRUE(decode_figure_record(records[i], &back, &err)) << err;
    expect_same(results[i], back, row.c_str());
  }
}
