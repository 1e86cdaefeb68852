// Tests the data-set writer: random data sets written and read back bit for bit, output
// options, the temporary files and the replacement of the target.
#include "host/data/data_set_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include "host/data/data_set_reader.h"
#include "host/data/missing_value.h"
#include "host/formats/civil_date.h"
#include "tests/host/data/file_size_limit.h"
#include "tests/host/data/file_text.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

// Counts every entry of `dir`, files and folders alike; used to see that no temporary file is left
// behind.
size_t files_in(const std::filesystem::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

class WriterTest : public ::testing::Test {
 protected:
  // Only builds the paths of member `member` in the test folder; nothing is created.
  DataSetLocation target(const std::string& member) {
    DataSetLocation loc;
    loc.csv = dir_.path() / (member + ".csv");
    loc.sidecar = dir_.path() / (member + ".csv-metadata.json");
    loc.display = "WORK." + member;
    return loc;
  }
  TempDirectory dir_;
};

// ---- random data sets ----

// Numbers that stress the stored forms: extremes, subnormals, signed zero, missing values,
// whole and fractional days and seconds.
double random_number(std::mt19937_64& g, TimeKind kind) {
  // Picks one of ten kinds by g() % 10, so each kind comes up about as often as the others.
  switch (g() % 10) {
    case 0: return DBL_MAX;
    case 1: return -DBL_MAX;
    // Subnormals from 1 to 1000 times the smallest positive double.
    case 2: return std::numeric_limits<double>::denorm_min() * static_cast<double>(g() % 1000 + 1);
    case 3: return -0.0;
    case 4: return missing_value('.');
    case 5: return missing_value(g() % 2 ? '_' : static_cast<char>('A' + g() % 26));
    // Any 64-bit pattern read as a double, so possibly an infinity or a NaN. A pattern that
    // is_missing takes for a missing value becomes 1.0, so missing values come only from cases 4
    // and 5.
    case 6: {
      double v = std::bit_cast<double>(g());
      return is_missing(v) ? 1.0 : v;
    }
    // Values within the format's kind: whole days from -20000 to 39999 for dates, and whole
    // seconds from -1000000000 to 2999999999 for other time kinds. Plain numbers get 0 to 999.
    case 7:
      if (kind == TimeKind::date) return static_cast<double>(static_cast<int64_t>(g() % 60000) - 20000);
      if (kind != TimeKind::none) return static_cast<double>(static_cast<int64_t>(g() % 4000000000) - 1000000000);
      return static_cast<double>(g() % 1000);
    // Multiples of 1/8 up to 12499.875, exact in binary; the default gives whole numbers from 0 to
    // 359998.
    case 8: return static_cast<double>(g() % 100000) / 8.0;
    default: return static_cast<double>(g() % 359999);
  }
}

std::string random_text(std::mt19937_64& g, int32_t length) {
  // Pieces that need quoting in a CSV cell (comma, quote, each kind of line end), and multi-byte
  // pieces of two, three and four bytes.
  static const std::vector<std::string> pieces = {
      "a",  "Z",   " ",   ",", "\"", "\n", "\r\n", "\r", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "''", "x,y", "\"\""};
  std::string s;
  // Aims at `want` bytes, 0 to `length`, but stops before a piece that would pass `length`. A text
  // never overflows its field and no multi-byte piece is split: with length 3 and "a" first, a
  // three-byte piece next ends the text at 1 byte.
  const size_t want = g() % (static_cast<size_t>(length) + 1);
  while (s.size() < want) {
    const std::string& p = pieces[g() % pieces.size()];
    if (s.size() + p.size() > static_cast<size_t>(length)) break;
    s += p;
  }
  return s;
}

DataSetMeta random_meta(std::mt19937_64& g) {
  // Numeric variables draw a format and an informat from these, so case 7 of random_number sees
  // dates, datetimes, times and plain numbers.
  const FormatSpec formats[] = {{}, {"DATE", 9, 0}, {"DATETIME", 19, 0}, {"TIME", 8, 0}, {"BEST", 12, 0}, {"", 10, 2}};
  DataSetMeta m;
  // The type is T0 to T99. Each data set has 1 to 8 variables; about one in three is character,
  // with a length of 1 to 30 and a "$" format of that width.
  m.type = "T" + std::to_string(g() % 100);
  m.label = random_text(g, 40);
  const int n = 1 + static_cast<int>(g() % 8);
  for (int i = 0; i < n; ++i) {
    Variable v;
    v.name = "v" + std::to_string(i);
    v.label = random_text(g, 20);
    if (g() % 3 == 0) {
      v.type = VarType::character;
      v.length = 1 + static_cast<int32_t>(g() % 30);
      v.format = {"$", v.length, 0};
    } else {
      v.format = formats[g() % std::size(formats)];
      v.informat = formats[g() % std::size(formats)];
    }
    m.variables.push_back(v);
  }
  return m;
}

std::vector<char> random_observation(std::mt19937_64& g, const DataSetMeta& m, const ObservationLayout& layout) {
  // Starts as blanks, so a text shorter than its field ends in the padding that the reader gives
  // back.
  std::vector<char> obs(static_cast<size_t>(layout.length), ' ');
  for (size_t i = 0; i < m.variables.size(); ++i) {
    const Variable& v = m.variables[i];
    char* field = obs.data() + layout.offsets[i];
    if (v.type == VarType::numeric) {
      double d = random_number(g, time_kind_of_format(v.format.name));
      std::memcpy(field, &d, 8);
    } else {
      std::string s = random_text(g, v.length);
      std::memcpy(field, s.data(), s.size());
    }
  }
  return obs;
}

// Trailing blanks are padding: a stored text loses them and gets them back as padding, so the
// round trip compares padded fields, and numbers bit for bit.
TEST_F(WriterTest, RandomDataSetsRoundTripBitForBit) {
  // A fixed seed makes every round the same on each run; a failing row is reported with the whole
  // CSV file.
  std::mt19937_64 g(1960);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const DataSetMeta meta = random_meta(g);
    const ObservationLayout layout = layout_of(meta);
    std::vector<std::vector<char>> rows;
    const int n_rows = static_cast<int>(g() % 60);
    for (int i = 0; i < n_rows; ++i) rows.push_back(random_observation(g, meta, layout));

    DataError e;
    auto w = DataSetWriter::create(target("rt"), meta, {}, e);
    ASSERT_NE(w, nullptr) << describe(e);
    for (const auto& row : rows) ASSERT_TRUE(w->write(row.data())) << describe(w->error());
    ASSERT_TRUE(w->finish()) << describe(w->error());
    ASSERT_TRUE(w->commit()) << describe(w->error());

    DataSetMeta stored;
    ASSERT_TRUE(load_meta(target("rt"), stored, e)) << describe(e);
    // The sidecar must give back the metadata exactly, including labels with line ends and quotes.
    EXPECT_EQ(stored, meta);
    auto r = DataSetReader::open(target("rt"), stored, {}, e);
    ASSERT_NE(r, nullptr) << describe(e);
    EXPECT_EQ(r->observation_count(), n_rows);
    for (const auto& row : rows) {
      ASSERT_EQ(r->next(), DataSetReader::ReadResult::row) << describe(r->error());
      ASSERT_EQ(std::memcmp(r->observation(), row.data(), row.size()), 0) << "row " << r->observation_number() << "\n"
                                                                          << slurp(target("rt").csv);
    }
    EXPECT_EQ(r->next(), DataSetReader::ReadResult::end);
  }
}

