// Tests of the checked view over a grammar descriptor's tables.
#include "host/lang/grammar_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::lang {
namespace {

// Both generated descriptors must pass the checks in make; on refusal the reason text is streamed
// into the failure message, so a broken table names its own problem.
TEST(GrammarTables, AcceptsBothGeneratedLanguages) {
  for (const GrammarDescriptor* d : {&qor_grammar_zep_template, &qor_grammar_zq_template}) {
    std::string reason;
    std::unique_ptr<GrammarTables> tables = GrammarTables::make(*d, reason);
    ASSERT_NE(tables, nullptr) << reason;
    // The view must report the same terminal count that the descriptor declares, and its end
    // marker must read back as "$$$".
    EXPECT_EQ(tables->terminal_count(), d->terminal_count);
    EXPECT_EQ(tables->text(tables->end_marker()), "$$$");
    EXPECT_TRUE(tables->is_nonterminal(tables->start_symbol()));
  }
}

// The rule, nonterminal and action counts are worked out by the view from the tables and compared
// with the counts published in qor_grammar_zep.
TEST(GrammarTables, DerivesTheCountsOfTheLanguage) {
  std::string reason;
  auto tables = GrammarTables::make(qor_grammar_zep_template, reason);
  ASSERT_NE(tables, nullptr);
  // Both sides are cast to uint32_t so that the comparison uses the type of the published counts.
  EXPECT_EQ(static_cast<uint32_t>(tables->rule_count()), qor_grammar_zep.rule_count);
  EXPECT_EQ(static_cast<uint32_t>(tables->nonterminal_count()), qor_grammar_zep.nonterminal_count);
  EXPECT_EQ(static_cast<uint32_t>(tables->action_count()), qor_grammar_zep.action_count);
}

TEST(GrammarTables, FindsKeywordsOnlyAmongTheKeywords) {
  std::string reason;
  auto tables = GrammarTables::make(qor_grammar_zep_template, reason);
  ASSERT_NE(tables, nullptr);
  // The lookup returns 0 for any text that is not a keyword, so a non-zero result for ZEP must map
  // back to the same text.
  int zep = tables->keyword("ZEP");
  ASSERT_NE(zep, 0);
  EXPECT_EQ(tables->text(zep), "ZEP");
  EXPECT_NE(tables->keyword("_ALL_"), 0);  // sorts after ZEP by byte value
  // A keyword with an underscore inside it must be found as well as one that starts with an
  // underscore.
  EXPECT_NE(tables->keyword("A_FINISH"), 0);
  EXPECT_EQ(tables->keyword("zep"), 0);    // the caller upper-cases
  EXPECT_EQ(tables->keyword("NAMEX"), 0);  // token classes are not keywords
  // TIME, the end marker and "=" are all terminals with a text, yet none of them is a keyword, so
  // each lookup must return 0.
  EXPECT_EQ(tables->keyword("TIME"), 0);
  EXPECT_EQ(tables->keyword("$$$"), 0);
  EXPECT_EQ(tables->keyword("="), 0);
}

TEST(GrammarTables, PredictionChecksTheRulesLeftSide) {
  std::string reason;
  auto tables = GrammarTables::make(qor_grammar_zep_template, reason);
  ASSERT_NE(tables, nullptr);
  // Terminal numbers run from 1 to terminal_count, so terminal 0 is never predicted on.
  for (int n = 0; n < tables->nonterminal_count(); ++n)
    for (int t = 1; t <= tables->terminal_count(); ++t) {
      int rule = tables->predict(n, t);
      // A negative prediction means no rule applies; any rule that is returned must expand the
      // nonterminal that was asked for.
      if (rule >= 0) {
        ASSERT_EQ(tables->rule_lhs(rule), n);
      }
    }
}

TEST(GrammarTables, RefusesDamagedDescriptors) {
  GrammarDescriptor base = qor_grammar_zep_template;
  struct Damage {
    const char* label;
    void (*apply)(GrammarDescriptor&);
  };
  // Each damage changes one field of the valid ZEP descriptor so that exactly one check in make
  // has to catch it.
  const Damage damages[] = {
      {"version", [](GrammarDescriptor& d) { d.version = 2; }},
      {"missing table", [](GrammarDescriptor& d) { d.cheapest = nullptr; }},
      {"too few terminals", [](GrammarDescriptor& d) { d.terminal_count = 20; }},
      {"nonterminals inside the terminals", [](GrammarDescriptor& d) { d.first_nonterminal = d.terminal_count; }},
      {"prediction rows beyond their table", [](GrammarDescriptor& d) { d.predict_entries = 300; }},
      {"cheapest strings beyond their table", [](GrammarDescriptor& d) { d.cheapest_entries = 1; }},
      {"text table shifted", [](GrammarDescriptor& d) { d.text_terminals += 1; }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.label);
    // A fresh copy for each case keeps the damages from piling up, so each refusal is caused by
    // its own change alone.
    GrammarDescriptor d = base;
    damage.apply(d);
    std::string reason;
    EXPECT_EQ(GrammarTables::make(d, reason), nullptr);
    // A refusal must always come with a reason, not only a null result.
    EXPECT_FALSE(reason.empty());
  }
}

TEST(GrammarTables, RefusesKeywordsOutOfOrder) {
  GrammarDescriptor d = qor_grammar_zep_template;
  // Swap the text positions of two neighbouring keywords.
  std::vector<uint16_t> starts(d.text_starts, d.text_starts + d.terminal_count);
  // The two keyword texts keep their own bytes but trade places, so only the ordering check can
  // see the damage.
  std::swap(starts[GRAMMAR_FIRST_KEYWORD - 1], starts[GRAMMAR_FIRST_KEYWORD]);
  // The descriptor now points into the local vector, which must outlive the call to make.
  d.text_starts = starts.data();
  std::string reason;
  EXPECT_EQ(GrammarTables::make(d, reason), nullptr);
  // The reason must name the order, not just any failure.
  EXPECT_NE(reason.find("order"), std::string::npos) << reason;
}

}  // namespace
}  // namespace qor::lang
