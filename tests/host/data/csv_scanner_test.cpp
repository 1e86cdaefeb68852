// Tests the CSV record reader: quoting, line ends, blank lines, records that cross the read
// buffer, the row and column of each malformed quote, and cells longer than any value.
#include "host/data/csv_scanner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class CsvScannerTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& bytes) {
    std::filesystem::path p = dir_.path() / "t.csv";
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // Reads the padding after every cell, invariant (4): the sanitizer checks that it is there.
  void touch_padding(const std::vector<std::string_view>& cells) {
    for (std::string_view cell : cells) {
      for (size_t i = 0; i < kCellPadding; ++i) padding_sum_ += cell.data()[cell.size() + i];
    }
  }

  // All records as next() gives them.
  Rows records(const std::string& bytes) {
    CsvScanner s;
    DataError e;
    EXPECT_TRUE(s.open(write(bytes), "t.csv", e));
    Rows rows;
    CsvScanner::Result r;
    while ((r = s.next(e)) == CsvScanner::Result::record) {
      touch_padding(s.cells());
      rows.emplace_back(s.cells().begin(), s.cells().end());
    }
    EXPECT_EQ(r, CsvScanner::Result::end) << describe(e);
    return rows;
  }

  // The data rows after the header as next_row() gives them, and the error if any.
  Rows data_rows(const std::string& bytes, DataError& e) {
    CsvScanner s;
    EXPECT_TRUE(s.open(write(bytes), "t.csv", e));
    EXPECT_EQ(s.next(e), CsvScanner::Result::record);
    const size_t n = s.cells().size();
    Rows rows;
    while (s.next_row(n, e) == CsvScanner::Result::record) {
      touch_padding(s.cells());
      rows.emplace_back(s.cells().begin(), s.cells().end());
    }
    return rows;
  }

  TempDirectory dir_;
  int padding_sum_ = 0;
};