// Texts are copied eight bytes at a time, on writing and on reading: every length of field and
// of text, with a byte that needs quotes or is not ASCII at every place, must come back as it
// was. The text field ends the observation, in a buffer of its exact size, so that the
// sanitizer sees any read past it.
TEST_F(WriterTest, TextsOfEveryLengthRoundTrip) {
  // For each length and insert, the texts are runs of 'a' with the insert at every place, then
  // padded. For length 2 and "," they are ", ", ",a" and "a,".
  const std::string inserts[] = {"", ",", "\"", "\n", "\r\n", "\xC3\xA9"};
  for (int32_t length = 1; length <= 20; ++length) {
    SCOPED_TRACE(length);
    DataSetMeta meta;
    meta.variables = {{"n", VarType::numeric, 8, "", {}, {}},
                      {"t", VarType::character, length, "", {"$", length, 0}, {}}};
    const ObservationLayout layout = layout_of(meta);
    const size_t size = static_cast<size_t>(layout.length);
    std::vector<std::string> fields;
    for (const std::string& insert : inserts) {
      for (size_t n = insert.size(); n <= static_cast<size_t>(length); ++n) {
        for (size_t at = 0; at + insert.size() <= n; ++at) {
          std::string text = std::string(n - insert.size(), 'a').insert(at, insert);
          fields.push_back(text + std::string(static_cast<size_t>(length) - n, ' '));
        }
      }
    }
    DataError e;
    auto w = DataSetWriter::create(target("texts"), meta, {}, e);
    ASSERT_NE(w, nullptr) << describe(e);
    for (const std::string& field : fields) {
      // A new buffer of exactly the observation length for each row, with the text field last, so
      // any access past the row leaves the allocation.
      const std::unique_ptr<char[]> obs(new char[size]);
      const double n = 1.0;
      std::memcpy(obs.get(), &n, 8);
      std::memcpy(obs.get() + layout.offsets[1], field.data(), field.size());
      ASSERT_TRUE(w->write(obs.get())) << describe(w->error());
    }
    ASSERT_TRUE(w->finish() && w->commit()) << describe(w->error());
    DataSetMeta stored;
    ASSERT_TRUE(load_meta(target("texts"), stored, e)) << describe(e);
    auto r = DataSetReader::open(target("texts"), stored, {}, e);
    ASSERT_NE(r, nullptr) << describe(e);
    for (const std::string& field : fields) {
      ASSERT_EQ(r->next(), DataSetReader::ReadResult::row) << describe(r->error());
      // Compares the whole field, padding included.
      ASSERT_EQ(std::string(r->observation() + layout.offsets[1], field.size()), field);
    }
    EXPECT_EQ(r->next(), DataSetReader::ReadResult::end);
  }
}

