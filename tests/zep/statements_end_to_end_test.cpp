// The statement binding through the host's real parser and data library: a PROC ZEP step's
// text, a CSV data set in a fresh WORK directory, and the context the binding leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "host/data/data_library_resolver.h"
#include "host/runtime/session.h"
#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "qor/host_calls.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"
#include "zep/procedure_start.h"
#include "zep/statements_bind.h"

namespace zep::test {
namespace {

class EndToEnd : public ::testing::Test {
 protected:
  // Installs the data library resolver and points the session's WORK directory at a fresh
  // temporary directory, so that DATA=acts reads the acts.csv written here. Its header makes ACT,
  // SUCC and DUR variables 1, 2 and 3 and START variable 7, which the expected first variables
  // below rely on.
  EndToEnd() {
    qor::data::install_data_library_resolver();
    qor::runtime::session().work_directory = work_.path().string();
    std::ofstream(work_.path() / "acts.csv") << "ACT,SUCC,DUR,L1,L2,L3,START\n"
                                                "A,B,2,FS,SS,FF,2027-03-01\n"
                                                "B,,3,,,,\n";
  }

  // Runs a step of these statements (after "PROC ZEP") and gives its completion code.
  int32_t run(const std::string& proc_options, const std::vector<std::string>& statements) {
    qor::runtime::StepSource step = qor::test::step_source("ZEP", proc_options, statements);
    // entry is a static function that takes no argument, so it reaches the fixture through
    // current_, and current_ must be set before host_.run calls it.
    current_ = this;
    return host_.run(&entry, step);
  }

  bool bound_valid_ = false;
  ProjectContext bound_{};  // its lists point into the step's memory, gone after the run
  // The first variable of each list, taken while the step ran.
  int32_t first_activity_ = 0;
  int32_t first_successor_ = 0;
  int32_t first_duration_ = 0;
  int32_t first_astart_ = 0;
  qor::test::FakeHost host_;

 private:
  // Runs as the procedure inside the host step. It starts the procedure, allocates the context
  // from the module's main pool, sets its defaults and binds the statements, then copies what the
  // tests check into the fixture before zep_exit. When binding ends the step with the syntax code,
  // none of these copies happen and bound_valid_ stays false.
  static void entry() {
    procedure_start();
    auto* context = static_cast<ProjectContext*>(
        host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
    project_context_set_defaults(context);
    statements_bind(context, run_options_edit(*context));
    EndToEnd& f = *current_;
    f.bound_ = *context;
    f.bound_valid_ = true;
    // The first variables are read here, while the step's memory still holds the lists; 0 stands
    // for an empty list.
    f.first_activity_ = context->activity_var_count > 0 ? context->activity_vars[0] : 0;
    f.first_successor_ = context->successor_var_count > 0 ? context->successor_vars[0] : 0;
    f.first_duration_ = context->duration_var_count > 0 ? context->duration_vars[0] : 0;
    f.first_astart_ = context->astart_var_count > 0 ? context->astart_vars[0] : 0;
    zep_exit(context, EXIT_OK);
  }

  static inline EndToEnd* current_ = nullptr;
  qor::data::TempDirectory work_;
};

TEST_F(EndToEnd, BindsAnActivityOnNodeProjectWithLagsAndADate) {
  ASSERT_EQ(run("data=acts date='01mar2027'd interval=weekdays",
                {"activity act", "successor succ / lag=(l1-l3)", "duration dur"}),
            EXIT_OK);
  ASSERT_TRUE(bound_valid_);
  EXPECT_EQ(bound_.node_form, 1);
  EXPECT_EQ(bound_.activity_var_count, 1);
  EXPECT_EQ(first_activity_, 1);
  EXPECT_EQ(bound_.successor_var_count, 1);
  EXPECT_EQ(first_successor_, 2);
  EXPECT_EQ(first_duration_, 3);
  EXPECT_EQ(bound_.lag_var_count, 1);  // three LAG variables, one successor
  EXPECT_EQ(bound_.date_literal_kind, VALUE_KIND_DATE);
  EXPECT_EQ(bound_.options->date_given, 1);
  // interval_text is an 8-character field padded with blanks, and INTERVAL=WEEKDAYS is stored in
  // it as WEEKDAY.
  EXPECT_EQ(std::string(bound_.interval_text, 8), "WEEKDAY ");
  EXPECT_FALSE(host_.has_message(224, 175));
}

TEST_F(EndToEnd, KeywordsServeAsVariableNames) {
  std::ofstream(qor::runtime::session().work_directory + "/kw.csv") << "ACTIVITY,SUCC,DURATION\n"
                                                                       "A,,1\n";
  // Each keyword is also a column of kw.csv, so ACTIVITY binds variable 1 and DURATION binds
  // variable 3.
  ASSERT_EQ(run("data=kw", {"activity activity", "successor succ", "duration duration"}), EXIT_OK);
  EXPECT_EQ(first_activity_, 1);
  EXPECT_EQ(first_duration_, 3);
}

TEST_F(EndToEnd, ADatetimeDateGivesDtday) {
  ASSERT_EQ(run("data=acts date='01mar2027:08:00'dt", {"activity act", "successor succ", "duration dur"}), EXIT_OK);
  EXPECT_EQ(bound_.date_literal_kind, VALUE_KIND_DATETIME);
  // With a datetime DATE= literal and no INTERVAL=, the binding sets interval option code 14,
  // which this test's name calls DTDAY.
  EXPECT_EQ(bound_.interval_option_code, 14);
}

TEST_F(EndToEnd, BadStatementsEndWithTheSyntaxCode) {
  struct Case {
    const char* name;
    std::vector<std::string> statements;
  } cases[] = {
      {"an unknown variable", {"activity act", "duration nosuch"}},
      {"a character DURATION variable", {"activity act", "duration act"}},
      {"ALIGNDATE with two variables", {"activity act", "duration dur", "aligndate start dur"}},
      {"ACTUAL options without the slash", {"activity act", "duration dur", "actual timenow=5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives across the loop, so the flag is reset before each case; each case then
    // shows on its own that binding stopped before the copies.
    bound_valid_ = false;
    EXPECT_EQ(run("data=acts", c.statements), EXIT_SYNTAX);
    EXPECT_FALSE(bound_valid_);
    // The failure reason is read from the _QXZEP_ macro that the step leaves behind.
    EXPECT_EQ(host_.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=SYNTAX_ERROR ");
  }
}

TEST_F(EndToEnd, ActualWithTheSlashIsAccepted) {
  ASSERT_EQ(run("data=acts", {"activity act", "successor succ", "duration dur", "actual / timenow=5 as=start"}),
            EXIT_OK);
  EXPECT_EQ(bound_.timenow, 5.0);
  EXPECT_EQ(bound_.progress_mode, 1);
  // AS=start names START, the seventh column of acts.csv, as the ACTUAL start variable.
  EXPECT_EQ(first_astart_, 7);
}

}  // namespace
}  // namespace zep::test
