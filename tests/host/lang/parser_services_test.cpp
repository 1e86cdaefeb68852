// Tests of the parser services of family 10 inside a running step.
#include <gtest/gtest.h>

#include "host/lang/data_set_resolver.h"
#include "host/lang/parser_state.h"
#include "host/runtime/memory_pool.h"
#include "host/runtime/service_root.h"
#include "host/runtime/services.h"
#include "host/runtime/step_runner.h"
#include "zep_parse.h"

namespace qor::test {
namespace {

// What the procedure of the test step saw.
struct StepView {
  GrammarDescriptor descriptor;
  ParserSession session;
  void* state_made = nullptr;
  void* state_after_second_parse = nullptr;
  // Starts at -1 so that a procedure that never ran is not mistaken for a parse with no errors.
  int errors = -1;
  std::vector<std::string> keywords;  // of the node chain
};
// The procedure run inside the step takes no arguments, so it reports what it saw through this one
// global; SetUp resets it before each test.
StepView g_view;

// The keyword field is a fixed-size array read whole; the word is its text up to the first blank,
// and a field with no blank is kept whole because find gives npos.
std::string keyword_of(const StatementNode* node) {
  std::string text(node->keyword, sizeof node->keyword);
  return text.substr(0, text.find(' '));
}

void parsing_procedure() {
  // The state is made once and stored on the descriptor before either parse, so the second run at
  // the end shows whether the descriptor's state is reused rather than made again.
  g_view.descriptor.parser_state = svc::host_parser_create_state(&g_view.descriptor);
  g_view.state_made = g_view.descriptor.parser_state;
  svc::host_parser_run(&g_view.descriptor, &g_view.session, 0, 0, 0, 0);
  g_view.errors = g_view.session.error_count;
  for (const StatementNode* n = g_view.session.parse_result; n != nullptr; n = n->next)
    g_view.keywords.push_back(keyword_of(n));
  svc::host_parser_run(&g_view.descriptor, &g_view.session, 0, 0, 0, 0);
  g_view.state_after_second_parse = g_view.descriptor.parser_state;
  // Ends the procedure so that the step, not the test, is left holding what the two parses made.
  svc::host_procedure_end(0, 0);
}

class ParserServices : public testing::Test {
 protected:
  void SetUp() override {
    g_view = StepView{};
    // Each test parses with its own copy of the ZEP grammar, so a test that spoils it, as the
    // version test does, leaves the template as it was.
    g_view.descriptor = qor_grammar_zep_template;
    data_.define("acts", {{"act", false}, {"dur", true}, {"succ", false}});
    // Lets "data=acts" in a PROC statement find the fake data set; TearDown removes the resolver
    // again.
    lang::set_data_set_resolver(&data_);
  }
  void TearDown() override { lang::set_data_set_resolver(nullptr); }

  int32_t run(const runtime::StepSource& step) {
    return runtime::run_procedure(runtime::service_root(), step, parsing_procedure);
  }

  FakeDataSets data_;
  LogCapture log_;
};

TEST_F(ParserServices, ParsesEveryStatementOfTheRunningStepIntoOneChain) {
  runtime::StepSource step{"ZEP",
                           {{"PROC ZEP data=acts", 1, 1},
                            {"ACTIVITY act", 2, 1},
                            {"SUCCESSOR succ", 3, 1},
                            {"DURATION dur", 4, 1},
                            {"ACTUAL /", 5, 1}}};
  // Taken before the step so that the check after it shows every byte the parse took from the
  // pools was given back when the step ended.
  int64_t in_use = runtime::pools_bytes_in_use();
  EXPECT_EQ(run(step), 0);
  EXPECT_EQ(g_view.errors, 0);
  // ACTIVITY and DURATION add no node of their own, so the chain holds only the PROC node and the
  // two statements that make one.
  EXPECT_EQ(g_view.keywords, (std::vector<std::string>{"ZEP", "SUCCESSOR", "ACTUAL"}));
  // The state is made once and kept for the descriptor.
  EXPECT_NE(g_view.state_made, nullptr);
  EXPECT_EQ(g_view.state_after_second_parse, g_view.state_made);
  // What the parse made belongs to the step and is gone with it.
  EXPECT_EQ(runtime::pools_bytes_in_use(), in_use);
  EXPECT_EQ(lang::live_parser_state(g_view.descriptor), nullptr);
}

TEST_F(ParserServices, CountsErrorsInTheSession) {
  runtime::StepSource step{"ZEP", {{"PROC ZEP data=acts", 1, 1}, {"LAG x", 2, 1}}};
  EXPECT_EQ(run(step), 0);
  // LAG starts no statement, so the step still ends with status 0 but the session counts one
  // error.
  EXPECT_EQ(g_view.errors, 1);
}

TEST_F(ParserServices, MakesANewStateWhenTheDescriptorsStateIsStale) {
  runtime::StepSource step{"ZEP", {{"PROC ZEP", 1, 1}}};
  EXPECT_EQ(run(step), 0);
  // The state of an ended step must not be found live again, even when a fresh descriptor carries
  // its pointer.
  void* stale = g_view.state_made;  // released with the first step
  GrammarDescriptor descriptor = qor_grammar_zep_template;
  descriptor.parser_state = stale;
  EXPECT_EQ(lang::live_parser_state(descriptor), nullptr);
}

TEST_F(ParserServices, RefusesAnUnusableGrammar) {
  // Version 9 makes the grammar unusable: no state is made, one error is counted and the session
  // gets no result.
  g_view.descriptor.version = 9;
  runtime::StepSource step{"ZEP", {{"PROC ZEP", 1, 1}}};
  EXPECT_EQ(run(step), 0);
  EXPECT_EQ(g_view.state_made, nullptr);
  EXPECT_EQ(g_view.errors, 1);
  EXPECT_EQ(g_view.session.parse_result, nullptr);
}

TEST(ParserBookkeeping, BindsTheTaskAndGivesDistinctHandles) {
  // The address of g_view serves only as a non-null handle to bind.
  QorTaskHandle* task = reinterpret_cast<QorTaskHandle*>(&g_view);
  void* slot = nullptr;
  EXPECT_EQ(svc::host_parse_begin(task), 0);
  EXPECT_EQ(svc::host_parse_bind_task(task, &slot), 0);
  EXPECT_EQ(slot, task);
  // A null slot is refused with a nonzero result.
  EXPECT_NE(svc::host_parse_bind_task(task, nullptr), 0);
  void* a = svc::host_parse_handle_a(nullptr);
  void* b = svc::host_parse_handle_b(nullptr);
  void* c = svc::host_parse_handle_c(nullptr);
  EXPECT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  EXPECT_TRUE(a != b && b != c && a != c);
  EXPECT_EQ(svc::host_parser_routine_a(nullptr), 0);
  EXPECT_EQ(svc::host_parser_routine_b(nullptr), 0);
}

}  // namespace
}  // namespace qor::test