TEST_F(WriterTest, WritesReadableCsvAndAFullSidecar) {
  DataSetMeta meta;
  // ACT holds "Dig, 1" padded to 8 bytes; the comma makes the writer quote it, and the padding is
  // not written. E_START has a DATE format and is written as an ISO date, not a day count.
  meta.type = "SCHEDULE";
  meta.variables = {{"ACT", VarType::character, 8, "Activity", {}, {}},
                    {"E_START", VarType::numeric, 8, "Early Start", {"DATE", 9, 0}, {}},
                    {"DUR", VarType::numeric, 8, "", {}, {}}};
  const ObservationLayout layout = layout_of(meta);
  std::vector<char> obs(static_cast<size_t>(layout.length));
  std::memcpy(obs.data(), "Dig, 1  ", 8);
  double start = static_cast<double>(formats::days_from_civil(2027, 3, 1));
  double dur = 2.5;
  std::memcpy(obs.data() + 8, &start, 8);
  std::memcpy(obs.data() + 16, &dur, 8);
  DataError e;
  auto w = DataSetWriter::create(target("s"), meta, {}, e);
  ASSERT_TRUE(w->write(obs.data()));
  ASSERT_TRUE(w->finish());
  ASSERT_TRUE(w->commit());
  EXPECT_EQ(slurp(target("s").csv), "ACT,E_START,DUR\n\"Dig, 1\",2027-03-01,2.5\n");
  const std::string sidecar = slurp(target("s").sidecar);
  EXPECT_NE(sidecar.find("\"qor:type\": \"SCHEDULE\""), std::string::npos);
  // The sidecar names its CSV by file name alone.
  EXPECT_NE(sidecar.find("\"url\": \"s.csv\""), std::string::npos);
  EXPECT_EQ(files_in(dir_.path()), 2u);  // no temporary file left
}

