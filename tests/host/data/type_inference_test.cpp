// Tests the typing of CSV files without a sidecar: the rule table column by column, the header
// errors that stop it, and the bad records that end its evidence and are reported by the reader.
#include "host/data/type_inference.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/data/csv_scanner.h"
#include "host/data/data_set_reader.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

class TypeInferenceTest : public ::testing::Test {
 protected:
  bool infer(const std::string& bytes, DataSetMeta& meta, DataError& error) {
    std::filesystem::path p = dir_.path() / "hand.csv";
    std::ofstream(p, std::ios::binary) << bytes;
    return infer_meta(p, "hand.csv", meta, error);
  }
  TempDirectory dir_;
};

TEST_F(TypeInferenceTest, DecidesEachColumnByItsCells) {
  struct Case {
    const char* name;
    std::string cells;  // the column's cells after the header "x", one per line
    VarType type;
    int32_t length;
    FormatSpec format;
  };
  const Case cases[] = {
      {"numbers", "1\n-2.5\n1e3\n", VarType::numeric, 8, {}},
      {"numbers and missing", "1\n\n.\n.A\n", VarType::numeric, 8, {}},
      {"all empty", "\n\n2\n", VarType::numeric, 8, {}},
      {"ISO dates", "2027-03-01\n\n2027-03-02\n", VarType::numeric, 8, {"DATE", 9, 0}},
      {"dates and numbers", "2027-03-01\n24532\n", VarType::numeric, 8, {"DATE", 9, 0}},
      {"datetimes", "2027-03-01T08:00:00\n2027-03-01 09:00\n", VarType::numeric, 8, {"DATETIME", 19, 0}},
      {"times", "08:00\n17:30:00\n", VarType::numeric, 8, {"TIME", 8, 0}},
      {"dates and datetimes", "2027-03-01\n2027-03-01T08:00:00\n", VarType::character, 19, {}},
      {"text", "1\nabc\n", VarType::character, 3, {}},
      {"text with trailing blanks", "ab   \nc\n", VarType::character, 2, {}},
      {"utf-8 text counts bytes", "\xC3\xA9t\xC3\xA9\n", VarType::character, 5, {}},
      {"number beyond range", "1e999\n", VarType::character, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSetMeta meta;
    DataError error;
    ASSERT_TRUE(infer("x\n" + c.cells, meta, error)) << describe(error);
    ASSERT_EQ(meta.variables.size(), 1u);
    const Variable& v = meta.variables[0];
    EXPECT_EQ(v.name, "x");
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.length, c.length);
    EXPECT_EQ(v.format, c.format);
  }
}

// Only a column without a single value (blanks count as none) leaves its type open.
TEST_F(TypeInferenceTest, OnlyColumnsWithoutValuesHaveAnOpenType) {
  DataSetMeta meta;
  DataError error;
  ASSERT_TRUE(infer("empty,blank,dot,number\n,  ,.,1\n,,,\n", meta, error)) << describe(error);
  ASSERT_EQ(meta.variables.size(), 4u);
  const bool open[] = {true, true, false, false};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(meta.variables[i].name);
    EXPECT_EQ(meta.variables[i].type, VarType::numeric);
    EXPECT_EQ(meta.variables[i].open_type, open[i]);
  }
}

TEST_F(TypeInferenceTest, ColumnsAreIndependent) {
  DataSetMeta meta;
  DataError error;
  ASSERT_TRUE(infer("id,start,name\n1,2027-03-01,\"Dig, deep\"\n2,,Pour\n", meta, error));
  ASSERT_EQ(meta.variables.size(), 3u);
  EXPECT_EQ(meta.variables[0].type, VarType::numeric);
  EXPECT_EQ(meta.variables[1].format.name, "DATE");
  EXPECT_EQ(meta.variables[2].type, VarType::character);
  EXPECT_EQ(meta.variables[2].length, 9);
}

TEST_F(TypeInferenceTest, BadFilesAreReportedWhereTheyAreBad) {
  struct Case {
    const char* name;
    std::string bytes;
    ErrorKind kind;
    int64_t row;
    int32_t column;
  };
  const Case cases[] = {
      {"empty file", "", ErrorKind::bad_header, 1, 0},
      {"invalid name", "a,Start Date\n", ErrorKind::bad_header, 1, 2},
      {"empty name", "a,,c\n", ErrorKind::bad_header, 1, 2},
      {"repeated name", "a,b,A\n", ErrorKind::bad_header, 1, 3},
      {"long name", "a," + std::string(33, 'n') + "\n", ErrorKind::bad_header, 1, 2},
      {"too long a name", std::string(40000, 'z') + "\n", ErrorKind::value_too_long, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSetMeta meta;
    DataError error;
    EXPECT_FALSE(infer(c.bytes, meta, error));
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.file, "hand.csv");
    EXPECT_EQ(error.row, c.row);
    EXPECT_EQ(error.column, c.column);
    EXPECT_TRUE(meta.variables.empty());
  }
}

