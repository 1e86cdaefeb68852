// Tests the data-set reader: the bad-input table (each error with its file, row and column),
// input options, observation counts and rewinding.
#include "host/data/data_set_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>

#include "host/data/commit_journal.h"
#include "host/data/data_set_writer.h"
#include "host/data/missing_value.h"
#include "host/data/sidecar.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

class ReaderTest : public ::testing::Test {
 protected:
  // Writes member `name` of WORK: its CSV bytes and, when given, its sidecar for `meta`.
  DataSetLocation put(const std::string& name, const std::string& csv, const DataSetMeta* meta = nullptr) {
    DataSetLocation loc;
    loc.csv = dir_.path() / (name + ".csv");
    loc.sidecar = dir_.path() / (name + ".csv-metadata.json");
    loc.display = "WORK." + name;
    std::ofstream(loc.csv, std::ios::binary) << csv;
    if (meta != nullptr) std::ofstream(loc.sidecar, std::ios::binary) << write_sidecar(*meta, "");
    return loc;
  }

  std::unique_ptr<DataSetReader> open(const DataSetLocation& loc, const std::string& options, DataError& e) {
    DataSetMeta stored;
    DataSetOptions o;
    if (!load_meta(loc, stored, e)) return nullptr;
    EXPECT_TRUE(parse_data_set_options(options, DataSetRole::input, loc.display, o, e));
    return DataSetReader::open(loc, stored, o, e);
  }

  // Reads every observation and gives the numeric variable `var` (0-based) of each.
  std::vector<double> column(DataSetReader& r, int var) {
    std::vector<double> values;
    while (r.next() == DataSetReader::ReadResult::row) {
      double v;
      std::memcpy(&v, r.observation() + r.layout().offsets[static_cast<size_t>(var)], sizeof v);
      values.push_back(v);
    }
    return values;
  }

  TempDirectory dir_;
};

DataSetMeta num_text_meta(int32_t text_length) {
  DataSetMeta m;
  m.variables = {{"n", VarType::numeric, 8, "", {}, {}}, {"t", VarType::character, text_length, "", {}, {}}};
  return m;
}

TEST_F(ReaderTest, BadInputIsAnErrorNamingFileRowAndColumn) {
  const DataSetMeta meta = num_text_meta(4);
  struct Case {
    const char* name;
    std::string csv;
    ErrorKind kind;
    int64_t row;
    int32_t column;
    const char* detail_part;  // a piece of the detail that must be there
  };
  const Case cases[] = {
      {"text in a numeric column", "n,t\n1,a\nabc,b\n", ErrorKind::text_in_numeric, 3, 1, "abc"},
      {"number out of range", "n,t\n1e999,a\n", ErrorKind::number_out_of_range, 2, 1, "1e999"},
      {"value longer than its length", "n,t\n1,abcde\n", ErrorKind::value_too_long, 2, 2, "5"},
      {"malformed quote", "n,t\n1,\"a\"b\n", ErrorKind::malformed_quote, 2, 2, ""},
      {"unclosed quote", "n,t\n1,a\n2,\"b\n", ErrorKind::malformed_quote, 3, 2, ""},
      {"invalid UTF-8", "n,t\n1,\xE9t\xE9\n", ErrorKind::invalid_utf8, 2, 2, "t"},
      {"short record", "n,t\n1\n", ErrorKind::wrong_cell_count, 2, 2, "1 cells"},
      {"header renamed", "n,u\n1,a\n", ErrorKind::sidecar_mismatch, 1, 2, "u"},
      {"header extra column", "n,t,x\n1,a,2\n", ErrorKind::sidecar_mismatch, 1, 3, "3 columns"},
      {"header short", "n\n1\n", ErrorKind::sidecar_mismatch, 1, 2, "1 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSetLocation loc = put("bad", c.csv, &meta);
    DataError e;
    std::unique_ptr<DataSetReader> r = open(loc, "", e);
    if (r != nullptr) {
      while (r->next() == DataSetReader::ReadResult::row) {
      }
      e = r->error();
      EXPECT_EQ(r->next(), DataSetReader::ReadResult::error);  // sticky
    }
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.file, loc.csv.string());
    EXPECT_EQ(e.row, c.row);
    EXPECT_EQ(e.column, c.column);
    EXPECT_NE(e.detail.find(c.detail_part), std::string::npos) << e.detail;
    const std::string text = describe(e);
    EXPECT_NE(text.find("row " + std::to_string(c.row)), std::string::npos) << text;
  }
}

TEST_F(ReaderTest, InvalidSidecarIsNamed) {
  DataSetLocation loc = put("s", "n\n1\n");
  std::ofstream(loc.sidecar) << "{\"tableSchema\": {\"columns\": [{\"name\": \"n\"}]}}";
  DataError e;
  EXPECT_EQ(open(loc, "", e), nullptr);
  EXPECT_EQ(e.kind, ErrorKind::sidecar_invalid);
  EXPECT_EQ(e.file, loc.sidecar.string());
}