TEST_F(WriterTest, OneColumnMissingRowsAreNotBlankLines) {
  DataSetMeta meta;
  meta.variables = {{"x", VarType::numeric, 8, "", {}, {}}};
  DataError e;
  auto w = DataSetWriter::create(target("one"), meta, {}, e);
  // A default missing value alone on its row is written as a quoted empty cell, so the line is not
  // blank.
  const double missing = missing_value();
  ASSERT_TRUE(w->write(reinterpret_cast<const char*>(&missing)));
  ASSERT_TRUE(w->finish());
  ASSERT_TRUE(w->commit());
  EXPECT_EQ(slurp(target("one").csv), "x\n\"\"\n");
}

TEST_F(WriterTest, OutputOptionsShapeTheStoredDataSet) {
  DataSetMeta meta;
  meta.label = "old";
  meta.variables = {{"a", VarType::numeric, 8, "", {}, {}},
                    {"b", VarType::numeric, 8, "", {}, {}},
                    {"c", VarType::numeric, 8, "", {}, {}}};
  DataSetOptions o;
  DataError e;
  // DROP= removes b and RENAME= calls c z, so of the row 1, 2, 3 only 1 and 3 are written; LABEL=
  // replaces the label old.
  ASSERT_TRUE(parse_data_set_options("drop=b rename=(c=z) label='New'", DataSetRole::output, "WORK.O", o, e));
  auto w = DataSetWriter::create(target("o"), meta, o, e);
  ASSERT_NE(w, nullptr) << describe(e);
  const double row[3] = {1, 2, 3};
  ASSERT_TRUE(w->write(reinterpret_cast<const char*>(row)));
  ASSERT_TRUE(w->finish());
  ASSERT_TRUE(w->commit());
  EXPECT_EQ(slurp(target("o").csv), "a,z\n1,3\n");
  DataSetMeta stored;
  ASSERT_TRUE(load_meta(target("o"), stored, e));
  EXPECT_EQ(stored.label, "New");

  // An unknown KEEP= name passes the parse and is refused only by create, which sees the
  // variables.
  ASSERT_TRUE(parse_data_set_options("keep=nothere", DataSetRole::output, "WORK.O", o, e));
  EXPECT_EQ(DataSetWriter::create(target("o"), meta, o, e), nullptr);
  EXPECT_EQ(e.kind, ErrorKind::unknown_variable);
}

TEST_F(WriterTest, TargetChangesOnlyOnCommit) {
  // The old target has a CSV and no sidecar, so the folder starts with one file.
  std::ofstream(target("keep").csv) << "old\n1\n";
  DataSetMeta meta;
  meta.variables = {{"new", VarType::numeric, 8, "", {}, {}}};
  DataError e;
  {
    auto w = DataSetWriter::create(target("keep"), meta, {}, e);
    const double one = 1;
    ASSERT_TRUE(w->write(reinterpret_cast<const char*>(&one)));
    ASSERT_TRUE(w->finish());
    EXPECT_EQ(files_in(dir_.path()), 3u);  // the target and two temporary files
    // After finish the target still has its old bytes; only commit replaces it, and discard
    // deletes the two temporary files.
    EXPECT_EQ(slurp(target("keep").csv), "old\n1\n");
    w->discard();
    EXPECT_EQ(files_in(dir_.path()), 1u);
  }
  {
    auto w = DataSetWriter::create(target("keep"), meta, {}, e);
    // destroyed without commit: same as discard
  }
  EXPECT_EQ(files_in(dir_.path()), 1u);
  EXPECT_EQ(slurp(target("keep").csv), "old\n1\n");
}

