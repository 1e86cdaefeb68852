// The RESOURCE statement's options, read through the statement binding. Every case starts from a
// small valid project with a RESOURCE statement naming one resource variable (DUR), RESOURCEIN=
// with an OBSTYPE variable, and RESOURCEOUT=; each case changes what it needs. It lives with
// the binding's tests because it shares their fixture.
#include "input/resource_statement.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/statement_options.h"
#include "tests/zep/bind_fixture.h"

namespace zep::test {
namespace {

// `given` also receives the RESOURCE node.
using Case = BindCase<std::function<void(BindFixture&, ParseResult&, TestNode&)>>;

// Clearing `RESOURCEIN=` on the PROC node is what leads to messages 118, 114, 107 and 227 in the
// cases below.
void without_resourcein(ParseResult& p) { p.clear(p.proc(), PROC_SLOT_RESOURCEIN); }
// Clearing `RESOURCEOUT=` undoes the fixture's default. Without it, profiles are refused with 113,
// and with `RESOURCEIN=` also cleared the run is fatal with 107.
void without_resourceout(ParseResult& p) { p.clear(p.proc(), PROC_SLOT_RESOURCEOUT); }

// The table is built once, on the first call. Instantiation sizes the parameter range from it, so
// each added row becomes one more test. A row gives the case name, the change to make, the
// expected exit code, message numbers and message arguments, then a check of the context, or
// nullptr for fatal rows.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"the defaults with RESOURCEIN= and RESOURCEOUT=",
       [](BindFixture&, ParseResult&, TestNode&) {},
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         // With nothing changed, the single resource variable gives one resource, LST as the rule
         // and no second rule.
         EXPECT_EQ(c.resource_count, 1);
         EXPECT_EQ(c.rule, RULE_LST);
         EXPECT_EQ(c.rule2, RULE_NONE);
         // Checks the four profile flags as one sum. With `RESOURCEOUT=` present and no profile
         // named, the defaults turn them on.
         EXPECT_EQ(c.options->ess_profile + c.options->lss_profile + c.rcs_profile + c.avl_profile, 4);
         EXPECT_EQ(c.e_start_out, 1);
         EXPECT_EQ(c.l_start_out, 1);
         EXPECT_EQ(c.resvarsout, 1);
         EXPECT_EQ(c.options->milestonenoresource, 1);
         EXPECT_EQ(c.options->inclunsched, 1);
         EXPECT_EQ(c.options->unschedmiss, 1);
         EXPECT_EQ(c.options->maxobs, 1000);
         EXPECT_EQ(c.stepsize, 1.0);
         // `DBL_MAX` and `-DBL_MAX` stand for no limit. The `MINDATE=`/`MAXDATE=` case expects the
         // same values after it discards both dates.
         EXPECT_EQ(c.delay_limit, DBL_MAX);
         EXPECT_EQ(c.stopdate, DBL_MAX);
         EXPECT_EQ(c.mindate, -DBL_MAX);
         EXPECT_EQ(c.options->stepint_given, 0);
         EXPECT_TRUE(is_missing(c.nroutcal));
       }},
      {"RULE=ACTPRTY without an ACTPRTY variable: grouped 168 and 169, LST",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.name8(r, RES_SLOT_RULE, "ACTPRTY"); },
       EXIT_OK,
       {168, 169},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.rule, RULE_LST); }},
      {"SCHEDRULE2=ACTPRTY with RULE=LST and no variable: the second rule becomes none",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.name8(r, RES_SLOT_RULE, "LST");
         // The lower-case name is still recognised as `ACTPRTY`, since it draws the same 168 and
         // 169 and leaves no second rule.
         p.name8(r, RES_SLOT_RULE2, "actprty");
       },
       EXIT_OK,
       {168, 169},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.rule, RULE_LST);
         EXPECT_EQ(c.rule2, RULE_NONE);
       }},
      {"a blank RULE= takes SCHEDRULE2=LFT, which becomes none",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.name8(r, RES_SLOT_RULE2, "LFT"); },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.rule, RULE_LFT);
         EXPECT_EQ(c.rule2, RULE_NONE);
       }},
      {"RULE=LFT SCHEDRULE2=LFT: the second rule becomes none without a message",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.name8(r, RES_SLOT_RULE, "LFT");
         p.name8(r, RES_SLOT_RULE2, "LFT");
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.rule2, RULE_NONE); }},
      {"an unknown RULE=: 119 and LST",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.name8(r, RES_SLOT_RULE, "FASTEST"); },
       EXIT_OK,
       {119},
       {"RULE", "FASTEST"},
       [](const ProjectContext& c) { EXPECT_EQ(c.rule, RULE_LST); }},
      {"an ACTPRTY variable no rule uses: 121, dropped",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.variables(r, RES_SLOT_ACTPRTY, {3}); },
       EXIT_OK,
       {121},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.actprty_var_count, 0); }},
      {"RULE= without RESOURCEIN=: 118, none",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         without_resourcein(p);
         // `RULE=` is refused with 118 because there is no `RESOURCEIN=`. The rule becomes none
         // rather than the LST fallback.
         p.name8(r, RES_SLOT_RULE, "LFT");
       },
       EXIT_OK,
       {118},
       {"SCHEDRULE"},
       [](const ProjectContext& c) { EXPECT_EQ(c.rule, RULE_NONE); }},
      {"MINDATE= after MAXDATE= of the same kind: 117, both unset",
       [](BindFixture& f, ParseResult& p, TestNode& r) {
         p.number(r, RES_SLOT_MINDATE, 20);
         p.number(r, RES_SLOT_MAXDATE, 10);
         // `literals` records which token each callback saw. With DATE for both, 20 after 10 is
         // compared and fails, so both dates go back to unset.
         f.literals = {{GRAMMAR_CALLBACK_MINDATE, GRAMMAR_TOKEN_DATE}, {GRAMMAR_CALLBACK_MAXDATE, GRAMMAR_TOKEN_DATE}};
       },
       EXIT_OK,
       {117},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.mindate_given, 0);
         EXPECT_EQ(c.maxdate_given, 0);
         EXPECT_EQ(c.mindate, -DBL_MAX);
         EXPECT_EQ(c.maxdate, DBL_MAX);
       }},
      {"MINDATE= after MAXDATE= of different kinds are not compared",
       [](BindFixture& f, ParseResult& p, TestNode& r) {
         p.number(r, RES_SLOT_MINDATE, 20);
         p.number(r, RES_SLOT_MAXDATE, 10);
         // DATE against DATETIME is not compared, so `MINDATE=20` is kept even though it is later
         // than `MAXDATE=10`.
         f.literals = {{GRAMMAR_CALLBACK_MINDATE, GRAMMAR_TOKEN_DATE},
                       {GRAMMAR_CALLBACK_MAXDATE, GRAMMAR_TOKEN_DATETIME}};
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.mindate, 20.0);
         EXPECT_EQ(c.maxdate_given, 1);
       }},
      {"MAXOBS=0.5 truncates to 0: 125 and 1000",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.number(r, RES_SLOT_MAXOBS, 0.5); },
       EXIT_OK,
       {125},
       {"MAXOBS", "0.5"},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->maxobs, 1000); }},
      {"STEPSIZE=0: 125 and 1",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.number(r, RES_SLOT_STEPSIZE, 0); },
       EXIT_OK,
       {125},
       {"STEPSIZE", "0"},
       [](const ProjectContext& c) { EXPECT_EQ(c.stepsize, 1.0); }},
      {"STEPINT=WEEKDAYS is read as WEEKDAY",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.name8(r, RES_SLOT_STEPINT, "weekdays"); },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         // `stepint_text` is an eight-character field padded with blanks. The plural, lower-case
         // value is read as WEEKDAY.
         EXPECT_EQ(std::string(c.stepint_text, 8), "WEEKDAY ");
         EXPECT_EQ(c.stepint_code, 9);
         EXPECT_EQ(c.options->stepint_given, 1);
       }},
      {"an unknown STEPINT= with RESOURCEOUT=: 12, fatal",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.name8(r, RES_SLOT_STEPINT, "DAYS"); },
       EXIT_BAD_DATA,
       {12},
       {"DAYS", "STEPINT"},
       nullptr},
      {"STEPINT= without RESOURCEOUT=: 122, blanked",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.name8(r, RES_SLOT_STEPINT, "DAY");
         p.clear(p.proc(), PROC_SLOT_RESOURCEOUT);
       },
       EXIT_OK,
       {122},
       {},
       [](const ProjectContext& c) {
         // -1 marks a `STEPINT=` that was given and then dropped. The defaults case shows 0 when
         // it is not given, and the WEEKDAYS case shows 1 when it is kept.
         EXPECT_EQ(c.options->stepint_given, -1);
         EXPECT_EQ(std::string(c.stepint_text, 8), "        ");
       }},
      {"NOT_FLOAT with T_FLOAT: 183, T_FLOAT off",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.bit(r, RES_BIT_NOT_FLOAT);
         // 183 names both conflicting options and then the one that wins. Here NOT_FLOAT wins and
         // T_FLOAT is turned off.
         p.bit(r, RES_BIT_T_FLOAT);
       },
       EXIT_OK,
       {183},
       {"NOT_FLOAT", "T_FLOAT", "NOT_FLOAT"},
       [](const ProjectContext& c) { EXPECT_EQ(c.t_float_out, 0); }},
      {"MILESTONERESOURCE with MILESTONENORESOURCE: 183, the latter governs",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.bit(r, RES_BIT_MILESTONERESOURCE);
         p.bit(r, RES_BIT_MILESTONENORESOURCE);
       },
       EXIT_OK,
       {183},
       {"MILESTONERESOURCE", "MILESTONENORESOURCE", "MILESTONENORESOURCE"},
       [](const ProjectContext& c) {
         // When both are given, MILESTONENORESOURCE wins and MILESTONERESOURCE is cleared.
         EXPECT_EQ(c.options->milestoneresource, 0);
         EXPECT_EQ(c.options->milestonenoresource, 1);
       }},
      {"ESS only with RESOURCEOUT=: the explicit choice stands",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.bit(r, RES_BIT_ESS); },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.options->ess_profile, 1);
         // Naming one profile stops the others from being turned on by default.
         EXPECT_EQ(c.options->lss_profile + c.rcs_profile + c.avl_profile, 0);
       }},
      {"a profile without RESOURCEOUT=: 113, none written",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         without_resourceout(p);
         p.bit(r, RES_BIT_LSS);
       },
       EXIT_OK,
       {113},
       {},
       [](const ProjectContext& c) {
         // Without `RESOURCEOUT=`, even an explicitly named profile is dropped, with 113.
         EXPECT_EQ(c.options->ess_profile + c.options->lss_profile + c.rcs_profile + c.avl_profile, 0);
       }},
      {"RCS without RESOURCEIN=: 114, ESS and LSS by default",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         without_resourcein(p);
         p.bit(r, RES_BIT_RCS);
       },
       EXIT_OK,
       {114},
       {},
       [](const ProjectContext& c) {
         // RCS needs `RESOURCEIN=`, so it is dropped with 114.
         EXPECT_EQ(c.rcs_profile, 0);
         EXPECT_EQ(c.options->ess_profile, 0);  // RCS was the explicit choice
       }},
      {"CUMUSAGE with APPENDUSAGE: 247, INTXRATE implied",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.bit(r, RES_BIT_CUMUSAGE);
         p.bit(r, RES_BIT_APPENDUSAGE);
       },
       EXIT_OK,
       {247},
       {"APPENDUSAGE"},
       [](const ProjectContext& c) {
         // APPENDUSAGE wins over CUMUSAGE, 247 names it, and INTXRATE is switched on with it.
         EXPECT_EQ(c.options->cumusage, 0);
         EXPECT_EQ(c.options->intxrate, 1);
       }},
      {"resource variables nothing uses: 107, fatal",
       [](BindFixture&, ParseResult& p, TestNode&) {
         // Without either data set, the resource variables have no use, and that is fatal with
         // 107.
         without_resourcein(p);
         without_resourceout(p);
       },
       EXIT_BAD_DATA,
       {107},
       {},
       nullptr},
      {"a WORK variable without resource variables: 227, fatal",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         without_resourcein(p);
         without_resourceout(p);
         // With the resource variables removed, a WORK variable alone is fatal with 227.
         p.clear(r, RES_SLOT_VARIABLES);
         p.variables(r, RES_SLOT_WORK, {3});
       },
       EXIT_BAD_DATA,
       {227},
       {},
       nullptr},
      {"RESOURCEIN= without resource variables: 105, fatal",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.clear(r, RES_SLOT_VARIABLES); },
       EXIT_BAD_DATA,
       {105},
       {},
       nullptr},
      {"no OBSTYPE variable: 108; a RESID variable means alternates",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.clear(r, RES_SLOT_OBSTYPE);
         // Without OBSTYPE, 108 is issued, and the RESID variable alone switches on alternates.
         p.variables(r, RES_SLOT_RESID, {1});
       },
       EXIT_OK,
       {108},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.res_alternates, 1); }},
      {"RSCHEDID= without RESOURCESCHED=: 238, dropped",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.variables(r, RES_SLOT_RSCHEDID, {1}); },
       EXIT_OK,
       {238},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.rschedid_var_count, 0); }},
      {"a WORK variable makes requirements work-driven",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.variables(r, RES_SLOT_WORK, {3}); },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         // A WORK variable also turns on requirement schedules, which decide whether requirement
         // durations and kinds are kept in the resource run's snapshots.
         EXPECT_EQ(c.work_driven, 1);
         EXPECT_EQ(c.req_schedules, 1);
       }},
      {"a negative DELAY=: 123, no limit",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.number(r, RES_SLOT_DELAY, -1); },
       EXIT_OK,
       {123},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.delay_limit, DBL_MAX); }},
      {"SPLITFLAG with INDEPENDENTALLOC: 235, and 56 without segment variables",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.bit(r, RES_BIT_SPLITFLAG);
         p.bit(r, RES_BIT_INDEPENDENTALLOC);
       },
       EXIT_OK,
       {235, 56},
       {},
       [](const ProjectContext& c) {
         // SPLITFLAG wins over INDEPENDENTALLOC. 56 follows because no segment variables are
         // given.
         EXPECT_EQ(c.independentalloc, 0);
         EXPECT_EQ(c.options->splitflag, 1);
       }},
      {"SETFINISH= unknown: 268 and MAX",
       [](BindFixture&, ParseResult& p, TestNode& r) { p.name8(r, RES_SLOT_SETFINISH, "LATE"); },
       EXIT_OK,
       {268},
       {"LATE"},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->setfinish, SETFINISH_MAX); }},
      {"AROUTCAL= and NROUTCAL= with RESOURCEOUT=",
       [](BindFixture&, ParseResult& p, TestNode& r) {
         p.name8(r, RES_SLOT_AROUTCAL, "OUTCAL");
         p.number(r, RES_SLOT_NROUTCAL, 2);
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         // `aroutcal` is an eight-character field padded with blanks. `NROUTCAL=` replaces the
         // missing default shown in the defaults case.
         EXPECT_EQ(std::string(c.aroutcal, 8), "OUTCAL  ");
         EXPECT_EQ(c.nroutcal, 2.0);
       }},
  };
  return table;
}

