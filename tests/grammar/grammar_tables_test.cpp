// Tests of the generated table sets as data: the keyword texts and their numbering, the
// descriptor templates against the tables they describe, and the invariants the host relies on
// when it indexes the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "qor/grammar.h"

#include "table_recogniser.h"

namespace qor::grammar_test {
namespace {

// The 287 keywords of the batch language in byte order (terminals 26 to 312).
const char* const kBatchKeywords =
    "AACT AACTIVITY ACT ACTDELAY ACTIVITY ACTIVITYPRTY ACTPRTY ACTUAL ADATE ADDACT ADDALLACT "
    "ADDCAL ADDWBS AF AGGREGATEPARENTRES AGGREGATEP_RES AGGREGPR AHEAD AHEADNODE ALAGCAL ALIGN "
    "ALIGNDATE ALIGNTYPE ALL ALTBEFORESUP APPEND APPENDINTXRATE APPENDRATEXINT APPENDUSAGE "
    "AROUTCAL AS ATAIL ATAILNODE ATYPE AUTOUPDT AVL AVP AVPROFILE AWAITDELAY A_FINISH A_START "
    "BASELINE BF BS B_FINISH B_START CALEDATA CALENDAR CALID CALTEST CHAR CHARACTER COLLAPSE "
    "COMPARE CUMULATIVE CUMUSAGE CURRDATE DATA DATE DAYLENGTH DAYSTART DEBUGLEV$ DEBUGR$ DELAY "
    "DELAYANALYSIS DESC DESCENDING DUR DURATION ESO ESORDER ESP ESPROFILE ESS ESTIMATEPCTC "
    "ESTPCTC ESTPCTCOMP ESTPROG EXCLUNSCHED EXPAND E_NODE E_START FBDATE FDATE FILLMISSING "
    "FILLUNSCHED FINISH FINISHBEFORE FINISHBEFOREDATE FIXACTUALSTART FIXASTART FIXFINISH FROM "
    "F_FLOAT HDURATION HEAD HEADNODE HOLIDATA HOLIDAY HOLIDAYN HOLIDAYS HOLIDUR HOLIEND HOLIFIN "
    "HOLINAME ID IGNOREHOLUNAVAIL IGNOREHUNAVL IGNOREPARENTRES IGNOREPR IGNOREP_RES IN "
    "INCLUNSCHED INDEPALLOC INDEPENDENTALLOC IND_E$ IND_L$ INFEASDIAG INFEASDIAGNOSTIC INIT "
    "INIT2$ INIT3$ INTERVAL INTPER INTUSAGE INTXRATE JOB LAG LSO LSORDER LSP LSPROFILE LSS "
    "L_START MAXDATE MAXNSEG MAXNSEGMT MAXOBS MILESTONENORESOURCE MILESTONERESOURCE MINDATE "
    "MINSEGD MINSEGMTDUR MISSINGUNSCHED MULTALT MULTIPLEALTERNATES NACT NACTID$ NACTIVITY NACTS "
    "NACTSYM NADJ NATABLE$ NHEAD NHEADNODE NLAGCAL NNODES NNODESYM NOAUTOUPDT NOE_START "
    "NOF_FLOAT NOL_START NORESOURCEVARS NORESVARS NORESVARSOUT NOSLIPINF NOT_FLOAT NOUTDS NOUTIL "
    "NRESAVL$ NRESREQ NROUTCAL NTAIL NTAILNODE NUMERIC OBSTYPE ORDERALL OUT OVERRIDEDUR PARENT "
    "PCOMP PCTCOMP PCTCOMPLETE PER PERIOD PROJECT RATEXINT RCI RCP RCPROFILE RCS RDUR RDURATION "
    "REMDUR REMWORK REORDER RES RESCALINT RESCALINTERSECT RESID RESIN RESLEVEL RESOURCE "
    "RESOURCEIN RESOURCEOUT RESOURCES RESOURCESCHED RESOURCEVARS RESOUT RESSCHED RESUSAGE "
    "RESVARSOUT RIN ROUT ROUTCONT ROUTINTERVAL ROUTINTPER ROUTNOBREAK RSCHDORD RSCHDWBS RSCHED "
    "RSCHEDID RSCHEDORDER RSCHEDULE RSCHEDWBS RSID RSORDER RSWBS RULE RULE2 RWORK SCHEDRULE "
    "SCHEDRULE2 SCHEDUPD SDATE SEPCRIT SET SETFINISH SETFINISHMILESTONE SHOWFLOAT SLIPINF "
    "SPLITFLAG SPSETN SSO SSORDER START STARTDATE STEP STEPINT STEPSIZE STOPDATE SUCC SUCCESSOR "
    "SUCCESSORS SUPPRESSOBSWARN S_NODE TAIL TAILNODE TIME$ TIMENOW TIMENOWSPLIT TIMENOWSPLT TO "
    "TOTUSAGE TYPE$ T_FLOAT UNSCHEDMISS UNSCHEDNC$ UNSCHEDUPD UPDATE UPDTSCHED UPDTUNSCHED "
    "USEPROJDUR USEPROJDURSPEC USESPECDUR V5COMPATIBLE WBS WBSCODE WORK WORKDATA WORKDAY "
    "XFERVARS ZEP _ALL_ _CHARACTER_ _CHAR_ _NUMERIC_";

// What the interactive language adds to the batch keywords; it drops "ZEP".
const char* const kInteractiveAdditions = "NAME NODISPLAY PROJECTNAME PROJECTSUMMARY PROJNAME SUMMARY SUMMARYNAME ZQ";

// Splits text at runs of whitespace, so the long keyword literal can be written across several
// lines and still yields one entry per keyword.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// Reads every terminal text from GRAMMAR_FIRST_KEYWORD up to, but not including, terminal_count.
// This leaves out the end marker, which has the highest number, and keeps the keyword list apart
// from its "$$$" text.
std::vector<std::string> keyword_texts(const StatementGrammar& grammar) {
  std::vector<std::string> texts;
  for (int t = GRAMMAR_FIRST_KEYWORD; t < static_cast<int>(grammar.terminal_count); ++t)
    texts.push_back(terminal_text(grammar, t));
  return texts;
}

// Compares characters as unsigned bytes, so the sort below gives the same order whatever the
// signedness of char is.
bool byte_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// One language under test. The name is shown by SCOPED_TRACE, so a failure says which language's
// tables broke.
struct Variant {
  const char* name;
  const StatementGrammar* grammar;
  const GrammarDescriptor* descriptor;
};

const Variant kVariants[] = {{"zep", &qor_grammar_zep, &qor_grammar_zep_template},
                             {"zq", &qor_grammar_zq, &qor_grammar_zq_template}};

// Expects the zep terminal numbers to run as 25 fixed terminals, then the 287 keywords, then the
// end marker: 25 + 287 + 1 = 313. Nonterminal numbers begin one past that, at 314.
TEST(GrammarTables, BatchKeywordsAreTheLanguagesKeywordsInByteOrder) {
  std::vector<std::string> expected = words(kBatchKeywords);
  ASSERT_EQ(expected.size(), 287u);
  EXPECT_EQ(qor_grammar_zep.terminal_count, 313u);
  EXPECT_EQ(qor_grammar_zep.first_nonterminal, 314u);
  EXPECT_EQ(keyword_texts(qor_grammar_zep), expected);
}

// The zq count follows from the zep one: 287 keywords, minus ZEP, plus the 8 additions, gives 294
// keywords. Adding 25 fixed terminals and the end marker gives 320.
TEST(GrammarTables, InteractiveKeywordsSwapZepForZqAndAddItsOptions) {
  std::vector<std::string> expected = words(kBatchKeywords);
  expected.erase(std::find(expected.begin(), expected.end(), "ZEP"));
  for (const std::string& word : words(kInteractiveAdditions)) expected.push_back(word);
  // Re-sorts the list so the additions land where the tables hold them. For example, ZQ falls
  // after XFERVARS and before _ALL_, because 'Z' is below '_' as a byte.
  std::sort(expected.begin(), expected.end(), byte_less);
  EXPECT_EQ(qor_grammar_zq.terminal_count, 320u);
  EXPECT_EQ(qor_grammar_zq.first_nonterminal, 321u);
  EXPECT_EQ(keyword_texts(qor_grammar_zq), expected);
}

TEST(GrammarTables, EveryTerminalHasItsTextAndNumber) {
  const std::vector<std::string> fixed = {
      "ENDJB",     "NAMEX",   "QS",       "INT",     "NBR",   "COMPOUND",  "FMT",       "DATE",      "TIME",
      "DATETIME",  "MISSING", "VLITERAL", "CATNAME", "QORDS", "RESERVED1", "RESERVED2", "RESERVED3", "RESERVED4",
      "RESERVED5", "(",       ")",        "-",       "/",     ":",         "="};
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const StatementGrammar& grammar = *variant.grammar;
    // Entry t-1 of text_terminals must name terminal t, so the text order and the terminal
    // numbering are the same sequence.
    for (int t = 1; t <= static_cast<int>(grammar.terminal_count); ++t) EXPECT_EQ(grammar.text_terminals[t - 1], t);
    // The first 25 terminals have fixed texts in this order: the token classes first, then the six
    // punctuation marks.
    for (size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(terminal_text(grammar, static_cast<int>(i) + 1), fixed[i]);
    EXPECT_EQ(terminal_text(grammar, static_cast<int>(grammar.terminal_count)), "$$$");
  }
}

TEST(GrammarTables, DescriptorTemplateDescribesItsTables) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const StatementGrammar& g = *variant.grammar;
    const GrammarDescriptor& d = *variant.descriptor;
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.first_nonterminal, g.first_nonterminal);
    EXPECT_EQ(d.terminal_count, g.terminal_count);
    EXPECT_EQ(d.predict_entries, g.predict_count);
    EXPECT_EQ(d.cost_never, 127);
    EXPECT_EQ(d.cost_limit, 63);
    EXPECT_EQ(d.cheapest_entries, g.cheapest_count);
    EXPECT_EQ(d.token_class_count, 19u);
    // The two arrays list the tables in the same order. Comparing pointers shows that the
    // descriptor points at the grammar's own tables. The failure message gives the 1-based table
    // number, so predict is table 4.
    const void* descriptor_tables[] = {
        d.rule_items,     d.rule_starts,         d.rule_lhs,      d.predict,         d.predict_base,
        d.action_kinds,   d.action_param_starts, d.action_params, d.texts,           d.text_starts,
        d.text_terminals, d.delete_costs,        d.insert_costs,  d.cheapest_starts, d.cheapest};
    const void* grammar_tables[] = {
        g.rule_items,     g.rule_starts,         g.rule_lhs,      g.predict,         g.predict_base,
        g.action_kinds,   g.action_param_starts, g.action_params, g.texts,           g.text_starts,
        g.text_terminals, g.delete_costs,        g.insert_costs,  g.cheapest_starts, g.cheapest};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(descriptor_tables[i], grammar_tables[i]) << i + 1;
    EXPECT_EQ(d.parser_routine_a, nullptr);
    EXPECT_EQ(d.parser_routine_b, nullptr);
    EXPECT_EQ(d.parser_state, nullptr);
    // Each reserved block is compared against this one zero buffer using the block's own size, so
    // no block may be longer than 72 bytes.
    static const uint8_t zeros[72] = {};
    EXPECT_EQ(std::memcmp(d.reserved_134, zeros, sizeof d.reserved_134), 0);
    EXPECT_EQ(std::memcmp(d.reserved_152, zeros, sizeof d.reserved_152), 0);
    EXPECT_EQ(std::memcmp(d.reserved_196, zeros, sizeof d.reserved_196), 0);
    EXPECT_EQ(std::memcmp(d.reserved_256, zeros, sizeof d.reserved_256), 0);
  }
}