TEST_F(WriterTest, InvalidUtf8IsRefusedWithItsRowAndColumn) {
  DataSetMeta meta;
  meta.variables = {{"t", VarType::character, 3, "", {}, {}}};
  DataError e;
  auto w = DataSetWriter::create(target("u"), meta, {}, e);
  // The header is row 1, so the second observation is row 3. After the refused write, finish and
  // commit fail too.
  ASSERT_TRUE(w->write("ok "));
  EXPECT_FALSE(w->write("\xE9t\xE9"));
  EXPECT_EQ(w->error().kind, ErrorKind::invalid_utf8);
  EXPECT_EQ(w->error().row, 3);
  EXPECT_EQ(w->error().column, 1);
  EXPECT_FALSE(w->finish());
  EXPECT_FALSE(w->commit());
}

// Rows encoded on worker threads, in batches of one row and of a few, give the bytes that
// one thread gives; and the random files, whose texts hold quotes and line ends of every kind,
// read back the same with and without reading threads.
TEST_F(WriterTest, ThreadsWriteAndReadTheSameBytes) {
  ParallelWriteTuning one_row_batches{3, 1, 0}, small_batches{3, 200, 300};
  ParallelReadTuning reading_threads{3, 48, 0};
  std::mt19937_64 g(1961);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const DataSetMeta meta = random_meta(g);
    const ObservationLayout layout = layout_of(meta);
    std::vector<std::vector<char>> rows;
    for (int i = 0; i < 300; ++i) rows.push_back(random_observation(g, meta, layout));
    // The same 300 rows are written three times, on one thread and under the two threaded tunings;
    // each CSV is kept to compare with the first.
    std::string bytes[3];
    const ParallelWriteTuning tunings[3] = {{}, one_row_batches, small_batches};
    for (int t = 0; t < 3; ++t) {
      DataError e;
      auto w = DataSetWriter::create(target("par"), meta, {}, e, tunings[t]);
      ASSERT_NE(w, nullptr) << describe(e);
      for (const auto& row : rows) ASSERT_TRUE(w->write(row.data())) << describe(w->error());
      ASSERT_TRUE(w->finish()) << describe(w->error());
      ASSERT_TRUE(w->commit()) << describe(w->error());
      bytes[t] = slurp(target("par").csv);
    }
    EXPECT_EQ(bytes[1], bytes[0]);
    EXPECT_EQ(bytes[2], bytes[0]);

    DataError e;
    DataSetMeta stored;
    ASSERT_TRUE(load_meta(target("par"), stored, e)) << describe(e);
    // The last file is read twice, by a reader without threads and by one with three, and both
    // must give each row as it was written.
    auto alone = DataSetReader::open(target("par"), stored, {}, e, ParallelReadTuning{});
    auto threaded = DataSetReader::open(target("par"), stored, {}, e, reading_threads);
    for (const auto& row : rows) {
      ASSERT_EQ(alone->next(), DataSetReader::ReadResult::row);
      ASSERT_EQ(threaded->next(), DataSetReader::ReadResult::row) << describe(threaded->error());
      ASSERT_EQ(std::memcmp(threaded->observation(), row.data(), row.size()), 0);
      ASSERT_EQ(std::memcmp(alone->observation(), row.data(), row.size()), 0);
    }
    EXPECT_EQ(threaded->next(), DataSetReader::ReadResult::end);
  }
}

