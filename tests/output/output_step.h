// A fixture for the schedule output: DATA= is a CSV file in a fresh WORK directory, OUT= is a
// real data set of the host's data library, and the module code runs in a procedure step of the
// recording fake host on a project context set up as the driver leaves it before the schedule output (work
// pool, activity and link arrays with element 0 reserved, DATA= open, a day interval).
//
// A test builds activity records directly, runs the definition and the writers, and reads OUT=
// back in a second step through the data-set services, as a later procedure would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "input/project_context.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"

namespace zep::test {

// One variable of a data set read back.
struct ReadVariable {
  std::string name;
  std::string label;
  std::string format;  // "DATE7.", "DATETIME16.", "" for none
  int32_t type = 0;
  int32_t length = 0;
};

// A data set read back: its type, label, variables and rows (numbers as doubles, texts trimmed).
struct ReadDataSet {
  bool exists = false;
  std::string type;
  std::string label;
  std::vector<ReadVariable> variables;
  std::vector<std::map<std::string, double>> numbers;     // by variable name, one map per row
  std::vector<std::map<std::string, std::string>> texts;  // likewise for character variables

  std::vector<std::string> names() const;
  const ReadVariable* variable(const std::string& name) const;
  double number(size_t row, const std::string& name) const { return numbers.at(row).at(name); }
  std::string text(size_t row, const std::string& name) const { return texts.at(row).at(name); }
};

class OutputStep : public ::testing::Test {
 public:
  OutputStep();
  ~OutputStep() override;

  // Writes DATA= ("acts.csv") and its sidecar from column descriptions ("ACT:$8", "DUR",
  // "START:DATE9.", ...) and CSV rows.
  void put_data(const std::vector<std::string>& columns, const std::vector<std::string>& rows);

  // Runs `body` in a step on a fresh context (see the file comment); the step ends through
  // zep_exit with code 0 when the body returns. Gives the completion code.
  int32_t run(const std::function<void(ProjectContext*)>& body);

  // OUT= ("sched") as the host committed it.
  ReadDataSet read_out();

  // Appends activity records 1..n (zero-filled, durations missing, open late finishes) and
  // gives them to `fill` one by one.
  static void add_activities(ProjectContext* context, int32_t n,
                             const std::function<void(int32_t, ActivityRecord&)>& fill);

  // Appends a successor link from `from` to `to` with the given lag flags and lag.
  static void add_link(ProjectContext* context, int32_t from, int32_t to, int32_t lag_flags = 0, double lag = 0);

  // The DATA= variable number of `name`.
  static int32_t variable_number(ProjectContext* context, const char* name);

  // A variable list of DATA= (numbers of `names`) in the work pool, as the statement binding
  // leaves one.
  static int32_t* variables(ProjectContext* context, const std::vector<const char*>& names);

  // Sets the activity index array: observation k (1-based) describes activities[k - 1].
  static void set_activity_index(ProjectContext* context, const std::vector<int32_t>& activities);

  qor::test::FakeHost host;
  qor::data::TempDirectory work;
  int32_t observations = 0;  // rows of DATA= as put_data wrote them

 private:
  static void entry();
  static OutputStep* current_;
  std::function<void(ProjectContext*)> body_;
  ReadDataSet read_;
};

}  // namespace zep::test
