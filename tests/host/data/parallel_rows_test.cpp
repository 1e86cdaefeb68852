// Tests the decoding of rows on worker threads: a reader with threads gives exactly what a
// reader without gives (rows, end, errors with their row and column, the observation left
// after an error), with chunks so small that cuts fall everywhere, inside quoted line ends,
// doubled quotes, CRLF pairs, blank lines and records longer than a chunk.
#include "host/data/parallel_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/data/data_set_reader.h"
#include "host/data/sidecar.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

// What a reader gave: every observation, how it stopped, and the observation left then.
struct Reading {
  std::vector<std::string> rows;
  DataSetReader::ReadResult last = DataSetReader::ReadResult::row;
  DataError error;
  std::string left;
};

ParallelReadTuning threads(size_t chunk_bytes) {
  ParallelReadTuning t;
  t.workers = 3;
  t.chunk_bytes = chunk_bytes;
  t.min_bytes = 0;
  return t;
}

constexpr ParallelReadTuning kOneThread{};
constexpr size_t kChunkSizes[] = {16, 64, 333};

class ParallelRowsTest : public ::testing::Test {
 protected:
  DataSetLocation put(const std::string& name, const std::string& csv, const DataSetMeta& meta) {
    DataSetLocation loc;
    loc.csv = dir_.path() / (name + ".csv");
    loc.sidecar = dir_.path() / (name + ".csv-metadata.json");
    loc.display = "WORK." + name;
    std::ofstream(loc.csv, std::ios::binary) << csv;
    std::ofstream(loc.sidecar, std::ios::binary) << write_sidecar(meta, "");
    return loc;
  }

  // Reads `loc` to its end or first error; `rewind_after` rows in, it rewinds once first.
  static Reading read_all(const DataSetLocation& loc, const ParallelReadTuning& tuning,
                          const DataSetOptions& options = {}, int rewind_after = -1) {
    Reading out;
    DataSetMeta stored;
    EXPECT_TRUE(load_meta(loc, stored, out.error)) << describe(out.error);
    auto r = DataSetReader::open(loc, stored, options, out.error, tuning);
    if (r == nullptr) return out;
    const size_t length = static_cast<size_t>(r->layout().length);
    if (rewind_after >= 0) {
      for (int i = 0; i < rewind_after; ++i) EXPECT_EQ(r->next(), DataSetReader::ReadResult::row);
      EXPECT_TRUE(r->rewind());
    }
    while ((out.last = r->next()) == DataSetReader::ReadResult::row) {
      out.rows.emplace_back(r->observation(), length);
    }
    out.error = r->error();
    out.left.assign(r->observation(), length);
    return out;
  }

  // Reads with and without threads, for every chunk size, and checks the two agree.
  static Reading same_both_ways(const DataSetLocation& loc, const DataSetOptions& options = {}) {
    const Reading one = read_all(loc, kOneThread, options);
    for (size_t chunk : kChunkSizes) {
      const Reading many = read_all(loc, threads(chunk), options);
      EXPECT_EQ(many.rows, one.rows) << "chunks of " << chunk;
      EXPECT_EQ(many.last, one.last) << "chunks of " << chunk;
      EXPECT_EQ(describe(many.error), describe(one.error)) << "chunks of " << chunk;
      EXPECT_EQ(many.left, one.left) << "chunks of " << chunk;
    }
    return one;
  }

  TempDirectory dir_;
};

DataSetMeta three_columns() {
  DataSetMeta m;
  m.variables = {{"n", VarType::numeric, 8, "", {}, {}},
                 {"t", VarType::character, 12, "", {}, {}},
                 {"d", VarType::numeric, 8, "", {"DATE", 9, 0}, {}}};
  return m;
}