// The writer's buffer and the batches of the threads are not cleared, and their pages are made
// present a step ahead: a data set of several buffers, written on one thread and on threads
// whose batches' records cross several steps, gives the same bytes and reads back row for row.
TEST_F(WriterTest, BigDataSetsGiveTheSameBytesOnEveryThreadCount) {
  DataSetMeta meta;
  meta.variables = {{"n", VarType::numeric, 8, "", {}, {}}, {"t", VarType::character, 24, "", {}, {}}};
  const ObservationLayout layout = layout_of(meta);
  std::vector<char> row(static_cast<size_t>(layout.length), ' ');
  // Row i holds 1.25 * i and i % 25 q's, with a comma on every seventh row to force quoting, cut
  // to 24 bytes. Row 21 gives 21 q's and a comma; row 49 gives 24 q's with its comma cut.
  auto fill = [&](int i) {
    const double n = i * 1.25;
    std::memcpy(row.data(), &n, 8);
    std::memset(row.data() + 8, ' ', 24);
    const std::string text = std::string(static_cast<size_t>(i % 25), 'q') + (i % 7 == 0 ? "," : "");
    std::memcpy(row.data() + 8, text.data(), std::min<size_t>(text.size(), 24));
  };
  // Enough rows for the CSV to pass 2 MiB, checked after the writes, so it spans several writer
  // buffers.
  constexpr int kRows = 120000;  // about 2.6 MB of records
  std::string bytes[2];
  const ParallelWriteTuning tunings[2] = {{}, {3, size_t{256} << 10, 0}};
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(tunings[t].workers);
    DataError e;
    auto w = DataSetWriter::create(target("big"), meta, {}, e, tunings[t]);
    ASSERT_NE(w, nullptr) << describe(e);
    for (int i = 0; i < kRows; ++i) {
      fill(i);
      ASSERT_TRUE(w->write(row.data())) << describe(w->error());
    }
    ASSERT_TRUE(w->finish()) << describe(w->error());
    ASSERT_TRUE(w->commit()) << describe(w->error());
    bytes[t] = slurp(target("big").csv);
  }
  EXPECT_GT(bytes[0].size(), size_t{2} << 20);
  EXPECT_EQ(bytes[1], bytes[0]);
  DataError e;
  DataSetMeta stored;
  ASSERT_TRUE(load_meta(target("big"), stored, e)) << describe(e);
  auto r = DataSetReader::open(target("big"), stored, {}, e);
  ASSERT_NE(r, nullptr) << describe(e);
  // Running fill again for each row gives the expected bytes without keeping 120000 rows in
  // memory.
  for (int i = 0; i < kRows; ++i) {
    fill(i);
    ASSERT_EQ(r->next(), DataSetReader::ReadResult::row) << describe(r->error());
    ASSERT_EQ(std::memcmp(r->observation(), row.data(), row.size()), 0) << "row " << i;
  }
  EXPECT_EQ(r->next(), DataSetReader::ReadResult::end);
}

// A bad text far into a big data set fails the very write() that gives it, with its row,
// whether the rows are encoded on threads or not; nothing of the new version is left.
TEST_F(WriterTest, InvalidUtf8DeepInABigWriteFailsItsOwnRow) {
  DataSetMeta meta;
  meta.variables = {{"n", VarType::numeric, 8, "", {}, {}}, {"t", VarType::character, 4, "", {}, {}}};
  std::vector<char> row(16, ' ');
  // Each tuning writes up to 400 rows and stops at the first refused write; the text of row 300 is
  // not valid UTF-8.
  for (const ParallelWriteTuning& tuning : {ParallelWriteTuning{}, ParallelWriteTuning{3, 64, 0}}) {
    SCOPED_TRACE(tuning.workers);
    DataError e;
    auto w = DataSetWriter::create(target("deep"), meta, {}, e, tuning);
    ASSERT_NE(w, nullptr) << describe(e);
    int failed_at = -1;
    for (int i = 0; i < 400 && failed_at < 0; ++i) {
      const double n = i;
      std::memcpy(row.data(), &n, 8);
      std::memcpy(row.data() + 8, i == 300 ? "\xC3(x " : "ok  ", 4);
      if (!w->write(row.data())) failed_at = i;
    }
    EXPECT_EQ(failed_at, 300);
    EXPECT_EQ(w->error().kind, ErrorKind::invalid_utf8);
    // The 301st observation is row 302, because the header is row 1; column 2 is t.
    EXPECT_EQ(w->error().row, 302);
    EXPECT_EQ(w->error().column, 2);
    EXPECT_FALSE(w->finish());
    // Destroying the unfinished writer removes its temporary files; with no earlier version, the
    // folder is left empty.
    w.reset();
    EXPECT_EQ(files_in(dir_.path()), 0u);
  }
}

