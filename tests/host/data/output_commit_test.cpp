// Tests the commit rule: outputs replace their targets only when the step ends with 0 or 1012,
// a failed step leaves every previous version untouched, and OUT= may be DATA=.
#include "host/data/output_commit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "host/data/data_set_reader.h"
#include "tests/host/data/file_text.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

class CommitTest : public ::testing::Test {
 protected:
  CommitTest() : library_(dir_.path()) {}

  DataSetLocation where(const std::string& member) {
    DataSetLocation loc;
    DataError e;
    EXPECT_TRUE(library_.locate({"WORK", upper_name(member), ""}, false, loc, e));
    return loc;
  }

  // A writer of one numeric variable `x` holding `values`, finished unless `leave_open`.
  std::unique_ptr<DataSetWriter> output(const std::string& member, const std::vector<double>& values,
                                        bool leave_open = false) {
    DataSetMeta meta;
    meta.variables = {{"x", VarType::numeric, 8, "", {}, {}}};
    DataError e;
    auto w = DataSetWriter::create(where(member), meta, {}, e);
    for (double v : values) EXPECT_TRUE(w->write(reinterpret_cast<const char*>(&v)));
    if (!leave_open) {
      EXPECT_TRUE(w->finish());
    }
    return w;
  }

  TempDirectory dir_;
  DataLibrary library_;
};

TEST_F(CommitTest, CodesThatKeepOutputs) {
  for (int code : {0, 1012}) EXPECT_TRUE(step_code_keeps_outputs(code));
  for (int code : {1, 1008, 1016, 1020, 2000, 3000, 9999, -1}) {
    EXPECT_FALSE(step_code_keeps_outputs(code));
  }
}

TEST_F(CommitTest, SuccessfulStepCommitsAllAndRecordsTheLastCreated) {
  PendingOutputs pending;
  pending.add(output("a", {1}), {"WORK", "A", ""}, false);
  pending.add(output("b", {2, 3}, true), {"WORK", "B", ""}, false);  // never closed
  auto outcomes = pending.end_step(1012, library_);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].kind, OutputOutcome::Kind::committed);
  EXPECT_EQ(outcomes[0].data_set, "WORK.A");
  EXPECT_EQ(outcomes[1].kind, OutputOutcome::Kind::committed);
  EXPECT_EQ(outcomes[1].rows, 2);
  EXPECT_EQ(slurp(where("a").csv), "x\n1\n");
  EXPECT_EQ(slurp(where("b").csv), "x\n2\n3\n");
  EXPECT_EQ(library_.last_created()->member, "B");
  EXPECT_TRUE(pending.empty());
}

TEST_F(CommitTest, FailedStepLeavesThePreviousVersions) {
  PendingOutputs first;
  first.add(output("a", {1}), {"WORK", "A", ""}, false);
  first.end_step(0, library_);
  const std::string before = slurp(where("a").csv);
  const std::string sidecar_before = slurp(where("a").sidecar);

  PendingOutputs second;
  second.add(output("a", {7, 8, 9}), {"WORK", "A", ""}, false);
  second.add(output("c", {5}), {"WORK", "C", ""}, false);
  auto outcomes = second.end_step(1020, library_);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].kind, OutputOutcome::Kind::discarded);
  EXPECT_EQ(outcomes[1].kind, OutputOutcome::Kind::discarded);
  EXPECT_EQ(slurp(where("a").csv), before);
  EXPECT_EQ(slurp(where("a").sidecar), sidecar_before);
  EXPECT_FALSE(std::filesystem::exists(where("c").csv));
  size_t files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 2u);  // a.csv and its sidecar, no temporary file
  EXPECT_EQ(library_.last_created()->member, "A");
}

TEST_F(CommitTest, OutputMayReplaceTheDataSetItReads) {
  PendingOutputs setup;
  setup.add(output("same", {1, 2, 3}), {"WORK", "SAME", ""}, false);
  setup.end_step(0, library_);

  DataSetLocation loc = where("same");
  DataError e;
  DataSetMeta stored;
  ASSERT_TRUE(load_meta(loc, stored, e));
  auto in = DataSetReader::open(loc, stored, {}, e);
  ASSERT_NE(in, nullptr);
  auto out = DataSetWriter::create(loc, stored, {}, e);
  while (in->next() == DataSetReader::ReadResult::row) {
    double v;
    std::memcpy(&v, in->observation(), 8);
    v *= 10;
    ASSERT_TRUE(out->write(reinterpret_cast<const char*>(&v)));
  }
  ASSERT_TRUE(out->finish());
  PendingOutputs step;
  step.add(std::move(out), {"WORK", "SAME", ""}, false);
  in.reset();  // the step runner releases inputs before it commits
  auto outcomes = step.end_step(0, library_);
  EXPECT_EQ(outcomes[0].kind, OutputOutcome::Kind::committed);
  EXPECT_EQ(slurp(loc.csv), "x\n10\n20\n30\n");
}

TEST_F(CommitTest, UpdateWriteBackIsNotTheLastCreated) {
  PendingOutputs pending;
  pending.add(output("settings", {1}), {"WORK", "SETTINGS", ""}, true);
  pending.end_step(0, library_);
  EXPECT_FALSE(library_.last_created().has_value());
}

}  // namespace
}  // namespace qor::data
