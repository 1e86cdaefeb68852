// Whole schedule runs through the real `qor` command: each folder under cases/ is one run,
// compared with what a user of that run sees (exit status, log lines, output data sets).
//
// A case folder holds:
//   program.qor            the program, run with the case's copy as WORK and current folder;
//   *.csv, ...             its input files (every other file beside program.qor);
//   example                instead of the two above: the name of a program in examples/, then
//                          its input files there, one per line (the example is run as shipped);
//   options                more options of qor for the run, on one line (for example
//                          "--display headless --events events.jsonl"); not copied;
//   expected/exit_status   the exit status of qor;
//   expected/log           lines that must appear in the log, in this order (other lines may
//                          come between them; trailing blanks are ignored);
//   expected/M.csv         the exact content of data set M after the run;
//   expected/M.columns     what the sidecar of M says: its type, its label and per variable the
//                          name, type and length, label and format (column_summary below).
//
// Updating expected files: run with QOR_UPDATE_EXPECTED=1 in the environment (for example
// `QOR_UPDATE_EXPECTED=1 ctest -R ScheduleRun`) to have each expected M.csv and M.columns that a
// case already holds rewritten with what its run gave; nothing else under expected/ is written
// or added. Review the change of every rewritten file with git diff before it is committed.
//
// Invariants of every case:
//  (1) the run happens in a fresh temporary copy, never in the source tree;
//  (2) after the run the copy holds the input files and, new, exactly the expected data sets
//      with their sidecars: a run that fails writes nothing and leaves no temporary files, and
//      an input file that is expected unchanged is compared like an output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/data/json.h"
#include "tests/runs/qor_command.h"

