// A duration typed into the window's table gives the schedule of the same duration read from
// DATA=: for each interval and each typed value, through the real `qor` command, the project is
// opened with b lasting 2 (or a fraction), b's duration is typed (once, or a fraction and then a
// whole number again), the window closed with Yes, and the saved project is compared with the
// batch procedure's schedule of the same project with the last typed value in its data, value
// by value and format by format; the saved project, read back by the interactive procedure
// (which finds the saved targets by their names), gives that schedule again.
//
// The values include tenths and hundredths that are not exact in binary, and fractions of the
// intervals that count whole calendar months, quarters and years. The project carries a lag
// and a target whose bound depends on the duration arithmetic, so both follow the units too.
//
// Each case runs in a fresh temporary folder that is removed after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/data/json.h"
#include "tests/runs/qor_command.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;
using Row = std::map<std::string, std::string>;

struct TypedCase {
  const char* interval;
  std::vector<std::string> typed;  // b's durations typed in turn; the last one is in the batch data
  const char* opened = "2";        // b's duration in the data the window opens
};

void PrintTo(const TypedCase& c, std::ostream* out) {
  *out << c.interval << " opened with " << c.opened << ", typed";
  for (const std::string& value : c.typed) *out << " " << value;
}

// a, b and c in a chain with a lag of one interval after a; d on its own with a target on
// which it must start, whose finish bound is the target plus d's duration.
std::string project(const std::string& b_duration) {
  return "act,dur,succ,lag,adate,atype\n"
         "a,3,b,FS_1,,\n"
         "b," +
         b_duration +
         ",c,,,\n"
         "c,1,,,,\n"
         "d,2,,,2027-04-01,SEQ\n";
}

std::string program(const std::string& interval) {
  const std::string options = " date='01MAR2027'd interval=" + interval + ";\n";
  return "proc zq data=whole out=typed" + options +
         "  activity act; duration dur; successor succ; aligndate adate; aligntype atype;\nrun;\n"
         "proc zep data=fraction out=batch" +
         options +
         "  activity act; duration dur; successor succ / lag=lag; aligndate adate; aligntype atype;\nrun;\n"
         "proc zq data=typed out=again nodisplay" +
         options + "  activity act; duration dur; successor succ;\nrun;\n";
}

// b's duration cell (second row), each value typed, the window closed and saved.
std::string events(const std::vector<std::string>& typed) {
  std::string script;
  for (const std::string& value : typed)
    script += "{\"click\": \"table\", \"at\": [130, 40]}\n{\"type\": \"" + value + "\"}\n{\"key\": \"Return\"}\n";
  return script + "{\"close\": true}\n{\"answer\": \"yes\"}\n";
}