class ResourceStatement : public BindFixture, public ::testing::WithParamInterface<size_t> {
 protected:
  // Every case starts with one RESOURCE statement and `RESOURCEOUT=` on the PROC node, pointing at
  // the data set under handle 3. Cases that need neither remove them.
  ResourceStatement() {
    add_resource_statement();
    // Written as a statement only for the side effect of indexing, which registers the data set
    // under handle 3 so that `RESOURCEOUT=` refers to a known data set.
    data_sets[handle(3)];
    parse.data_set(parse.proc(), PROC_SLOT_RESOURCEOUT, handle(3));
  }
};

TEST_P(ResourceStatement, Case) {
  const Case& c = cases()[GetParam()];
  SCOPED_TRACE(c.name);
  // Node 2 is the RESOURCE statement added by the constructor. Each case edits it, or the PROC
  // node, before the outcome is checked.
  c.given(*this, parse, parse.node(2));
  expect_outcome(c);
}

// The range is half-open, so it yields one instance for each table index from 0 to size - 1.
INSTANTIATE_TEST_SUITE_P(Table, ResourceStatement, ::testing::Range<size_t>(0, cases().size()));

// Kept out of the table because it hooks the host's message-group calls, which the table rows do
// not inspect.
TEST_F(BindFixture, ActprtyRuleMessagesComeAsOneGroup) {
  parse.name8(add_resource_statement(), RES_SLOT_RULE, "ACTPRTY");
  std::vector<int32_t> modes;
  // Records every mode in call order and answers 0 to each call.
  host.hooks.host_message_group_mode = [&](void*, int32_t mode) {
    modes.push_back(mode);
    return 0;
  };
  EXPECT_EQ(bind(), EXIT_OK);
  EXPECT_EQ(modes, (std::vector<int32_t>{-2, -1, 0}));  // -2 is the procedure start's reset
  // Exactly two messages are expected to be flagged as grouped: 168 and 169, the two messages the
  // table's `RULE=ACTPRTY` row expects.
  int grouped = 0;
  for (const qor::test::RecordedMessage& m : host.messages) grouped += m.grouped ? 1 : 0;
  EXPECT_EQ(grouped, 2);
}

}  // namespace
}  // namespace zep::test
