// Runs every example of docs/REFERENCE.md through the real `qor` command and checks what the
// document says it gives (the example format is in reference_examples.h), so that a default or
// a result the reference states wrongly fails here. Each example runs in a fresh temporary
// folder holding only its program and its files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/docs/reference_examples.h"
#include "tests/runs/qor_command.h"

namespace qor::docs_test {
namespace {

namespace fs = std::filesystem;
using qor::test::expect_log_lines;
using qor::test::lines_of;
using qor::test::read_file;
using qor::test::run_command;

// The reference is parsed once, at first use, and the fault check, the test names and every
// example run share that result.
const ReferenceExamples& reference() {
  static const ReferenceExamples examples = parse_reference_examples(read_file(QOR_REFERENCE));
  return examples;
}

// INSTANTIATE_TEST_SUITE_P calls this while the tests are set up, so each example of the document
// becomes one test.
std::vector<std::string> example_names() {
  std::vector<std::string> names;
  for (const Example& e : reference().examples) names.push_back(e.name);
  return names;
}

// name must be one that example_names() gave, as every test parameter is; with duplicate names the
// first is found.
const Example& example(const std::string& name) {
  const auto& all = reference().examples;
  return *std::find_if(all.begin(), all.end(), [&](const Example& e) { return e.name == name; });
}

// Single quotes make the shell take a path with blanks as one word.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Binary mode writes the bytes as given, with no newline translation.
void write_file(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The columns the result block names, taken from every row of the data set, equal the block's
// rows.
void expect_result(const fs::path& work, const ExampleResult& result) {
  const fs::path file = work / (result.member + ".csv");
  ASSERT_TRUE(fs::exists(file)) << "data set " << result.member << " was not written";
  const auto expected = csv_rows(result.text);
  const auto got = csv_rows(read_file(file));
  ASSERT_FALSE(expected.empty()) << "result " << result.member << " names no columns";
  ASSERT_FALSE(got.empty()) << "data set " << result.member << " is empty";
  std::vector<size_t> picked;
  // picked holds each expected column's index in the data set's header: header "id,act,E_START"
  // against expected "act,E_START" gives {1, 2}.
  for (const std::string& column : expected.front()) {
    const auto at = std::find(got.front().begin(), got.front().end(), column);
    ASSERT_NE(at, got.front().end()) << "data set " << result.member << " has no column " << column;
    picked.push_back(static_cast<size_t>(at - got.front().begin()));
  }
  std::vector<std::vector<std::string>> projected;
  for (const auto& row : got) {
    std::vector<std::string> cells;
    // A short row gives "" for a missing cell; the header row is projected too, so it must equal
    // the expected header.
    for (size_t i : picked) cells.push_back(i < row.size() ? row[i] : "");
    projected.push_back(cells);
  }
  EXPECT_EQ(projected, expected) << "data set " << result.member;
}

// Each fault is its own failure; an empty example list also fails, so a document whose examples
// are not found never passes.
TEST(ReferenceExamples, EveryProgramIsAnExampleThatStatesItsResult) {
  EXPECT_FALSE(reference().examples.empty()) << "no examples found in " << QOR_REFERENCE;
  for (const std::string& fault : reference().faults) ADD_FAILURE() << QOR_REFERENCE << ", " << fault;
}

class ReferenceExample : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the example name, so examples do not share a
    // folder; remove_all clears one left under the same name.
    work_ = fs::temp_directory_path() / ("qor-reference-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path work_;
};

TEST_P(ReferenceExample, GivesWhatTheReferenceStates) {
  const Example& e = example(GetParam());
  SCOPED_TRACE("example " + e.name + " at line " + std::to_string(e.line) + " of docs/REFERENCE.md");
  write_file(work_ / "program.qor", e.program);
  for (const ExampleFile& file : e.files) write_file(work_ / file.name, file.text);
  // Only an example with an event script runs on the headless display; the others run as a batch.
  const std::string display = e.events.empty() ? "" : " --display headless --events " + quoted(e.events);
  auto [status, log] =
      run_command("cd " + quoted(work_) + " && " + quoted(QOR_COMMAND) + " --work ." + display + " program.qor 2>&1");
  SCOPED_TRACE("log of the run:\n" + log);
  EXPECT_EQ(status, e.exit_status);
  expect_log_lines(log, e.log);
  for (const ExampleResult& result : e.results) expect_result(work_, result);
}

// Characters other than letters and digits become '_' for the test name: "two-step.a" becomes
// "two_step_a".
std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceExample, ::testing::ValuesIn(example_names()), test_name);

}  // namespace
}  // namespace qor::docs_test