// `rows` records whose texts hold commas, doubled quotes and line ends of every kind, with
// CRLF and lone CR line ends among the LFs; `bad` replaces the record at that data row.
std::string mixed_csv(int rows, int bad_at = -1, const std::string& bad = "") {
  static const char* kTexts[] = {"plain",    "\"x,y\"", "\"p\nq\"",   "\"\"\"q\"\"\"",
                                 "\"\r\n\"", "",        "\"a\n\nb\"", "\"\"\"\n\"\"\""};
  static const char* kEnds[] = {"\n", "\n", "\r\n", "\n", "\r"};
  std::string csv = "n,t,d\n";
  for (int i = 0; i < rows; ++i) {
    if (i == bad_at) {
      csv += bad;
    } else {
      csv += std::to_string(i) + "," + kTexts[i % 8] + ",2027-03-" + std::to_string(10 + i % 19);
    }
    csv += kEnds[i % 5];
  }
  return csv;
}

TEST_F(ParallelRowsTest, QuotedLineEndsAcrossCutsReadAsOnOneThread) {
  const Reading one = same_both_ways(put("mixed", mixed_csv(400), three_columns()));
  EXPECT_EQ(one.rows.size(), 400u);
  EXPECT_EQ(one.last, DataSetReader::ReadResult::end);
}

// Rows are given where the worker threads decoded them: every kind of value, including rows
// that straddle the chunks' cuts and rows wider than a cache line, reads as on one thread.
TEST_F(ParallelRowsTest, RowsGivenInPlaceHoldEveryKindOfValue) {
  DataSetMeta m;
  m.variables = {{"n", VarType::numeric, 8, "", {}, {}},
                 {"t", VarType::character, 160, "", {}, {}},
                 {"d", VarType::numeric, 8, "", {"DATE", 9, 0}, {}},
                 {"s", VarType::character, 3, "", {}, {}},
                 {"x", VarType::numeric, 8, "", {}, {}}};
  static const char* kNumbers[] = {"0.125", "-3", "", "1e300", "42"};
  static const char* kTexts[] = {"Z\xC3\xBCrich", "\"a, \"\"b\"\", c\"", "", "\xC3\xA9t\xC3\xA9"};
  std::string csv = "n,t,d,s,x\n";
  for (int i = 0; i < 300; ++i) {
    std::string text = kTexts[i % 4];
    if (i % 7 == 0) text = std::string(150, static_cast<char>('a' + i % 26));
    csv += std::string(kNumbers[i % 5]) + "," + text + ",2027-0" + std::to_string(1 + i % 9) + "-1" +
           std::to_string(i % 10) +
           ",\xC3\xA0"
           "b," +
           kNumbers[(i + 2) % 5] + "\n";
  }
  const Reading one = same_both_ways(put("kinds", csv, m));
  ASSERT_EQ(one.rows.size(), 300u);
  EXPECT_EQ(one.last, DataSetReader::ReadResult::end);
  EXPECT_EQ(one.rows[4].substr(8, 7), "Z\xC3\xBCrich");
  EXPECT_EQ(one.rows[1].substr(8, 15), "a, \"b\", c      ");
}