TEST_F(TypeInferenceTest, ABadRecordIsReportedByTheReaderWhereItStands) {
  struct Case {
    const char* name;
    std::string bytes;
    VarType b_type;  // as the records before the bad one show it
    ErrorKind kind;
    int64_t row;
    int32_t column;
  };
  const Case cases[] = {
      {"short record", "a,b\n1,x\n3\n4,y\n", VarType::character, ErrorKind::wrong_cell_count, 3, 2},
      {"bad quote", "a,b\n1,2\n3,\"x\"y\n", VarType::numeric, ErrorKind::malformed_quote, 3, 2},
      {"unclosed quote", "a,b\n1,2\n3,\"x\n", VarType::numeric, ErrorKind::malformed_quote, 3, 2},
      {"too long", "a,b\n1,x\n3," + std::string(40000, 'z') + "\n", VarType::character, ErrorKind::value_too_long, 3,
       2},
      {"too long, quoted", "a,b\n1,2\n3,\"" + std::string(100000, 'z') + "\"\n", VarType::numeric,
       ErrorKind::value_too_long, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSetMeta meta;
    DataError error;
    ASSERT_TRUE(infer(c.bytes, meta, error)) << describe(error);
    ASSERT_EQ(meta.variables.size(), 2u);
    EXPECT_EQ(meta.variables[0].type, VarType::numeric);
    EXPECT_EQ(meta.variables[1].type, c.b_type);

    DataSetLocation location{dir_.path() / "hand.csv", dir_.path() / "none.json", "WORK.HAND"};
    std::unique_ptr<DataSetReader> reader = DataSetReader::open(location, meta, {}, error);
    ASSERT_NE(reader, nullptr) << describe(error);
    while (reader->next() == DataSetReader::ReadResult::row) {
    }
    EXPECT_EQ(reader->error().kind, c.kind);
    EXPECT_EQ(reader->error().row, c.row);
    EXPECT_EQ(reader->error().column, c.column);
  }
}

// The cell named when a character column is used where a number is needed: the first that
// reads as no number, missing value or ISO value, or the first of a second ISO kind.
TEST_F(TypeInferenceTest, CharacterCellIsTheFirstThatKeepsTheColumnFromBeingNumeric) {
  struct Case {
    const char* name;
    std::string cells;  // column b's cells after the header "a,b", one row per line
    bool found;
    int64_t row;
    const char* value;
    bool mixed;
  };
  const Case cases[] = {
      {"text after numbers", "1,2\n2,4d \n3,x\n", true, 3, "4d", false},
      {"a date not in ISO form", "1,2027-03-01\n2,02/04/2027\n", true, 3, "02/04/2027", false},
      {"a time after dates", "1,2027-03-01\n2,\n3,08:30\n", true, 4, "08:30", true},
      {"numbers and dates", "1,2027-03-01\n2,24532\n", false, 0, "", false},
      {"no cells", "", false, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path p = dir_.path() / "hand.csv";
    std::ofstream(p, std::ios::binary) << "a,b\n" << c.cells;
    CharacterCell cell;
    EXPECT_EQ(character_cell(p, 1, cell), c.found);
    EXPECT_EQ(cell.row, c.row);
    EXPECT_EQ(cell.value, c.value);
    EXPECT_EQ(cell.mixed, c.mixed);
  }
}

// The inference reads every record of a good file, so the observation count is taken from it
// instead of a second read of the file: it must be the count itself, and unknown (-1) when a
// bad record ended the inference early.
TEST_F(TypeInferenceTest, CountsTheRecordsItReadAsTheRecordCountDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool counted;  // false: a bad record ends the inference
  };
  const Case cases[] = {
      {"header only", "a,b\n", true},
      {"two rows", "a,b\n1,2\n3,4\n", true},
      {"no final line end", "a,b\n1,2\n3,4", true},
      {"one column, blank lines inside and at the end", "a\n1\n\n2\n\n\n", true},
      {"one column, blank lines only", "a\n\n\n", true},
      {"one column, a line of blanks", "a\n1\n  \n2\n", true},
      {"quoted line ends", "a,b\n\"x\ny\",1\n\"p\r\nq\",2\r\n", true},
      {"CRLF and a lone CR", "a\r\n1\r\n2\r3\r\n", true},
      {"blank line inside, two columns", "a,b\n1,2\n\n3,4\n", false},
      {"short record", "a,b\n1,x\n3\n4,y\n", false},
      {"unclosed quote", "a,b\n1,2\n3,\"x\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path p = dir_.path() / "count.csv";
    std::ofstream(p, std::ios::binary) << c.bytes;
    DataSetMeta meta;
    DataError error;
    int64_t records = -2;
    ASSERT_TRUE(infer_meta(SharedFile::open(p), "count.csv", meta, error, &records)) << describe(error);
    int64_t count = -1;
    ASSERT_TRUE(count_data_records(p, "count.csv", count, error)) << describe(error);
    EXPECT_EQ(records, c.counted ? count : -1);
  }
}

}  // namespace
}  // namespace qor::data
