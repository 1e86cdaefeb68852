// The PROC statement's options: one table of cases, each a change to a small valid project,
// the code the step ends with, the message it must draw (0: none of catalogue 224), its
// arguments, and what the context must hold afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/statement_options.h"
#include "tests/zep/bind_fixture.h"

namespace zep::test {
namespace {

// One table row. given edits the fixture's default project before binding. code is the exit code
// bind() must return. message and arguments describe the catalogue-224 message the step must draw.
// then inspects the bound context, and it runs only for rows that end with EXIT_OK.
struct Case {
  const char* name;
  // Receives both the fixture, for literal kinds and added statements, and the parse result, for
  // the PROC statement's slots.
  std::function<void(BindFixture&, ParseResult&)> given;
  int32_t code;
  int32_t message;                     // 0: no catalogue-224 message at all
  std::vector<std::string> arguments;  // of that message, when checked
  // May be null; the test body skips it, and it is never reached when the step fails.
  std::function<void(const ProjectContext&)> then;
};

// Gives DATE= the value 10.0 and makes the fixture's literal callback report the DATE option with
// the given token class. That class is what picks the default interval: date gives DAY, datetime
// gives DTDAY, time gives HOUR, and a plain integer leaves it blank.
void date_literal(BindFixture& f, ParseResult& p, uint16_t token_class) {
  p.number(p.proc(), PROC_SLOT_DATE, 10.0);
  f.literals = {{GRAMMAR_CALLBACK_DATE, token_class}};
}

// The interval is an 8-character blank-padded field with no terminator, so exactly 8 bytes are
// read.
std::string interval(const ProjectContext& c) { return std::string(c.interval_text, 8); }

// Builds anchor texts of a chosen length for probing the 32-character limit on either side.
std::string anchor_of_length(size_t n) { return std::string(n, 'A'); }

// A function-local static, so INSTANTIATE_TEST_SUITE_P can read the row count at registration and
// every instance indexes the same table.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"NNODES=10 is stored plus 1, and NNODESYM follows it",
       [](BindFixture&, ParseResult& p) { p.number(p.proc(), PROC_SLOT_NNODES, 10); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         // NNODES=10 is stored as 11. NNODESYM= is not given, so it takes the same 11.
         EXPECT_EQ(c.options->nnodes_limit, 11);
         EXPECT_EQ(c.options->nnodesym_limit, 11);
       }},
      {"NNODES=0 draws 125 and gives 0 to both",
       [](BindFixture&, ParseResult& p) { p.number(p.proc(), PROC_SLOT_NNODES, 0); },
       EXIT_OK,
       125,
       {"NNODES", "0"},
       [](const ProjectContext& c) {
         // Zero is kept as 0 in both limits rather than becoming 1. Message 125 names the option
         // and the value's text "0".
         EXPECT_EQ(c.options->nnodes_limit, 0);
         EXPECT_EQ(c.options->nnodesym_limit, 0);
       }},
      {"NNODESYM= of its own is stored plus 1",
       [](BindFixture&, ParseResult& p) {
         // With NNODES=10 present, an explicit NNODESYM=5 wins over following NNODES and ends as
         // 6.
         p.number(p.proc(), PROC_SLOT_NNODES, 10);
         p.number(p.proc(), PROC_SLOT_NNODESYM, 5);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->nnodesym_limit, 6); }},
      {"NACTS= is stored plus 1, NACTID$= and NATABLE$= as given, negative as 0",
       [](BindFixture&, ParseResult& p) {
         // 3.9 ends as a limit of 4.
         p.number(p.proc(), PROC_SLOT_NACTS, 3.9);
         // NACTID$= is kept as given, with no one added.
         p.number(p.proc(), PROC_SLOT_NACTID, 7);
         // A negative NATABLE$= ends as 0, not as a negative size.
         p.number(p.proc(), PROC_SLOT_NATABLE, -2);
         // HOLIDAYN= lands in the calendar's holiday-count hint rather than in the options block.
         p.number(p.proc(), PROC_SLOT_HOLIDAYN, 12);
         p.number(p.proc(), PROC_SLOT_DEBUGLEV, 3);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         // The NACTS limit lives in the context itself, while the NNODES limits live in the
         // options block.
         EXPECT_EQ(c.nacts_limit, 4);
         EXPECT_EQ(c.nactid_size, 7);
         EXPECT_EQ(c.natable_size, 0);
         EXPECT_EQ(c.calendar.holiday_count_hint, 12);
         EXPECT_EQ(c.options->debuglev, 3);
       }},
      {"NRESREQ=0 draws 125",
       [](BindFixture&, ParseResult& p) { p.number(p.proc(), PROC_SLOT_NRESREQ, 0); },
       EXIT_OK,
       125,
       {"NRESREQ", "0"},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->nresreq_limit, 0); }},
      {"a huge size hint is held, not overflowed",
       [](BindFixture&, ParseResult& p) { p.number(p.proc(), PROC_SLOT_NNODES, 1e300); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->nnodes_limit, INT32_MAX); }},
      {"INTERVAL=WEEKDAYS is stored as WEEKDAY",
       [](BindFixture& f, ParseResult& p) {
         date_literal(f, p, GRAMMAR_TOKEN_DATE);
         // Lower-case "weekdays" is accepted and stored in upper case as the 8-character "WEEKDAY
         // ". It uses the date literal of DATE=, because INTERVAL= without any dates draws 15.
         p.text(p.proc(), PROC_SLOT_INTERVAL, "weekdays");
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(interval(c), "WEEKDAY ");
         // The same interval code 9 must reach both the context and the calendar, along with the
         // padded name.
         EXPECT_EQ(c.interval_option_code, 9);
         EXPECT_EQ(c.calendar.interval_code, 9);
         EXPECT_EQ(std::string(c.calendar.interval_name, 8), "WEEKDAY ");
       }},
      {"INTERVAL=FORTNIGHT is longer than 8 and fatal",
       [](BindFixture& f, ParseResult& p) {
         date_literal(f, p, GRAMMAR_TOKEN_DATE);
         // Nine characters do not fit the 8-character field. Message 12 takes the value first and
         // the option name second, and the step ends with EXIT_BAD_DATA.
         p.text(p.proc(), PROC_SLOT_INTERVAL, "FORTNIGHT");
       },
       EXIT_BAD_DATA,
       12,
       {"FORTNIGHT", "INTERVAL"},
       nullptr},
      {"an unknown INTERVAL= is fatal",
       [](BindFixture& f, ParseResult& p) {
         date_literal(f, p, GRAMMAR_TOKEN_DATE);
         // "DAYS" fits in 8 characters but is not a known interval, so it fails the same way as an
         // over-long one, with the same two arguments.
         p.text(p.proc(), PROC_SLOT_INTERVAL, "DAYS");
       },
       EXIT_BAD_DATA,
       12,
       {"DAYS", "INTERVAL"},
       nullptr},
      {"a date DATE= without INTERVAL= gives DAY",
       [](BindFixture& f, ParseResult& p) { date_literal(f, p, GRAMMAR_TOKEN_DATE); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         // With no INTERVAL=, a date literal gives "DAY     " with code 4. The datetime and time
         // rows that follow give code 14 and "HOUR    ", and a plain number gives code 0.
         EXPECT_EQ(interval(c), "DAY     ");
         EXPECT_EQ(c.interval_option_code, 4);
         EXPECT_EQ(c.options->date_given, 1);
         // date_given is set and DATE='s value 10.0 becomes the project start.
         EXPECT_EQ(c.project_start, 10.0);
       }},
      {"a datetime DATE= without INTERVAL= gives DTDAY",
       [](BindFixture& f, ParseResult& p) { date_literal(f, p, GRAMMAR_TOKEN_DATETIME); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.interval_option_code, 14); }},
      {"a time DATE= without INTERVAL= gives HOUR",
       [](BindFixture& f, ParseResult& p) { date_literal(f, p, GRAMMAR_TOKEN_TIME); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(interval(c), "HOUR    "); }},
      {"a plain number DATE= leaves the interval blank",
       [](BindFixture& f, ParseResult& p) { date_literal(f, p, GRAMMAR_TOKEN_INT); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.interval_option_code, 0); }},
      {"INTERVAL= without any dates draws 15 and is blanked",
       [](BindFixture&, ParseResult& p) { p.text(p.proc(), PROC_SLOT_INTERVAL, "DAY"); },
       EXIT_OK,
       15,
       {},
       [](const ProjectContext& c) {
         // INTERVAL=DAY with no date options draws 15. The text is then blanked in the context and
         // its code is zeroed in the calendar, so the step goes on as if no interval was given. In
         // the next two rows, INTPER=-2 draws 16 and becomes 1.0, while 0.5 is kept unchanged.
         EXPECT_EQ(interval(c), "        ");
         EXPECT_EQ(c.calendar.interval_code, 0);
       }},
      {"INTPER=-2 draws 16 and gives 1",
       [](BindFixture&, ParseResult& p) { p.number(p.proc(), PROC_SLOT_INTPER, -2); },
       EXIT_OK,
       16,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->intper, 1.0); }},
      {"INTPER=0.5 is kept",
       [](BindFixture&, ParseResult& p) { p.number(p.proc(), PROC_SLOT_INTPER, 0.5); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->intper, 0.5); }},
      {"ATAILNODE= without AHEADNODE= is fatal",
       [](BindFixture&, ParseResult& p) {
         // DATE= is given in each anchor row so the pairing checks are reached. Without it, an
         // anchor only draws 30 and is dropped. Here a character tail node has no character head
         // node, which draws 17.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.text(p.proc(), PROC_SLOT_ATAILNODE, "T1");
       },
       EXIT_BAD_DATA,
       17,
       {},
       nullptr},
      {"NHEADNODE= without NTAILNODE= is fatal",
       [](BindFixture&, ParseResult& p) {
         // The numeric pair has the same rule the other way round: a head node with no tail node
         // draws 18.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.number(p.proc(), PROC_SLOT_NHEADNODE, 4);
       },
       EXIT_BAD_DATA,
       18,
       {},
       nullptr},
      {"a character and a numeric tail node are fatal",
       [](BindFixture&, ParseResult& p) {
         // Both the character pair and the numeric pair are complete, yet giving both kinds at
         // once draws 19.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.text(p.proc(), PROC_SLOT_ATAILNODE, "T");
         p.text(p.proc(), PROC_SLOT_AHEADNODE, "H");
         p.number(p.proc(), PROC_SLOT_NTAILNODE, 1);
         p.number(p.proc(), PROC_SLOT_NHEADNODE, 2);
       },
       EXIT_BAD_DATA,
       19,
       {},
       nullptr},
      {"AACTIVITY= with NACTIVITY= is fatal",
       [](BindFixture&, ParseResult& p) {
         // Naming the anchor activity both by text and by number draws 20.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.text(p.proc(), PROC_SLOT_AACTIVITY, "A");
         p.number(p.proc(), PROC_SLOT_NACTIVITY, 1);
       },
       EXIT_BAD_DATA,
       20,
       {},
       nullptr},
      // An anchor text longer than its 32-character field overran the context; it is refused.
      {"an AACTIVITY= of 33 characters is refused",
       [](BindFixture&, ParseResult& p) {
         // The length check comes before the anchor is stored. Message 300 takes the option name
         // with its '=', the actual length, and the limit.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.text(p.proc(), PROC_SLOT_AACTIVITY, anchor_of_length(33));
       },
       EXIT_BAD_DATA,
       300,
       {"AACTIVITY=", "33", "32"},
       nullptr},
      {"an AACTIVITY= of 32 characters fits",
       [](BindFixture&, ParseResult& p) {
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.text(p.proc(), PROC_SLOT_AACTIVITY, anchor_of_length(32));
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         // Exactly 32 characters are stored in full with length 32. anchor_state -1 marks an
         // anchor that is still to be sought.
         EXPECT_EQ(c.options->aactivity_text.length, 32);
         EXPECT_EQ(std::string(c.options->aactivity_text.text, 32), anchor_of_length(32));
         EXPECT_EQ(c.options->aactivity_given, 1);
         EXPECT_EQ(c.anchor_state, -1);
       }},
      {"an ATAILNODE= of 40 characters is refused",
       [](BindFixture&, ParseResult& p) {
         // The 32-character limit covers the tail-node text too. AHEADNODE= is given so the
         // pairing check (17) cannot fire before the length check.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.text(p.proc(), PROC_SLOT_ATAILNODE, anchor_of_length(40));
         p.text(p.proc(), PROC_SLOT_AHEADNODE, "H");
       },
       EXIT_BAD_DATA,
       300,
       {"ATAILNODE=", "40", "32"},
       nullptr},
      {"ORDERALL without RESOURCEIN= sets ESORDER and LSORDER only",
       [](BindFixture&, ParseResult& p) { p.bit(p.proc(), PROC_BIT_ORDERALL); },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         // Without a RESOURCEIN= data set, ORDERALL turns on only ESORDER and LSORDER.
         EXPECT_EQ(c.esorder, 1);
         EXPECT_EQ(c.lsorder, 1);
         EXPECT_EQ(c.ssorder, 0);
       }},
      {"ORDERALL with RESOURCEIN= sets SSORDER too",
       [](BindFixture& f, ParseResult& p) {
         // add_resource_statement supplies the resource input, and ORDERALL then turns on SSORDER
         // as well.
         f.add_resource_statement();
         p.bit(p.proc(), PROC_BIT_ORDERALL);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.esorder, 1);
         EXPECT_EQ(c.lsorder, 1);
         EXPECT_EQ(c.ssorder, 1);
       }},
      {"SSORDER without RESOURCEIN= draws 223 and is cleared",
       [](BindFixture&, ParseResult& p) { p.bit(p.proc(), PROC_BIT_SSORDER); },
       EXIT_OK,
       223,
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.ssorder, 0); }},
      {"SSORDER with RESOURCEIN= stands",
       [](BindFixture& f, ParseResult& p) {
         f.add_resource_statement();
         p.bit(p.proc(), PROC_BIT_SSORDER);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.ssorder, 1);
         // SSORDER alone does not imply ESORDER.
         EXPECT_EQ(c.esorder, 0);
       }},
      {"RSCHEDORDER alone means ORDERALL; RSCHEDWBS means WBSCODE",
       [](BindFixture&, ParseResult& p) {
         // RSCHEDORDER sets the orderall option and, through it, ESORDER. RSCHEDWBS turns on
         // wbscode.
         p.bit(p.proc(), PROC_BIT_RSCHEDORDER);
         p.bit(p.proc(), PROC_BIT_RSCHEDWBS);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.options->orderall, 1);
         EXPECT_EQ(c.esorder, 1);
         EXPECT_EQ(c.wbscode, 1);
       }},
      {"FBDATE= with FINISHBEFORE and DATE= draws 120 and goes on",
       [](BindFixture&, ParseResult& p) {
         // DATE=5, FBDATE=9 and FINISHBEFORE together draw message 120. This is not fatal, and all
         // three values stay in force.
         p.number(p.proc(), PROC_SLOT_DATE, 5);
         p.number(p.proc(), PROC_SLOT_FBDATE, 9);
         p.bit(p.proc(), PROC_BIT_FINISHBEFORE);
       },
       EXIT_OK,
       120,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.options->fbdate_given, 1);
         EXPECT_EQ(c.finish_before_date, 9.0);
         EXPECT_EQ(c.options->finishbefore, 1);
       }},
      {"CALTEST sets the calendar mode; V5COMPATIBLE sets REORDER and UPDTSCHED",
       [](BindFixture& f, ParseResult& p) {
         // The resource statement is added in this row and the next so V5COMPATIBLE runs in a
         // resource-scheduling setting. CALTEST puts the calendar in mode 2.
         f.add_resource_statement();
         p.bit(p.proc(), PROC_BIT_CALTEST);
         p.bit(p.proc(), PROC_BIT_V5COMPATIBLE);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.calendar.mode, 2);
         EXPECT_EQ(c.reorder, 1);
         EXPECT_EQ(c.options->updtsched, 1);
       }},
      {"V5COMPATIBLE in a project tree sets REORDER only: keys are not updated in a tree",
       [](BindFixture& f, ParseResult& p) {
         f.add_resource_statement();
         // A PROJECT= variable makes the network a project tree. V5COMPATIBLE then sets REORDER
         // but leaves updtsched at 0.
         p.variables(p.proc(), PROC_SLOT_PROJECT, {2});
         p.bit(p.proc(), PROC_BIT_V5COMPATIBLE);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.project_var_count, 1);
         EXPECT_EQ(c.reorder, 1);
         EXPECT_EQ(c.options->updtsched, 0);
       }},
      {"without DAYLENGTH=, DAYSTART= and ALIGN= their defaults hold",
       [](BindFixture&, ParseResult&) {},
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         // With nothing added to the project, day length and day start hold the missing value, and
         // ALIGN= is eight blanks. INTPER defaults to 1.0, no date is marked as given, the project
         // start is 0.0, and no anchor is pending.
         EXPECT_TRUE(is_missing(c.calendar.day_length));
         EXPECT_TRUE(is_missing(c.calendar.day_start));
         EXPECT_EQ(std::string(c.options->align_option, 8), "        ");
         EXPECT_EQ(c.options->intper, 1.0);
         EXPECT_EQ(c.options->date_given, 0);
         EXPECT_EQ(c.project_start, 0.0);
         EXPECT_EQ(c.anchor_state, 0);
       }},
      {"DAYLENGTH=, DAYSTART=, ALIGN= and the flags are copied",
       [](BindFixture&, ParseResult& p) {
         // 28800 and 32400 are copied unchanged into the calendar as doubles. ALIGN= "LS" is
         // blank-padded to 8 characters.
         p.number(p.proc(), PROC_SLOT_DAYLENGTH, 28800);
         p.number(p.proc(), PROC_SLOT_DAYSTART, 32400);
         p.name8(p.proc(), PROC_SLOT_ALIGN, "LS");
         p.bit(p.proc(), PROC_BIT_COLLAPSE);
         p.bit(p.proc(), PROC_BIT_NOUTIL);
         p.bit(p.proc(), PROC_BIT_ADDALLACT);
       },
       EXIT_OK,
       0,
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.calendar.day_length, 28800.0);
         EXPECT_EQ(c.calendar.day_start, 32400.0);
         EXPECT_EQ(std::string(c.options->align_option, 8), "LS      ");
         EXPECT_EQ(c.options->collapse, 1);
         EXPECT_EQ(c.options->noutil, 1);
         EXPECT_EQ(c.addallact, 1);
         // XFERVARS is not set in this row, so it stays 0 even though other flags are copied.
         EXPECT_EQ(c.options->xfervars, 0);
       }},
  };
  return table;
}