// What peek() showed before each read matches what the reads then gave: a row shown `ahead`
// reads early is the row that read gave, and nothing is shown that a read does not give as a
// row (a bad cell, blank lines, rows the options leave out). Without threads nothing is shown.
TEST_F(ParallelRowsTest, PeekShowsOnlyRowsThatTheReadsThenGive) {
  DataSetMeta one_column;
  one_column.variables = {{"t", VarType::character, 4, "", {}, {}}};
  std::string blanks = "t\n";
  for (int i = 0; i < 150; ++i) blanks += i % 7 == 3 ? "\n\n" : "r" + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    DataSetLocation loc;
    DataSetOptions options;
  };
  DataSetOptions limits;
  limits.firstobs = 5;
  limits.obs = 180;
  const Case cases[] = {
      {"good rows", put("good", mixed_csv(300), three_columns()), {}},
      {"a bad cell", put("bad", mixed_csv(300, 200, "1,a,abc"), three_columns()), {}},
      {"blank lines", put("blank", blanks, one_column), {}},
      {"FIRSTOBS= and OBS=", put("limits", mixed_csv(300), three_columns()), limits},
  };
  constexpr int64_t kAhead = 3;
  for (const Case& c : cases) {
    for (const ParallelReadTuning& tuning : {threads(64), threads(333), threads(4096), kOneThread}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(tuning.chunk_bytes));
      DataError error;
      DataSetMeta stored;
      ASSERT_TRUE(load_meta(c.loc, stored, error)) << describe(error);
      auto r = DataSetReader::open(c.loc, stored, c.options, error, tuning);
      ASSERT_NE(r, nullptr);
      const size_t length = static_cast<size_t>(r->layout().length);
      std::vector<std::vector<std::string>> shown;  // before read k: what peek(1..kAhead) showed
      std::vector<std::string> given;               // read k: the row, or "" when no row
      for (;;) {
        std::vector<std::string> now;
        for (int64_t a = 1; a <= kAhead; ++a) {
          const char* row = r->peek(a);
          now.push_back(row == nullptr ? "" : std::string(row, length));
        }
        shown.push_back(now);
        if (r->next() != DataSetReader::ReadResult::row) break;
        given.emplace_back(r->observation(), length);
      }
      size_t seen = 0;
      for (size_t k = 0; k < shown.size(); ++k) {
        for (size_t a = 0; a < shown[k].size(); ++a) {
          if (shown[k][a].empty()) continue;
          ++seen;
          ASSERT_LT(k + a, given.size()) << "read " << k << ", " << a + 1 << " ahead";
          EXPECT_EQ(shown[k][a], given[k + a]) << "read " << k << ", " << a + 1 << " ahead";
        }
      }
      if (tuning.workers == 0) {
        EXPECT_EQ(seen, 0u);
      } else {
        EXPECT_GT(seen, 0u);
      }
    }
  }
}

// Blank lines before a record too long for the chunks are handed to the reader's thread too.
TEST_F(ParallelRowsTest, BlankLinesOfOneColumnFilesBecomeRowsOrAreDropped) {
  DataSetMeta m;
  m.variables = {{"t", VarType::character, 200, "", {}, {}}};
  std::string csv = "t\n";
  for (int i = 0; i < 60; ++i) csv += "a\n\n\n\"\"\nb\r\n\r\n";
  csv += std::string(150, 'x') + "\n";
  for (int i = 0; i < 20; ++i) csv += "a\n\n\n\"\"\nb\r\n\r\n";
  csv += "\n\n\n";
  const Reading one = same_both_ways(put("blanks", csv, m));
  EXPECT_EQ(one.rows.size(), 80u * 6);  // the last blank line before the end is dropped
}

TEST_F(ParallelRowsTest, RecordsLongerThanChunksAreReadOnTheReadersThread) {
  DataSetMeta m = three_columns();
  m.variables[1].length = 400;
  std::string csv = mixed_csv(100);
  csv += "1,\"" + std::string(150, 'x') + "\n" + std::string(150, 'y') + "\",2027-01-01\n";
  csv += mixed_csv(100).substr(6);
  EXPECT_EQ(same_both_ways(put("long", csv, m)).rows.size(), 201u);
}