TEST_F(ReaderTest, TextIsPaddedAndNumbersAreExact) {
  const DataSetMeta meta = num_text_meta(6);
  DataSetLocation loc = put("ok", "n,t\n0.1,\"a,b\"\n,\n.C,x  \n", &meta);
  DataError e;
  auto r = open(loc, "", e);
  ASSERT_NE(r, nullptr) << describe(e);
  ASSERT_EQ(r->next(), DataSetReader::ReadResult::row);
  double n;
  std::memcpy(&n, r->observation(), 8);
  EXPECT_EQ(n, 0.1);
  EXPECT_EQ(std::string(r->observation() + 8, 6), "a,b   ");
  ASSERT_EQ(r->next(), DataSetReader::ReadResult::row);
  std::memcpy(&n, r->observation(), 8);
  EXPECT_EQ(missing_code(n), '.');
  EXPECT_EQ(std::string(r->observation() + 8, 6), "      ");
  ASSERT_EQ(r->next(), DataSetReader::ReadResult::row);
  std::memcpy(&n, r->observation(), 8);
  EXPECT_EQ(missing_code(n), 'C');
  EXPECT_EQ(std::string(r->observation() + 8, 6), "x     ");
  EXPECT_EQ(r->next(), DataSetReader::ReadResult::end);
  EXPECT_EQ(r->next(), DataSetReader::ReadResult::end);
}

