// Tests of the carried variables of a PROC ZQ step (zq_step_fixture.h): which variables are
// carried and in which order, the values each activity keeps, the ids given to activities named
// only as successors, and the name given to an artificial project root.
#include "interactive/core/carried_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/carried_vars.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

using CarriedSelectionTest = test::ZqStep;

// The carried value of variable slot `slot` (1-based) of activity `index`, as text.
std::string carried_text(ProjectDocument* d, int32_t index, int32_t slot) {
  // The slot is 1-based. Exactly desc.length bytes are read from the activity's record, so any
  // blank padding stays in the text, as "LATE " shows later in this file.
  const zep::CarriedVarDesc& desc = d->context->carried_layout[slot - 1];
  const char* record = reinterpret_cast<const char*>(test::activity(d, index));
  return std::string(record + desc.record_position, static_cast<size_t>(desc.length));
}

double carried_number(ProjectDocument* d, int32_t index, int32_t slot) {
  const zep::CarriedVarDesc& desc = d->context->carried_layout[slot - 1];
  double value;
  // memcpy reads the double from an arbitrary byte offset in the record without needing it to be
  // aligned.
  std::memcpy(&value, reinterpret_cast<const char*>(test::activity(d, index)) + desc.record_position, sizeof value);
  return value;
}

TEST(ReservedOutputNames, AreRecognisedInAnyCaseWithoutTrailingBlanks) {
  qor::test::FakeHost host;
  // The checks show matching ignores case and trailing blanks but needs the whole name: "STATUSES"
  // differs from STATUS.
  EXPECT_TRUE(is_reserved_output_name("STATUS"));
  EXPECT_TRUE(is_reserved_output_name("a_dur   "));
  EXPECT_TRUE(is_reserved_output_name("Pct_Comp"));
  EXPECT_FALSE(is_reserved_output_name("STATUSES"));
  EXPECT_FALSE(is_reserved_output_name("OWNER"));
}

// The ID statement names OWNER, STATUS, DUR and COST. STATUS is reserved and DUR already has the
// duration role, so only OWNER and COST join ACT as carried variables.
TEST_F(CarriedSelectionTest, CarriesTheActivityIdThenTheFreeIdVariables) {
  write_data("acts",
             "ACT,SUCC,DUR,OWNER,STATUS,COST\n"
             "A,B,2,ann,open,10\n"
             "B,,3,bob,done,\n"
             "B,,3,zed,done,7\n");
  ASSERT_EQ(run("data=acts out=sched nodisplay",
                {"activity act", "successor succ", "duration dur", "id owner status dur cost"},
                [](ProjectDocument* d) {
                  zep::ProjectContext* c = d->context;
                  ASSERT_EQ(c->carried_var_count, 3);  // ACT, OWNER, COST: STATUS is reserved, DUR a role
                  EXPECT_EQ(c->id_var_count, 2);
                  EXPECT_EQ(c->carried_counts.carried_activity_slot, 1);
                  EXPECT_EQ(c->carried_counts.carried_id_slot, 2);
                  EXPECT_EQ(carried_text(d, 1, 1), "A");
                  // Activity B appears in two observations, with OWNER bob and then zed; slot 2
                  // keeps bob.
                  EXPECT_EQ(carried_text(d, 2, 2), "bob");  // the first observation's value stays
                  EXPECT_EQ(carried_number(d, 1, 3), 10);
                  // B's first observation leaves COST empty (missing) and its second gives 7, so
                  // the carried value is 7.
                  EXPECT_EQ(carried_number(d, 2, 3), 7);  // the first value given wins over missing
                }),
            zep::EXIT_OK);
}