TEST(GrammarTables, EveryIndexTheHostComputesLiesInsideItsTable) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const StatementGrammar& g = *variant.grammar;
    for (uint32_t n = 0; n < g.nonterminal_count; ++n) {
      // The host indexes predict_base[n] + t for every terminal t from 1 to terminal_count, and
      // these are the two ends of that range. They are computed in long so that a negative base
      // cannot wrap; a base of -1, for example, gives low 0 and passes.
      long low = g.predict_base[n] + 1L;
      long high = g.predict_base[n] + static_cast<long>(g.terminal_count);
      EXPECT_GE(low, 0) << "nonterminal " << n;
      EXPECT_LT(high, static_cast<long>(g.predict_count)) << "nonterminal " << n;
    }
    // A prediction entry is a signed rule number, with 0 meaning no rule. Its magnitude must not
    // exceed rule_count, because the recogniser indexes rule abs(entry) - 1.
    for (uint32_t i = 0; i < g.predict_count; ++i)
      EXPECT_LE(std::abs(g.predict[i]), static_cast<int>(g.rule_count)) << "entry " << i;
    for (uint32_t r = 0; r < g.rule_count; ++r) {
      // Each rule body starts with its item count, followed by the items. The start is asserted
      // before it is read, and start + count must still index inside rule_items.
      ASSERT_LT(g.rule_starts[r], g.rule_item_count);
      EXPECT_LE(g.rule_starts[r] + g.rule_items[g.rule_starts[r]], g.rule_item_count - 1);
      EXPECT_LT(g.rule_lhs[r], g.nonterminal_count);
    }
    for (uint32_t a = 0; a < g.action_count; ++a) {
      // Action parameter lists use the same layout as rule bodies, a count followed by the values,
      // and must end inside action_params.
      uint16_t at = g.action_param_starts[a];
      ASSERT_LT(at, g.action_param_count);
      EXPECT_LE(at + g.action_params[at], static_cast<int>(g.action_param_count) - 1);
    }
    for (uint32_t n = 0; n < g.nonterminal_count; ++n) {
      // Each nonterminal's cheapest string is a count followed by terminals. Every terminal must
      // be a real terminal number from 1 to terminal_count.
      uint16_t at = g.cheapest_starts[n];
      ASSERT_LT(at, g.cheapest_count);
      EXPECT_LE(at + g.cheapest[at], g.cheapest_count - 1);
      for (int i = 1; i <= g.cheapest[at]; ++i)
        EXPECT_TRUE(g.cheapest[at + i] >= 1 && g.cheapest[at + i] <= g.terminal_count);
    }
  }
}