std::vector<std::string> split_line(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

// The rows of a data set's CSV file by their activity; only SCHEDULE rows of a saved project.
std::map<std::string, Row> rows_by_activity(const fs::path& csv) {
  std::vector<std::string> lines = lines_of(read_file(csv));
  std::map<std::string, Row> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> names = split_line(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> cells = split_line(lines[i]);
    Row row;
    for (size_t k = 0; k < names.size() && k < cells.size(); ++k) row[names[k]] = cells[k];
    if (row.count("OBS_TYPE") != 0 && row["OBS_TYPE"] != "SCHEDULE") continue;
    rows[row["act"]] = row;
  }
  return rows;
}

// "DATETIME16." for each variable of a sidecar that has a format.
std::map<std::string, std::string> formats_of(const fs::path& sidecar) {
  std::map<std::string, std::string> formats;
  data::JsonValue doc;
  data::JsonParseError error;
  if (!data::parse_json(read_file(sidecar), doc, error)) return formats;
  const data::JsonValue* schema = doc.find("tableSchema");
  const data::JsonValue* columns = schema != nullptr ? schema->find("columns") : nullptr;
  if (columns == nullptr) return formats;
  for (const data::JsonValue& column : columns->items()) {
    const data::JsonValue* name = column.find("name");
    const data::JsonValue* format = column.find("qor:format");
    if (name == nullptr || format == nullptr || format->find("name") == nullptr) continue;
    const data::JsonValue* width = format->find("width");
    formats[name->as_string()] =
        format->find("name")->as_string() + (width != nullptr ? std::to_string(int(width->as_number())) : "") + ".";
  }
  return formats;
}

// Every variable of the batch schedule that the saved project has too holds the same text in
// the same format (SUCC apart: the saved project keeps links in rows of their own).
void expect_same_schedule(const fs::path& work, const std::string& saved) {
  SCOPED_TRACE("saved project " + saved);
  std::map<std::string, Row> batch = rows_by_activity(work / "batch.csv");
  std::map<std::string, Row> typed = rows_by_activity(work / (saved + ".csv"));
  ASSERT_EQ(batch.size(), 4u);
  ASSERT_EQ(typed.size(), batch.size());
  for (const auto& [act, batch_row] : batch) {
    for (const auto& [name, value] : batch_row) {
      if (name == "succ" || typed[act].count(name) == 0) continue;
      EXPECT_EQ(typed[act][name], value) << act << " " << name;
    }
  }
  std::map<std::string, std::string> batch_formats = formats_of(work / "batch.csv-metadata.json");
  std::map<std::string, std::string> typed_formats = formats_of(work / (saved + ".csv-metadata.json"));
  for (const char* name : {"E_START", "E_FINISH", "L_START", "L_FINISH"})
    EXPECT_EQ(typed_formats[name], batch_formats[name]) << name;
}

class TypedDuration : public ::testing::TestWithParam<TypedCase> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name)
      if (ch == '/') ch = '-';
    work_ = fs::temp_directory_path() / ("qor-typed-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path work_;
};

TEST_P(TypedDuration, SavesTheScheduleOfTheSameValueRead) {
  const TypedCase& c = GetParam();
  std::ofstream(work_ / "whole.csv", std::ios::binary) << project(c.opened);
  std::ofstream(work_ / "fraction.csv", std::ios::binary) << project(c.typed.back());
  std::ofstream(work_ / "program.qor", std::ios::binary) << program(c.interval);
  std::ofstream(work_ / "events.jsonl", std::ios::binary) << events(c.typed);
  auto [status, output] = run_command("cd '" + work_.string() + "' && '" + QOR_COMMAND +
                                      "' --work . --display headless --events events.jsonl program.qor 2>&1");
  SCOPED_TRACE("log of the run:\n" + output);
  ASSERT_EQ(status, 0);
  expect_same_schedule(work_, "typed");
  expect_same_schedule(work_, "again");
}

const TypedCase kCases[] = {
    {"day", {"0.1"}},
    {"day", {"1.1"}},
    {"day", {"0.33"}},
    {"day", {"1.01"}},
    {"weekday", {"0.1"}},
    {"weekday", {"1.1"}},
    {"weekday", {"0.33"}},
    {"weekday", {"1.01"}},
    {"month", {"2.5"}},
    {"month", {"0.1"}},
    {"month", {"1.1"}},
    {"month", {"0.33"}},
    {"qtr", {"2.5"}},
    {"qtr", {"0.1"}},
    {"qtr", {"1.1"}},
    {"year", {"2.5"}},
    {"week", {"2.5"}},
    {"week", {"0.1"}},
    {"hour", {"2.5"}},
    {"dtmonth", {"2.5"}},
    // back to whole months: the project counts calendar months again
    {"month", {"2.5", "2"}},
    {"qtr", {"1.1", "3"}},
    // opened with a fraction, then whole
    {"month", {"2"}, "2.5"},
    // opened with a fraction, another typed
    {"month", {"0.33"}, "2.5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TypedDuration, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TypedCase>& info) {
                           std::string name = std::string(info.param.interval) + "_from_" + info.param.opened;
                           for (const std::string& value : info.param.typed) name += "_" + value;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace qor::test
