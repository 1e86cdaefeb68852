// The module's side of the parse: the procedure start with its trace switches, the grammar
// descriptor and the parse call, text lists, and the literal callback.
#include "zep/statement_grammar.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"
#include "base/statement_options.h"
#include "base/value_kind.h"
#include "host/runtime/services.h"
#include "input/project_context.h"
#include "tests/zep/bind_fixture.h"
#include "zep/statements_bind.h"

namespace zep::test {
namespace {

using StatementGrammar = BindFixture;

// The DEBUG= text is searched for SEM and SYN in any case and at any position. SEM adds 1 and SYN
// adds 2, so "xSEMx" gives 1, and "SEM,SYN" and "synSem" give 3. An unset, empty or all-blank
// option gives 0.
TEST_F(StatementGrammar, DebugOptionSetsTheParserTrace) {
  struct Case {
    const char* debug;
    int32_t trace;
  } cases[] = {
      {nullptr, 0}, {"", 0}, {"     ", 0}, {"syn", 2}, {"xSEMx", 1}, {"SEM,SYN", 3}, {"synSem", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug == nullptr ? "unset" : c.debug);
    debug_option = c.debug;
    // The trace is preset to -1 so a run that never reached the parse would show up as a mismatch
    // rather than as 0.
    trace = -1;
    EXPECT_EQ(bind(), EXIT_OK);
    EXPECT_EQ(trace, c.trace);
  }
}

TEST_F(StatementGrammar, ADebugTextLongerThanTheLocalBufferIsStillRead) {
  std::string debug(300, ' ');
  // "sem" is placed at offset 250 of a 300-character text, so it is found only if the whole option
  // is scanned.
  debug.replace(250, 3, "sem");
  debug_option = debug.c_str();
  EXPECT_EQ(bind(), EXIT_OK);
  EXPECT_EQ(trace, 1);
}

TEST_F(StatementGrammar, ContextAndLiteralCallbackAreInTheSessionBeforeTheParse) {
  literals = {{GRAMMAR_CALLBACK_DATE, GRAMMAR_TOKEN_DATETIME}};
  parse.number(parse.proc(), PROC_SLOT_DATE, 86400.0 * 3);
  EXPECT_EQ(bind(), EXIT_OK);
  // Both the project context and the literal callback must be in the parser session before the
  // parse starts, or the callback could not record the literal kind in the context.
  EXPECT_TRUE(context_set_before_parse);
  EXPECT_TRUE(callback_set_before_parse);
  EXPECT_EQ(bound.date_literal_kind, VALUE_KIND_DATETIME);  // so the interval below follows it
  // The datetime kind recorded during the parse is what turns the default interval into "DTDAY
  // ".
  EXPECT_EQ(std::string(bound.interval_text, 8), "DTDAY   ");
}

TEST_F(StatementGrammar, TheLiteralCallbackRecordsTheKindOfEachDateOption) {
  literals = {{GRAMMAR_CALLBACK_DATE, GRAMMAR_TOKEN_DATE},
              {GRAMMAR_CALLBACK_TIMENOW, GRAMMAR_TOKEN_DATETIME},
              {GRAMMAR_CALLBACK_MINDATE, GRAMMAR_TOKEN_TIME},
              {GRAMMAR_CALLBACK_MAXDATE, GRAMMAR_TOKEN_INT},
              {GRAMMAR_CALLBACK_FBDATE, GRAMMAR_TOKEN_DATETIME},
              {GRAMMAR_CALLBACK_STOPDATE, GRAMMAR_TOKEN_DATE},
              {99, GRAMMAR_TOKEN_DATE}};
  // Each callback number records its token class into its own option's field. The integer token
  // class maps to VALUE_KIND_NONE. The entry for callback 99 must leave every checked field as its
  // own entry set it.
  EXPECT_EQ(bind(), EXIT_OK);
  EXPECT_EQ(bound.date_literal_kind, VALUE_KIND_DATE);
  EXPECT_EQ(bound.timenow_literal_kind, VALUE_KIND_DATETIME);
  EXPECT_EQ(bound.mindate_literal_kind, VALUE_KIND_TIME);
  EXPECT_EQ(bound.maxdate_literal_kind, VALUE_KIND_NONE);
  EXPECT_EQ(bound.fbdate_literal_kind, VALUE_KIND_DATETIME);
  EXPECT_EQ(bound.stopdate_literal_kind, VALUE_KIND_DATE);
}

TEST_F(StatementGrammar, RefusedParserRoutinesEndTheStepAndPublishTheFailure) {
  host.macros["_QXZEP_"] = "STATUS=SUCCESSFUL ";  // left by an earlier step
  // The host refuses to register the parser routines and hands back a null handle.
  host.hooks.host_callback_register = [](void*, QorCallbackHandle** handle, QorTaskHandle*, ImageHandle) {
    *handle = nullptr;
    return -1;
  };
  // A refused registration ends the step with EXIT_UNKNOWN and host message 129/54 before any
  // parse. It also replaces the SUCCESSFUL status an earlier step left in _QXZEP_.
  EXPECT_EQ(bind(), EXIT_UNKNOWN);
  EXPECT_TRUE(host.has_message(129, 54));
  EXPECT_EQ(trace, -1);  // never parsed
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=UNKNOWN_ERROR ");
}

TEST_F(StatementGrammar, NoParserStateEndsTheStepLikeRefusedRoutines) {
  // A null parser state takes the same path as refused routines: unknown exit, the same message,
  // and no parse.
  host.hooks.host_parser_create_state = [](GrammarDescriptor*) -> void* { return nullptr; };
  EXPECT_EQ(bind(), EXIT_UNKNOWN);
  EXPECT_TRUE(host.has_message(129, 54));
  EXPECT_EQ(trace, -1);
}

// One descriptor per load: no run allocates one, and every run registers the routines of its
// own step (the host releases a step's handles when it ends).
TEST_F(StatementGrammar, EveryRunUsesTheLoadsDescriptorWithFreshRoutineHandles) {
  std::vector<GrammarDescriptor*> seen;
  int registrations = 0;
  host.hooks.host_parser_create_state = [&](GrammarDescriptor* descriptor) -> void* {
    seen.push_back(descriptor);
    // The descriptor itself is returned as the state, so the run goes on and each run's descriptor
    // can be recorded.
    return descriptor;
  };
  host.hooks.host_callback_register = [&](void* routine, QorCallbackHandle** handle, QorTaskHandle* task,
                                          ImageHandle image) {
    ++registrations;
    // The counter wraps the real registration, so the handles stay genuine.
    return qor::svc::host_callback_register(routine, handle, task, image);
  };
  EXPECT_EQ(bind(), EXIT_OK);
  EXPECT_EQ(bind(), EXIT_OK);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
  // Two runs must pass the same descriptor pointer but make four registrations, two per run, so no
  // run reuses an earlier run's handles.
  EXPECT_EQ(registrations, 4);
  EXPECT_EQ(seen[0]->version, GRAMMAR_DESCRIPTOR_VERSION);
  EXPECT_EQ(seen[0]->token_class_count, static_cast<uint32_t>(GRAMMAR_TOKEN_CLASS_COUNT));
  // The descriptor carries the expected version and token class count, and it points at the rule
  // items of qor_grammar_zep.
  EXPECT_EQ(seen[0]->rule_items, qor_grammar_zep.rule_items);
}

TEST_F(StatementGrammar, NoMemoryForTheSessionStillPublishesTheFailure) {
  host.macros["_QXZEP_"] = "STATUS=SUCCESSFUL ";
  // With no allocations allowed, the first allocation, which is the parser session, fails. The
  // host receives one memory failure report of sizeof(ParserSession) bytes, and _QXZEP_ still gets
  // the MEMORY_ERROR status.
  host.allocations_before_failure = 0;
  EXPECT_EQ(bind(), EXIT_NO_MEMORY);
  ASSERT_EQ(host.memory_failure_reports.size(), 1u);
  EXPECT_EQ(host.memory_failure_reports[0], static_cast<int64_t>(sizeof(ParserSession)));
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ");
}

TEST(ParseListItem, FindsTextsAcrossBlocks) {
  qor::test::FakeHost host;
  ParseResult parse;
  // Five texts are stored two per block, so item 4 sits alone in the third block and the lookup
  // has to follow the chain of blocks.
  parse.text_list(parse.proc(), PROC_SLOT_CALID, {"CAL", "SHIFTS", "X", "LONGER_NAME", "Z"}, 2);
  const auto* list = static_cast<const TextListBlock*>(parse.proc().slots[PROC_SLOT_CALID].list);
  struct Case {
    int32_t n;
    int32_t result;
    std::string text;
  } cases[] = {{0, 0, "CAL"}, {1, 0, "SHIFTS"}, {2, 0, "X"}, {3, 0, "LONGER_NAME"},
               {4, 0, "Z"},   {5, 1, ""},       {-1, 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const char* text = nullptr;
    int32_t length = -1;
    // parse_list_item returns 0 with a pointer and length for items 0 to 4. For index 5, past the
    // end, or -1, it returns 1 and leaves the text pointer null.
    EXPECT_EQ(parse_list_item(list, c.n, &text, &length), c.result);
    if (c.result == 0) {
      // Texts are not terminated, so they are read through the returned length.
      EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
  const char* text = nullptr;
  int32_t length = 0;
  // A null list is treated as having no items and returns 1.
  EXPECT_EQ(parse_list_item(nullptr, 0, &text, &length), 1);
}

}  // namespace
}  // namespace zep::test