TEST_F(ParallelRowsTest, ErrorsDeepInTheFileNameTheirRowAndColumn) {
  struct Case {
    const char* name;
    std::string bad;  // the record at data row 250, file row 251
    ErrorKind kind;
    int64_t row;
    int32_t column;
  };
  const Case cases[] = {
      {"text in a numeric column", "1,a,abc", ErrorKind::text_in_numeric, 251, 3},
      {"value too long", "1,\"a\nbcdefghijklm\",2027-01-01", ErrorKind::value_too_long, 251, 2},
      {"invalid UTF-8", "1,\xC3(x,2027-01-01", ErrorKind::invalid_utf8, 251, 2},
      {"quote inside a cell", "1,ab\"c,2027-01-01", ErrorKind::malformed_quote, 251, 2},
      {"text after a closing quote", "1,\"ab\"c,2027-01-01", ErrorKind::malformed_quote, 251, 2},
      {"too few cells", "1,ab", ErrorKind::wrong_cell_count, 251, 3},
      {"blank line before a record", "", ErrorKind::wrong_cell_count, 251, 1},
      {"blank line before a long record", "\n1,\"" + std::string(150, 'x') + "\",2027-01-01",
       ErrorKind::wrong_cell_count, 251, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading one = same_both_ways(put("bad", mixed_csv(400, 249, c.bad), three_columns()));
    EXPECT_EQ(one.last, DataSetReader::ReadResult::error);
    EXPECT_EQ(one.error.kind, c.kind);
    EXPECT_EQ(one.error.row, c.row);
    EXPECT_EQ(one.error.column, c.column);
    EXPECT_EQ(one.rows.size(), 249u);
  }
}

TEST_F(ParallelRowsTest, RowsLeftOutByOptionsHideTheirBadCells) {
  const DataSetLocation loc = put("opts", mixed_csv(400, 249, "1,a,abc"), three_columns());
  struct Case {
    const char* name;
    int64_t firstobs;
    int64_t obs;
    size_t rows;
  };
  const Case cases[] = {{"before FIRSTOBS=", 251, -1, 150}, {"after OBS=", 1, 200, 200}};
  for (const Case& c : cases) {
    DataSetOptions options;
    options.firstobs = c.firstobs;
    options.obs = c.obs;
    const Reading one = same_both_ways(loc, options);
    EXPECT_EQ(one.last, DataSetReader::ReadResult::end) << c.name;
    EXPECT_EQ(one.rows.size(), c.rows) << c.name;
  }
}

TEST_F(ParallelRowsTest, RewindStartsTheThreadsOver) {
  const DataSetLocation loc = put("again", mixed_csv(300), three_columns());
  const Reading one = read_all(loc, kOneThread);
  const Reading many = read_all(loc, threads(64), {}, 120);
  EXPECT_EQ(many.rows, one.rows);
  EXPECT_EQ(many.last, DataSetReader::ReadResult::end);
}

TEST_F(ParallelRowsTest, ARecordLongerThanTheChunksHandsBackToTheScanner) {
  DataSetMeta m;
  m.variables = {{"n", VarType::numeric, 8, "", {}, {}}};
  const std::string long_number = "1" + std::string(100, '0');
  const DataSetLocation loc = put("resume", "n\n1\n2\n" + long_number + "\n3\n", m);
  RowDecoder decoder;
  decoder.columns = {{0, VarType::numeric, 8, 0, TimeKind::none}};
  decoder.names = {"n"};
  auto rows = ParallelRows::start(SharedFile::open(loc.csv), "resume.csv", 2, 1, 1, decoder, 8, threads(16));
  ASSERT_NE(rows, nullptr);
  ParallelRows::Row row;
  DataError error;
  for (int64_t number : {2, 3}) {
    ASSERT_EQ(rows->next_row(row, error), ParallelRows::Result::row);
    EXPECT_EQ(row.number, number);
  }
  ASSERT_EQ(rows->next_row(row, error), ParallelRows::Result::resume);
  EXPECT_EQ(rows->resume_offset(), 6);
  EXPECT_EQ(rows->rows_read(), 3);
}

TEST_F(ParallelRowsTest, SmallFilesAndWideRowsStayOnOneThread) {
  RowDecoder decoder;
  decoder.columns = {{0, VarType::character, 1 << 20, 0, TimeKind::none}};
  decoder.names = {"t"};
  ParallelReadTuning tuning = threads(size_t{512} << 10);
  std::ofstream(dir_.path() / "t.csv") << "t\nx\n";
  const std::shared_ptr<const SharedFile> file = SharedFile::open(dir_.path() / "t.csv");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ParallelRows::start(file, "x", 0, 1, 1, decoder, 1 << 20, tuning), nullptr);
  tuning.workers = 0;
  decoder.columns[0].length = 8;
  EXPECT_EQ(ParallelRows::start(file, "x", 0, 1, 1, decoder, 8, tuning), nullptr);
}

}  // namespace
}  // namespace qor::data
