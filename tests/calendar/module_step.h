// Runs module code inside a procedure step of the recording fake host, on a project context
// taken from the main pool as the driver takes it, so that code which ends the run through
// zep_exit can be tested like code that returns.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "input/project_context.h"
#include "qor/data_set.h"
#include "tests/support/fake_host.h"

namespace zep::test {

class ModuleStep {
 public:
  // Installs the step hooks on `host` and gives the context its defaults.
  explicit ModuleStep(qor::test::FakeHost& host);
  ~ModuleStep();
  ModuleStep(const ModuleStep&) = delete;
  ModuleStep& operator=(const ModuleStep&) = delete;

  // Runs `body` on a copy of `context` in a step. When the body returns, `result` is the
  // context as it left it and the run ends normally. Gives the completion code.
  int32_t run(std::function<void(ProjectContext*)> body);

  ProjectContext context{};  // what the step starts from
  ProjectContext result{};   // what the body left (valid when `returned`)
  bool returned = false;

 private:
  static void entry();
  static ModuleStep* current_;
  qor::test::FakeHost& host_;
  std::function<void(ProjectContext*)> body_;
};

// A test whose cases run module code in a step whose run works in a given interval.
class ModuleStepTest : public ::testing::Test {
 protected:
  // Runs `body` in a module step whose run works in `code`; the body must return.
  void run(int32_t code, const std::function<void(ProjectContext*)>& body) {
    step.context.calendar.interval_code = code;
    ASSERT_EQ(step.run(body), 0);
    ASSERT_TRUE(step.returned);
  }

  qor::test::FakeHost host;
  ModuleStep step{host};
};

// Fake data sets that only describe their variables: name and display format by number.
class FakeVariables {
 public:
  struct Variable {
    std::string name;
    std::string format;  // display format name, "" for none
    int32_t type = QOR_VAR_NUMERIC;
  };

  // Installs host_var_attributes, host_ds_find_variable and host_ds_close hooks on `host`.
  explicit FakeVariables(qor::test::FakeHost& host);

  // A distinct fake handle.
  static QorDataSet* handle(int n) { return reinterpret_cast<QorDataSet*>(static_cast<uintptr_t>(0x1000 + n)); }
  // Adds variable `number` to `data_set`.
  void add(QorDataSet* data_set, int32_t number, const std::string& name, const std::string& format);

  std::map<QorDataSet*, std::map<int32_t, Variable>> sets;
  bool attributes_fail = false;
};

}  // namespace zep::test