TEST_F(ReaderTest, RowOptionsAndCounts) {
  DataSetLocation loc = put("rows", "n\n1\n2\n3\n4\n5\n");
  struct Case {
    const char* options;
    std::vector<double> values;
    int64_t count;      // observation_count()
    int64_t available;  // available_observations()
    std::vector<int64_t> numbers;
  };
  const Case cases[] = {
      {"", {1, 2, 3, 4, 5}, 5, 5, {1, 2, 3, 4, 5}},
      {"firstobs=2", {2, 3, 4, 5}, -1, 4, {2, 3, 4, 5}},
      {"obs=3", {1, 2, 3}, -1, 3, {1, 2, 3}},
      {"firstobs=2 obs=3", {2, 3}, -1, 2, {2, 3}},
      {"firstobs=4 obs=3", {}, -1, 0, {}},
      {"obs=0", {}, -1, 0, {}},
      {"firstobs=9", {}, -1, 0, {}},
      {"obs=max", {1, 2, 3, 4, 5}, 5, 5, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    DataError e;
    auto r = open(loc, c.options, e);
    ASSERT_NE(r, nullptr) << describe(e);
    EXPECT_EQ(r->observation_count(), c.count);
    EXPECT_EQ(r->available_observations(), c.available);
    std::vector<int64_t> numbers;
    std::vector<double> values;
    while (r->next() == DataSetReader::ReadResult::row) {
      double v;
      std::memcpy(&v, r->observation(), 8);
      values.push_back(v);
      numbers.push_back(r->observation_number());
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(numbers, c.numbers);
    ASSERT_TRUE(r->rewind());
    EXPECT_EQ(column(*r, 0), c.values);  // the same again after a rewind
  }
}

TEST_F(ReaderTest, KeepDropRenameShapeTheObservation) {
  DataSetLocation loc = put("v", "a,b,c\n1,x,3\n");
  DataError e;
  auto r = open(loc, "drop=b rename=(c=z)", e);
  ASSERT_NE(r, nullptr) << describe(e);
  ASSERT_EQ(r->meta().variables.size(), 2u);
  EXPECT_EQ(r->meta().variables[1].name, "z");
  EXPECT_EQ(r->layout().length, 16);
  EXPECT_EQ(column(*r, 1), (std::vector<double>{3}));

  auto unknown = open(loc, "keep=q", e);
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(e.kind, ErrorKind::unknown_variable);
}

TEST_F(ReaderTest, DroppedColumnsAreNotDecoded) {
  DataSetLocation loc = put("d", "a,b\n1,x\n");
  DataSetMeta stored = num_text_meta(1);
  stored.variables[0].name = "a";
  stored.variables[1] = {"b", VarType::numeric, 8, "", {}, {}};  // "x" would be bad here
  DataError e;
  DataSetOptions o;
  ASSERT_TRUE(parse_data_set_options("drop=b", DataSetRole::input, loc.display, o, e));
  auto r = DataSetReader::open(loc, stored, o, e);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(column(*r, 0), (std::vector<double>{1}));
  EXPECT_TRUE(r->error().ok());
}

// Writes and commits a version of `loc` with numeric columns `names`, whose row i holds
// first + i in its first column and first + 1000000 + i in its second.
void commit_version(const DataSetLocation& loc, std::vector<std::string> names, double first, int rows) {
  DataSetMeta meta;
  for (const std::string& name : names) meta.variables.push_back({name, VarType::numeric, 8, "", {}, {}});
  DataError e;
  auto writer = DataSetWriter::create(loc, meta, {}, e);
  ASSERT_NE(writer, nullptr) << describe(e);
  std::vector<char> observation(16);
  for (int i = 0; i < rows; ++i) {
    const double values[2] = {first + i, first + 1000000 + i};
    std::memcpy(observation.data(), values, sizeof values);
    ASSERT_TRUE(writer->write(observation.data()));
  }
  ASSERT_TRUE(writer->finish());
  ASSERT_TRUE(writer->commit()) << describe(writer->error());
}

// A new version with the same columns in another order, committed while a reader was between
// its header and its rows, gave the new rows under the old columns (values in the wrong
// variables, without a message); committed after its variables were read, the reader said the
// sidecar did not match the CSV file.
TEST_F(ReaderTest, AReaderReadsTheVersionItOpenedWhateverIsCommittedMeanwhile) {
  struct Case {
    const char* name;
    bool after_header;  // the commit falls after the reader read the header, else before
    int workers;        // decoding threads of the reader
  };
  const Case cases[] = {
      {"between variables and header", false, 0},
      {"between variables and header, on threads", false, 2},
      {"between header and rows", true, 0},
      {"between header and rows, on threads", true, 2},
  };
  constexpr int kRows = 20000;
  const DataSetLocation loc = put("race", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit_version(loc, {"a", "b"}, 0, kRows);
    DataError e;
    StoredVersion version;
    ASSERT_TRUE(open_stored_version(loc, version, e)) << describe(e);
    const ParallelReadTuning tuning{c.workers, size_t{4} << 10, 0};
    if (!c.after_header) commit_version(loc, {"b", "a"}, 5000000, kRows);
    auto reader = DataSetReader::open(loc, version, {}, e, tuning);
    ASSERT_NE(reader, nullptr) << describe(e);
    if (c.after_header) commit_version(loc, {"b", "a"}, 5000000, kRows);
    std::vector<double> a = column(*reader, 0);
    EXPECT_TRUE(reader->error().ok()) << describe(reader->error());
    ASSERT_EQ(a.size(), static_cast<size_t>(kRows));
    for (int i = 0; i < kRows; ++i) ASSERT_EQ(a[static_cast<size_t>(i)], i) << "row " << i;
    ASSERT_TRUE(reader->rewind());
    EXPECT_EQ(column(*reader, 1).back(), 1000000 + kRows - 1);
    EXPECT_EQ(reader->observation_count(), kRows);
    // A reader opened afterwards reads the new version, whose columns are b, a.
    reader = open(loc, "", e);
    ASSERT_NE(reader, nullptr) << describe(e);
    EXPECT_EQ(column(*reader, 1).front(), 6000000);
  }
}

// Writes a version of `loc` with `rows` rows of one text column `t` of `length` bytes, each
// `fill` repeated; false when it cannot be committed.
bool commit_text_version(const DataSetLocation& loc, int rows, int32_t length, char fill) {
  DataSetMeta meta;
  meta.variables = {{"t", VarType::character, length, "", {}, {}}};
  DataError e;
  auto writer = DataSetWriter::create(loc, meta, {}, e);
  if (writer == nullptr) return false;
  const std::string observation(static_cast<size_t>(length), fill);
  for (int i = 0; i < rows; ++i) {
    if (!writer->write(observation.data())) return false;
  }
  return writer->finish() && writer->commit();
}

void pause_between_renames(size_t files_replaced) {
  if (files_replaced == 1) ::usleep(1000);
}

// Another process replaces the data set over and over, between two versions whose row count and
// text length differ, pausing between its two renames; every read, whenever it falls, gives one
// whole version: never an error, a row of the other version, or a text cut to the other length.
TEST_F(ReaderTest, EveryReadDuringReplacementsGivesOneWholeVersion) {
  constexpr int kReplacements = 60;
  const DataSetLocation loc = put("race", "");
  ASSERT_TRUE(commit_text_version(loc, 3, 4, 'a'));
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    set_replace_step_hook(pause_between_renames);
    bool ok = true;
    for (int i = 0; i < kReplacements; ++i) {
      ok = (i % 2 == 0 ? commit_text_version(loc, 5, 24, 'b') : commit_text_version(loc, 3, 4, 'a')) && ok;
    }
    ::_exit(ok ? 0 : 1);
  }
  int reads = 0, whole = 0;
  for (int status = 0; ::waitpid(writer, &status, WNOHANG) == 0 || reads < 10; ++reads) {
    DataError e;
    StoredVersion version;
    ASSERT_TRUE(open_stored_version(loc, version, e)) << describe(e);
    auto reader = DataSetReader::open(loc, version, {}, e);
    ASSERT_NE(reader, nullptr) << describe(e);
    const int32_t length = reader->meta().variables.at(0).length;
    std::set<std::string> texts;
    int rows = 0;
    while (reader->next() == DataSetReader::ReadResult::row) {
      texts.insert(std::string(reader->observation(), static_cast<size_t>(length)));
      ++rows;
    }
    ASSERT_TRUE(reader->error().ok()) << describe(reader->error());
    const bool old_version = length == 4 && rows == 3 && texts == std::set<std::string>{"aaaa"};
    const bool new_version = length == 24 && rows == 5 && texts == std::set<std::string>{std::string(24, 'b')};
    if (old_version || new_version) ++whole;
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(whole, reads);
}

}  // namespace
}  // namespace qor::data