// Joins the bind fixture with a size_t parameter, the row index into cases().
class ProcOptions : public BindFixture, public ::testing::WithParamInterface<size_t> {};

// Runs one row. given edits the project, bind() runs the step, then the message expectations are
// checked, and finally either the failure publication or the row's then check.
TEST_P(ProcOptions, Case) {
  const Case& c = cases()[GetParam()];
  SCOPED_TRACE(c.name);
  c.given(*this, parse);
  // bind() returns the step's exit code, and the row's code must match it exactly.
  EXPECT_EQ(bind(), c.code);
  if (c.message == 0) {
    // For a row with message 0, no catalogue-224 message of any number may be drawn, not even a
    // warning.
    EXPECT_EQ(numbers_224(), std::vector<int32_t>{});
  } else {
    EXPECT_TRUE(issued(c.message)) << "message " << c.message;
    // Rows with an empty argument list check only that the message appeared, not what it says.
    if (!c.arguments.empty()) {
      EXPECT_EQ(args(c.message), c.arguments);
    }
  }
  if (c.code != EXIT_OK) {
    // A failed step must leave no valid bound context, and it must publish the bad-data failure in
    // the _QXZEP_ macro.
    EXPECT_FALSE(bound_valid);
    EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=BADDATA_ERROR ");
  } else if (c.then) {
    // ASSERT rather than EXPECT, so then is never called on a context the step did not finish.
    ASSERT_TRUE(bound_valid);
    c.then(bound);
  }
}

// One test instance per row, indexed 0 to size minus one.
INSTANTIATE_TEST_SUITE_P(Table, ProcOptions, ::testing::Range<size_t>(0, cases().size()));

}  // namespace
}  // namespace zep::test
