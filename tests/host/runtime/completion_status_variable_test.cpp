// Tests that a step whose output cannot replace its previous version after the procedure ended
// leaves a completion status that says so: the procedure published success, the host ended the
// step with 1020, and a program that tests _QXZEP_ must not carry on as if the output was written.
#include "host/runtime/completion_status_variable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/data/commit_journal.h"
#include "tests/host/data/step_fixture.h"

namespace qor::data {
namespace {

std::filesystem::path g_blocked_target;  // where a folder appears before the first rename

// A folder takes the place of the output's CSV once the replacement has started.
void block_target(size_t files_replaced) {
  if (files_replaced == 0) std::filesystem::create_directory(g_blocked_target);
}

class CompletionStatusVariableTest : public StepFixture {
 protected:
  ~CompletionStatusVariableTest() override { set_replace_step_hook(nullptr); }

  // Writes one observation to WORK.SCHED and publishes `status` in _QXZEP_, as a scheduling
  // procedure does just before it ends.
  static void write_output_and_publish(const std::string& status) {
    QorDataSet* out = named("sched", DataSetRole::output);
    QorTransfer* definition = svc::host_out_define_begin(out, 1, 0);
    static double x = 1;
    QorVariableAttributes a;
    svc::host_var_attributes_init(&a);
    a.type = QOR_VAR_NUMERIC;
    a.length = 8;
    a.name_length = 1;
    std::memcpy(a.name, "X", 1);
    svc::host_out_add_variable(definition, &a, &x);
    svc::host_out_define_end(definition);
    svc::host_ds_transfer_out(definition, nullptr);
    svc::host_ds_append(out);
    EXPECT_EQ(svc::host_ds_close(out, 0), 0);
    QorMacroTable* macros = svc::host_macro_scope(nullptr);
    svc::host_macro_set(macros, "_QXZEP_", 7, status.data(), static_cast<int32_t>(status.size()), 'F', 0);
  }
};

TEST_F(CompletionStatusVariableTest, AFailedReplacementAfterTheProcedureEndedIsTheStatus) {
  const std::string success = "STATUS=SUCCESSFUL ";
  const std::string infeasible = "STATUS=ERROR_EXIT REASON=RES_INFEASIBLE ";
  const std::string io_error = "STATUS=ERROR_EXIT REASON=IO_ERROR ";
  struct Case {
    const char* procedure;
    int32_t procedure_code;
    std::string published;  // what the procedure set
    bool replacement_fails;
    int32_t step_code;
    std::string status;  // what _QXZEP_ reads after the step
  };
  const Case cases[] = {
      {"ZEP", 0, success, true, 1020, io_error},
      {"ZQ", 0, success, true, 1020, io_error},
      {"ZEP", 0, success, false, 0, success},
      // A failure the procedure published already keeps its own reason.
      {"ZEP", 1012, infeasible, true, 1020, infeasible},
      // A procedure that publishes no status leaves the variable to its owner.
      {"OTHER", 0, success, true, 1020, success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.procedure) + " " + std::to_string(c.procedure_code) +
                 (c.replacement_fails ? " failing" : ""));
    std::filesystem::remove_all(work_.path() / "sched.csv");
    g_blocked_target = work_.path() / "sched.csv";
    set_replace_step_hook(c.replacement_fails ? block_target : nullptr);
    const std::string published = c.published;
    int32_t code = step([&published] { write_output_and_publish(published); }, c.procedure_code, c.procedure);
    set_replace_step_hook(nullptr);
    EXPECT_EQ(code, c.step_code);
    EXPECT_EQ(runtime::macro_get(runtime::global_macros(), "_QXZEP_"), c.status);
  }
}

}  // namespace
}  // namespace qor::data