TEST_F(CarriedSelectionTest, TheWritersGetTheCarriedValuesBack) {
  write_data("acts",
             "ACT,SUCC,DUR,OWNER\n"
             "AB,CD,2,ann\n"
             "CD,,3,bob\n");
  ASSERT_EQ(run("data=acts out=sched nodisplay", {"activity act", "successor succ", "duration dur", "id owner"},
                [](ProjectDocument* d) {
                  zep::ProjectContext* c = d->context;
                  // The buffers are two bytes long, which fits the two-character names in the
                  // data.
                  char activity_name[2];
                  char successor_name[2];
                  c->out_values.out_activity_name = activity_name;
                  c->out_values.out_successor_name = successor_name;
                  zep::schedule_copy_key_names(c, 1, 2, 0);
                  EXPECT_EQ(std::string(activity_name, 2), "AB");
                  EXPECT_EQ(std::string(successor_name, 2), "CD");
                  zep::schedule_copy_key_names(c, 2, 0, 0);  // a row without a successor
                  EXPECT_EQ(std::string(activity_name, 2), "CD");
                  // With a successor of 0, the successor buffer is filled with blanks.
                  EXPECT_EQ(std::string(successor_name, 2), "  ");
                  zep::schedule_copy_transfer_values(c, test::activity(d, 2));
                  const zep::CarriedVarDesc& owner = c->carried_layout[1];
                  // After the transfer copy, the OWNER descriptor's value holds activity 2's
                  // carried text.
                  EXPECT_EQ(std::string(reinterpret_cast<const char*>(owner.value), 3), "bob");
                  c->out_values.out_activity_name = nullptr;  // the buffers end with this body
                  c->out_values.out_successor_name = nullptr;
                }),
            zep::EXIT_OK);
}

// LATE appears only in SUCC, so it becomes activity 2. Its carried name is blank-padded to 5
// bytes, the length the ACT column takes from "EARLY".
TEST_F(CarriedSelectionTest, AnActivityNamedOnlyAsASuccessorGetsItsName) {
  write_data("acts",
             "ACT,SUCC,DUR\n"
             "EARLY,LATE,2\n");
  ASSERT_EQ(run("data=acts out=sched nodisplay", {"activity act", "successor succ", "duration dur"},
                [](ProjectDocument* d) {
                  ASSERT_EQ(d->activity_count, 2);
                  EXPECT_EQ(carried_text(d, 2, 1), "LATE ");
                }),
            zep::EXIT_OK);
}

// NUM is the numeric activity variable. The character column ACTIVITY is carried as the activity's
// id instead of NUM, so the carried activity variable differs from activity_vars[0].
TEST_F(CarriedSelectionTest, ACharacterVariableNamedActivityIsTheIdOfANumericActivity) {
  write_data("acts",
             "NUM,SUCC,DUR,ACTIVITY\n"
             "1,2,2,first\n"
             "2,,3,second\n");
  ASSERT_EQ(run("data=acts out=sched nodisplay", {"activity num", "successor succ", "duration dur"},
                [](ProjectDocument* d) {
                  zep::ProjectContext* c = d->context;
                  ASSERT_EQ(c->carried_var_count, 1);
                  EXPECT_NE(c->carried_counts.carried_activity_var, c->activity_vars[0]);
                  EXPECT_EQ(carried_text(d, 2, 1), "second");
                }),
            zep::EXIT_OK);
}

TEST_F(CarriedSelectionTest, AnArtificialRootIsNamedAfterTheSummary) {
  struct Case {
    const char* name;
    const char* first_id;  // sets the id's length
    const char* summary;   // SUMMARYNAME= ("" none)
    const char* expected;
  };
  // The length of the first id sets the length of the ACT column. The root's name is fitted to
  // that length: 3 bytes gives "Sum", 8 gives "Summary ", 15 gives "Project Summary". A given
  // SUMMARYNAME= is blank-padded to 15 bytes, or cut to 3 ("Who").
  const Case cases[] = {
      {"short id", "Dig", "", "Sum"},
      {"eight", "Dig-01..", "", "Summary "},
      {"long id", "Dig-the-found-1", "", "Project Summary"},
      {"given", "Dig-the-found-1", "summaryname='Whole job'", "Whole job      "},
      {"given, cut", "Dig", "summaryname='Whole job'", "Who"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two activities without a parent: the tree set-up adds a root above them.
    write_data("acts", std::string("ACT,PAR,DUR\n") + c.first_id + ",,2\nB,,3\nC,B,1\n");
    // The " / SUMMARYNAME=" option is added only when the case gives a summary name.
    std::string project = std::string("project par") + (c.summary[0] != '\0' ? std::string(" / ") + c.summary : "");
    std::string expected = c.expected;
    ASSERT_EQ(run("data=acts out=sched nodisplay", {"activity act", "duration dur", project},
                  [&](ProjectDocument* d) {
                    // Activities 1 to 3 come from the three observations, so the added root is
                    // number 4.
                    ASSERT_EQ(d->summary_activity, 4);  // the root the tree set-up added
                    EXPECT_EQ(carried_text(d, d->summary_activity, 1), expected);
                  }),
              zep::EXIT_OK);
  }
}

}  // namespace
}  // namespace zq