namespace {

namespace fs = std::filesystem;
using qor::data::JsonValue;
using qor::test::expect_log_lines;
using qor::test::lines_of;
using qor::test::read_file;
using qor::test::run_command;

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string text_member(const JsonValue& object, const char* key) {
  const JsonValue* v = object.find(key);
  return v != nullptr && v->is(JsonValue::Kind::string) ? v->as_string() : "";
}

// "DATE7." or "8.2" from a format object of the sidecar.
std::string format_text(const JsonValue* format) {
  if (format == nullptr) return "";
  std::string text = text_member(*format, "name");
  const JsonValue* width = format->find("width");
  const JsonValue* decimals = format->find("decimals");
  if (width != nullptr && width->as_number() > 0) text += std::to_string(int(width->as_number()));
  text += ".";
  if (decimals != nullptr && decimals->as_number() > 0) text += std::to_string(int(decimals->as_number()));
  return text;
}

// The sidecar as the user meets it: one line for the type, one for the label, then one line
// per variable: name, type (with the length of a character variable), label, format, informat.
std::string column_summary(const std::string& sidecar_text) {
  JsonValue doc;
  qor::data::JsonParseError error;
  if (!qor::data::parse_json(sidecar_text, doc, error)) return "unreadable sidecar\n";
  std::string out = "type " + text_member(doc, "qor:type") + "\n";
  out += "label \"" + text_member(doc, "qor:label") + "\"\n";
  const JsonValue* schema = doc.find("tableSchema");
  const JsonValue* columns = schema != nullptr ? schema->find("columns") : nullptr;
  if (columns == nullptr) return out + "no columns\n";
  for (const JsonValue& c : columns->items()) {
    out += text_member(c, "name") + " " + text_member(c, "datatype");
    if (const JsonValue* length = c.find("qor:length")) out += "(" + std::to_string(int(length->as_number())) + ")";
    if (c.find("titles") != nullptr) out += " \"" + text_member(c, "titles") + "\"";
    if (c.find("qor:format") != nullptr) out += " format=" + format_text(c.find("qor:format"));
    if (c.find("qor:informat") != nullptr) out += " informat=" + format_text(c.find("qor:informat"));
    out += "\n";
  }
  return out;
}

struct CaseFiles {
  fs::path program;              // the program to run
  std::vector<fs::path> inputs;  // the files copied beside it
};

CaseFiles files_of_case(const fs::path& dir) {
  CaseFiles files;
  if (fs::exists(dir / "example")) {
    std::vector<std::string> names = lines_of(read_file(dir / "example"));
    for (const std::string& name : names) {
      if (name.empty()) continue;
      fs::path file = fs::path(QOR_EXAMPLES_DIR) / name;
      if (files.program.empty())
        files.program = file;
      else
        files.inputs.push_back(file);
    }
    return files;
  }
  files.program = dir / "program.qor";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::path name = entry.path().filename();
    if (entry.is_regular_file() && name != "program.qor" && name != "options") files.inputs.push_back(entry.path());
  }
  return files;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(QOR_RUN_CASES_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool updating_expected() {
  const char* update = std::getenv("QOR_UPDATE_EXPECTED");
  return update != nullptr && *update != '\0';
}

// Rewrites an expected file with what the run gave, when updating and the run gave it.
void update_expected(const fs::path& file, bool given, const std::string& actual) {
  if (updating_expected() && given) std::ofstream(file, std::ios::binary) << actual;
}

// The expected data sets and sidecars are in `work` as expected, and nothing else is new there
// (invariant (2)); `before` lists what the folder held before the run.
void expect_outputs(const fs::path& work, const fs::path& expected, const std::set<std::string>& before) {
  std::set<std::string> allowed;
  std::set<std::string> required;
  for (const auto& entry : fs::directory_iterator(expected)) {
    const fs::path name = entry.path().filename();
    const fs::path ext = name.extension();
    if (ext != ".csv" && ext != ".columns") continue;
    const std::string member = name.stem();
    const std::string sidecar = member + ".csv-metadata.json";
    allowed.insert(member + ".csv");
    allowed.insert(sidecar);
    if (ext == ".csv") {
      required.insert(member + ".csv");
      update_expected(entry.path(), fs::exists(work / name), read_file(work / name));
      EXPECT_EQ(read_file(work / name), read_file(entry.path())) << "data set " << member;
    } else {
      required.insert(sidecar);
      update_expected(entry.path(), fs::exists(work / sidecar), column_summary(read_file(work / sidecar)));
      EXPECT_EQ(column_summary(read_file(work / sidecar)), read_file(entry.path())) << "sidecar of " << member;
    }
  }
  const std::set<std::string> after = files_in(work);
  for (const std::string& file : after)
    EXPECT_TRUE(before.count(file) > 0 || allowed.count(file) > 0) << "unexpected file " << file;
  for (const std::string& file : required) EXPECT_TRUE(after.count(file) > 0) << "missing file " << file;
}

class ScheduleRun : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    source_ = fs::path(QOR_RUN_CASES_DIR) / GetParam();
    work_ = fs::temp_directory_path() / ("qor-runs-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path source_;
  fs::path work_;
};

TEST_P(ScheduleRun, MatchesWhatTheUserShouldSee) {
  const fs::path expected = source_ / "expected";
  const CaseFiles files = files_of_case(source_);
  ASSERT_TRUE(fs::exists(files.program)) << files.program;
  fs::copy_file(files.program, work_ / files.program.filename());
  for (const fs::path& input : files.inputs) fs::copy_file(input, work_ / input.filename());
  const std::set<std::string> before = files_in(work_);

  const std::vector<std::string> options = lines_of(read_file(source_ / "options"));
  const std::string extra = options.empty() ? "" : " " + options.front();
  // a run that does not end is stopped after ten minutes (exit status 124) and fails the case
  auto [status, log] = run_command("cd " + quoted(work_) + " && timeout --kill-after=10 600 " + quoted(QOR_COMMAND) +
                                   " --work ." + extra + " " + quoted(files.program.filename()) + " 2>&1");
  SCOPED_TRACE("log of the run:\n" + log);
  EXPECT_EQ(std::to_string(status) + "\n", read_file(expected / "exit_status"));
  expect_log_lines(log, lines_of(read_file(expected / "log")));
  expect_outputs(work_, expected, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleRun, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