TEST_F(WriterTest, SidecarWriteFailureNamesTheSidecarAndTheReason) {
  DataSetMeta meta;
  meta.variables = {{"x", VarType::numeric, 8, "", {}, {}}};
  DataError e;
  auto w = DataSetWriter::create(target("s"), meta, {}, e);
  const double one = 1;
  ASSERT_TRUE(w->write(reinterpret_cast<const char*>(&one)));
  {
    // The limit holds only while finish runs. The 4-byte CSV fits and the sidecar does not, so the
    // error names the sidecar's path with the system's message.
    FileSizeLimit limit(16);  // room for the CSV "x\n1\n", not for the sidecar
    EXPECT_FALSE(w->finish());
  }
  EXPECT_EQ(w->error().kind, ErrorKind::file_write);
  EXPECT_EQ(describe(w->error()),
            "WORK.s: cannot write the file (" + target("s").sidecar.string() + ": File too large)");
  // After the failed finish nothing is left, not even the CSV that was written.
  w.reset();
  EXPECT_EQ(files_in(dir_.path()), 0u);
}

TEST_F(WriterTest, AFolderInPlaceOfATargetFailsTheFinish) {
  // A folder stands where the sidecar goes, so finish cannot put the new sidecar in its place and
  // fails. The old CSV and the folder, two entries, stay as they were.
  std::ofstream(target("d").csv) << "old\n1\n";
  std::filesystem::create_directory(target("d").sidecar);
  DataSetMeta meta;
  meta.variables = {{"x", VarType::numeric, 8, "", {}, {}}};
  DataError e;
  auto w = DataSetWriter::create(target("d"), meta, {}, e);
  EXPECT_FALSE(w->finish());
  EXPECT_EQ(describe(w->error()), "WORK.d: cannot replace the data set with its new version (" +
                                      target("d").sidecar.string() + ": Is a directory)");
  w.reset();
  EXPECT_EQ(files_in(dir_.path()), 2u);
  EXPECT_EQ(slurp(target("d").csv), "old\n1\n");
}

TEST_F(WriterTest, APlantedLinkIsNeverFollowed) {
  // Links under every name the writer could have chosen by counting, pointing at a file of
  // the user's that a writer must not touch.
  const std::filesystem::path victim = dir_.path() / "victim";
  std::ofstream(victim) << "precious";
  const std::string pid = std::to_string(::getpid());
  // For n from 1 to 4096 there is a link under each of the two temporary names, 8192 links, all
  // pointing at victim. Whatever names the writer uses, the commit must succeed and victim must
  // keep its bytes.
  for (int n = 1; n <= 4096; ++n) {
    for (const char* file : {".p.csv.", ".p.csv-metadata.json."}) {
      std::filesystem::create_symlink(victim, dir_.path() / (file + pid + "-" + std::to_string(n) + ".tmp"));
    }
  }
  DataSetMeta meta;
  meta.variables = {{"x", VarType::numeric, 8, "", {}, {}}};
  DataError e;
  auto w = DataSetWriter::create(target("p"), meta, {}, e);
  ASSERT_NE(w, nullptr) << describe(e);
  const double one = 1;
  ASSERT_TRUE(w->write(reinterpret_cast<const char*>(&one)));
  ASSERT_TRUE(w->finish());
  ASSERT_TRUE(w->commit());
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_EQ(slurp(target("p").csv), "x\n1\n");
}

TEST_F(WriterTest, UnwritableDirectoryFailsAtCreate) {
  DataSetLocation loc = target("x");
  // The CSV's folder does not exist, so create fails at once with file_open, before any row is
  // written.
  loc.csv = dir_.path() / "absent" / "x.csv";
  DataSetMeta meta;
  meta.variables = {{"t", VarType::numeric, 8, "", {}, {}}};
  DataError e;
  EXPECT_EQ(DataSetWriter::create(loc, meta, {}, e), nullptr);
  EXPECT_EQ(e.kind, ErrorKind::file_open);
}

}  // namespace
}  // namespace qor::data