TEST(GrammarTables, CostsFollowTheRepairRules) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const StatementGrammar& g = *variant.grammar;
    // Costs are indexed by terminal number minus one. For example, NAMEX is cheap to insert (1)
    // and dear to delete (50).
    EXPECT_EQ(g.insert_costs[GRAMMAR_TOKEN_ENDJB - 1], 10);
    EXPECT_EQ(g.delete_costs[GRAMMAR_TOKEN_ENDJB - 1], 10);
    EXPECT_EQ(g.insert_costs[GRAMMAR_TOKEN_NAMEX - 1], 1);
    EXPECT_EQ(g.delete_costs[GRAMMAR_TOKEN_NAMEX - 1], 50);
    // The end marker is the last terminal, and both of its costs must equal GRAMMAR_COST_NEVER.
    EXPECT_EQ(g.insert_costs[g.terminal_count - 1], GRAMMAR_COST_NEVER);
    EXPECT_EQ(g.delete_costs[g.terminal_count - 1], GRAMMAR_COST_NEVER);
    for (uint32_t t = 0; t < g.terminal_count; ++t) {
      EXPECT_LE(g.insert_costs[t], GRAMMAR_COST_NEVER);
      EXPECT_LE(g.delete_costs[t], GRAMMAR_COST_NEVER);
    }
  }
}

// The start symbol's cheapest string is what the repair inserts for a missing statement: it must
// itself be a statement.
TEST(GrammarTables, StartSymbolsCheapestStringIsAcceptedStatement) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    const StatementGrammar& g = *variant.grammar;
    // Nonterminal 0 is the start symbol, the one that recognise pushes first, so its cheapest
    // string is at cheapest_starts[0].
    const uint16_t* string = g.cheapest + g.cheapest_starts[0];
    ASSERT_GE(string[0], 1);
    ASSERT_EQ(string[string[0]], g.terminal_count);  // ends in the end marker
    // Leaves out the final end marker, because recognise appends its own end marker.
    std::vector<int> tokens(string + 1, string + string[0]);
    EXPECT_TRUE(recognise(g, tokens).accepted);
  }
}

}  // namespace
}  // namespace qor::grammar_test