TEST_F(CsvScannerTest, SplitsAndUnquotes) {
  struct Case {
    const char* name;
    std::string bytes;
    Rows rows;
  };
  const Case cases[] = {
      {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"no final line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"CRLF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"lone CR", "a,b\r1,2", {{"a", "b"}, {"1", "2"}}},
      {"empty cells", ",\n,x,", {{"", ""}, {"", "x", ""}}},
      {"quoted comma and quote", "\"a,\"\"b\"\"\",c", {{"a,\"b\"", "c"}}},
      {"quoted line ends", "\"x\ny\r\nz\",1", {{"x\ny\r\nz", "1"}}},
      {"quoted empty", "\"\"", {{""}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a\n1",
       {{"a"}, {"1"}}},
      {"utf-8 text", "\xC3\xA9t\xC3\xA9,\xE2\x82\xAC", {{"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(records(c.bytes), c.rows);
  }
}

// Cells are scanned eight bytes at a time: every length and every place of the separator must
// give the same cells.
TEST_F(CsvScannerTest, SplitsCellsOfEveryLength) {
  for (size_t n = 0; n < 20; ++n) {
    SCOPED_TRACE(n);
    const std::string cell(n, 'x');
    EXPECT_EQ(records(cell + "," + cell + "\r\n" + cell + "\n"), (Rows{{cell, cell}, {cell.empty() ? "" : cell}}));
    CsvScanner s;
    DataError e;
    ASSERT_TRUE(s.open(write("h\n" + cell + "\"" + cell + "\n"), "t.csv", e));
    s.next(e);
    if (n > 0) {
      EXPECT_EQ(s.next(e), CsvScanner::Result::error);
      EXPECT_EQ(e.kind, ErrorKind::malformed_quote);
    }
  }
}

TEST_F(CsvScannerTest, RecordsLongerThanTheBufferSurvive) {
  // A hundred cells of the longest text make a record of three buffers.
  const std::string longest(kMaxCellBytes, 'x');
  std::string header = "c0", record = longest;
  for (int i = 1; i < 100; ++i) {
    header += ",c" + std::to_string(i);
    record += "," + longest;
  }
  const std::string quoted = "\"" + std::string(2 * kMaxCellBytes, '"') + "\"";  // doubled
  Rows rows = records(header + "\n" + record + "\n" + quoted + std::string(99, ',') + "\n");
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[1].size(), 100u);
  EXPECT_EQ(rows[1][0], longest);
  EXPECT_EQ(rows[1][99], longest);
  EXPECT_EQ(rows[2][0], std::string(kMaxCellBytes, '"'));
}

// The buffer is not cleared: a file of several buffers, with records of every length crossing
// each buffer's end (a quoted one among them), comes back record for record, and the padding
// after the last text of each read is there.
TEST_F(CsvScannerTest, RecordsAcrossManyBuffersComeBackWhole) {
  Rows expected{{"key", "text"}};
  std::string bytes = "key,text\n";
  for (int i = 0; bytes.size() < (size_t{5} << 19); ++i) {
    std::string text(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    const bool quoted = i % 11 == 0;
    if (quoted) text += "\n\"x";
    expected.push_back({std::to_string(i), text});
    bytes += std::to_string(i) + "," + (quoted ? "\"" + text.substr(0, text.size() - 2) + "\"\"x\"" : text) + "\n";
  }
  EXPECT_EQ(records(bytes), expected);
  int64_t count = 0;
  DataError e;
  ASSERT_TRUE(count_data_records(write(bytes), "t.csv", count, e));
  EXPECT_EQ(count, static_cast<int64_t>(expected.size()) - 1);
}

TEST_F(CsvScannerTest, CellsLongerThanAnyValueAreRefusedAtTheCap) {
  struct Case {
    const char* name;
    std::string cell;  // as stored, in row 3 column 2
    bool refused;
  };
  const std::string longest(kMaxCellBytes, 'x');
  const Case cases[] = {
      {"longest text", longest, false},
      {"one byte more", longest + "y", true},
      {"longest text with trailing blanks", longest + std::string(1000, ' '), false},
      {"blanks past the stored bytes", longest + std::string(kMaxCellBytes + 3, ' '), true},
      {"longest text of doubled quotes", "\"" + std::string(2 * kMaxCellBytes, '"') + "\"", false},
      {"one doubled quote more", "\"" + std::string(2 * kMaxCellBytes + 2, '"') + "\"", true},
      {"quoted, one byte more", "\"" + longest + "y\"", true},
      {"a cell of 8 MB", std::string(8 << 20, 'z'), true},
      {"a quote never closed before 8 MB", "\"" + std::string(8 << 20, 'z'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvScanner s;
    DataError e;
    ASSERT_TRUE(s.open(write("a,b\n1,2\n3," + c.cell + "\n4,5\n"), "t.csv", e));
    CsvScanner::Result r;
    int64_t records = 0;
    while ((r = s.next(e)) == CsvScanner::Result::record) ++records;
    // Invariant (6): the buffer never grew for the long cell.
    EXPECT_LE(s.buffer_bytes(), (size_t{1} << 20) + 2 * kMaxStoredCellBytes);
    if (!c.refused) {
      EXPECT_EQ(r, CsvScanner::Result::end) << describe(e);
      EXPECT_EQ(records, 4);
      continue;
    }
    ASSERT_EQ(r, CsvScanner::Result::error);
    EXPECT_EQ(e.kind, ErrorKind::value_too_long);
    EXPECT_EQ(e.row, 3);
    EXPECT_EQ(e.column, 2);
    EXPECT_EQ(records, 2);
  }
}

TEST_F(CsvScannerTest, MalformedQuotesNameRowAndColumn) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t row;
    int32_t column;
  };
  const Case cases[] = {
      {"quote inside an unquoted cell", "a,b\n1,x\"y\n", 2, 2},
      {"text after the closing quote", "a,b\n\"1\"x,2\n", 2, 1},
      {"quote never closed", "a,b\n1,2\n3,\"open\n", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvScanner s;
    DataError e;
    ASSERT_TRUE(s.open(write(c.bytes), "t.csv", e));
    CsvScanner::Result r;
    while ((r = s.next(e)) == CsvScanner::Result::record) {
    }
    ASSERT_EQ(r, CsvScanner::Result::error);
    EXPECT_EQ(e.kind, ErrorKind::malformed_quote);
    EXPECT_EQ(e.file, "t.csv");
    EXPECT_EQ(e.row, c.row);
    EXPECT_EQ(e.column, c.column);
    DataError again;
    EXPECT_EQ(s.next(again), CsvScanner::Result::error);  // sticky
    EXPECT_EQ(again.row, c.row);
  }
}

TEST_F(CsvScannerTest, BlankLinesAndCellCounts) {
  DataError e;
  EXPECT_EQ(data_rows("a\n1\n\n2\n\n\n", e), (Rows{{"1"}, {""}, {"2"}}));
  EXPECT_TRUE(e.ok());
  EXPECT_EQ(data_rows("a,b\n1,2\n\n\n", e), (Rows{{"1", "2"}}));
  EXPECT_TRUE(e.ok());

  data_rows("a,b\n1,2\n\n3,4\n", e);
  EXPECT_EQ(e.kind, ErrorKind::wrong_cell_count);
  EXPECT_EQ(e.row, 3);

  e = DataError{};
  data_rows("a,b\n1,2\n3,4,5\n", e);
  EXPECT_EQ(e.kind, ErrorKind::wrong_cell_count);
  EXPECT_EQ(e.row, 3);
  EXPECT_EQ(e.column, 3);

  e = DataError{};
  data_rows("a,b,c\n1\n", e);
  EXPECT_EQ(e.row, 2);
  EXPECT_EQ(e.column, 2);
}

TEST_F(CsvScannerTest, RewindStartsOverAtTheHeader) {
  CsvScanner s;
  DataError e;
  ASSERT_TRUE(s.open(write("a\n1\n2\n"), "t.csv", e));
  while (s.next(e) == CsvScanner::Result::record) {
  }
  ASSERT_TRUE(s.rewind(e));
  ASSERT_EQ(s.next(e), CsvScanner::Result::record);
  EXPECT_EQ(s.cells()[0], "a");
  EXPECT_EQ(s.row(), 1);
}

TEST_F(CsvScannerTest, CountsDataRecords) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t count;
  };
  const Case cases[] = {
      {"header only", "a,b\n", 0},
      {"empty file", "", 0},
      {"two rows", "a,b\n1,2\n3,4\n", 2},
      {"no final line end", "a,b\n1,2\n3,4", 2},
      {"trailing blank lines", "a\n1\n\n2\n\n\n", 3},
      {"quoted line ends", "a,b\n\"x\ny\",1\n\"p\r\nq\",2\r\n", 2},
      {"CRLF", "a\r\n1\r\n2\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t n = -1;
    DataError e;
    ASSERT_TRUE(count_data_records(write(c.bytes), "t.csv", n, e));
    EXPECT_EQ(n, c.count);
  }
}

// The count reads the file a megabyte at a time and takes a fast way through chunks without
// quotes and carriage returns: runs of blank lines, quoted line ends and CRLF pairs that cross
// the chunk border must count as they do inside a chunk.
TEST_F(CsvScannerTest, CountsDataRecordsAcrossReadChunks) {
  constexpr size_t kChunk = size_t{1} << 20;
  struct Case {
    const char* name;
    std::string at_border;  // placed so that the chunk border falls after its first `split` bytes
    size_t split;
    std::string tail;  // the end of the file
    int64_t records;   // records of `at_border` and `tail`
  };
  const Case cases[] = {
      {"blank lines across the border", "\n\n\n\n", 2, "9,9\n", 5},
      {"border after a line end", "8,8\n7,7\n", 4, "", 2},
      {"border inside a line", "8,8\n", 2, "7,7\n", 2},
      {"quoted line end across the border", "\"p\nq\n\",1\n", 3, "9,9\n", 2},
      {"CRLF split by the border", "8,8\r\n", 4, "9,9\n", 2},
      {"trailing blank lines across the border", "8,8\n\n\n\n", 5, "", 1},
      {"text after the last line end", "8,8\n\n", 4, "9,9", 3},
      {"blank line after text at the border", "8,8\n\n", 5, "\n9,9\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "a,b\n";
    int64_t filler = 0;
    const size_t filler_end = kChunk - c.split;
    while (bytes.size() + 10 <= filler_end) {
      bytes += "1234567,1\n";
      ++filler;
    }
    if (bytes.size() < filler_end) {
      bytes += std::string(filler_end - bytes.size() - 1, '5') + "\n";
      ++filler;
    }
    ASSERT_EQ(bytes.size(), filler_end);
    bytes += c.at_border + c.tail;
    int64_t n = -1;
    DataError e;
    ASSERT_TRUE(count_data_records(write(bytes), "t.csv", n, e));
    EXPECT_EQ(n, filler + c.records);
  }
}

}  // namespace
}  // namespace qor::data
