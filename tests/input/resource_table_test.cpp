// The resource table: one record per resource variable in statement order, matched by name
// against RESOURCEIN=, the output names of the usage variables, and what stops a run there.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "base/exit_codes.h"
#include "input/resource_records.h"
#include "tests/input/resource_run.h"

namespace zep::test {
namespace {

class ResourceTable : public ResourceInput {
 protected:
  // Activities that require the resources a, b and c.
  void put_activities() {
    put_file("acts.csv",
             "ACT,SUCC,DUR,A,B,C\n"
             "x,y,2,1,1,1\n"
             "y,,3,1,,2\n");
  }
};

TEST_F(ResourceTable, RecordsFollowTheStatementOrderAndRESOURCEIN) {
  put_activities();
  put_file("avail.csv", "PER,C,A\n1,4,2\n");
  ASSERT_EQ(run("data=acts resourcein=avail",
                {"activity act", "successor succ", "duration dur", "resource a b c / period=per"}),
            EXIT_OK);
  ASSERT_EQ(snapshot_.resources.size(), 3u);
  EXPECT_EQ(snapshot_.resources[0].name, "A");
  EXPECT_EQ(snapshot_.resources[1].name, "B");
  EXPECT_EQ(snapshot_.resources[2].name, "C");
  EXPECT_EQ(resource("A").flags, RES_IN_RESOURCEIN | RES_REPLENISHABLE | RES_USAGE_OPEN | RES_DUR_FIXED);
  EXPECT_EQ(resource("B").flags, RES_REPLENISHABLE_UNLIMITED | RES_USAGE_OPEN | RES_DUR_FIXED);
  EXPECT_EQ(resource("A").priority, DBL_MAX);
  EXPECT_EQ(resource("A").min_alt_rate, kShownMissing);
  EXPECT_EQ(resource("A").calendar_index, -1);
  EXPECT_EQ(resource("A").out_name, "");  // no usage output, no RESID: no output names
  EXPECT_EQ(messages(129), Strings{"3|2"});
  EXPECT_EQ(snapshot_.facts.constrained_resource_count, 2);
  EXPECT_EQ(snapshot_.facts.resource_scheduling, 1);
}

TEST_F(ResourceTable, HowManyResourcesRESOURCEINLacks) {
  struct Case {
    const char* name;
    const char* avail;
    int32_t code;
    int32_t message;
    const char* args;
  };
  const Case cases[] = {
      {"none found", "PER,Q\n1,4\n", EXIT_BAD_DATA, 127, "3"},
      {"one found", "PER,B\n1,4\n", EXIT_OK, 128, "3|1"},
      {"two found", "PER,B,C\n1,4,1\n", EXIT_OK, 129, "3|2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.messages.clear();
    put_activities();
    put_file("avail.csv", c.avail);
    EXPECT_EQ(run("data=acts resourcein=avail",
                  {"activity act", "successor succ", "duration dur", "resource a b c / period=per"}),
              c.code);
    EXPECT_EQ(messages(c.message), Strings{c.args});
  }
}

// A resource column of RESOURCEIN= that holds text would be read as the bytes of its text.
TEST_F(ResourceTable, TextColumnInRESOURCEINIsRefused) {
  put_activities();
  put_file("avail.csv", "PER,A\n1,many\n");
  EXPECT_EQ(
      run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur", "resource a / period=per"}),
      EXIT_BAD_DATA);
  EXPECT_EQ(messages(346), Strings{"A"});
}

TEST_F(ResourceTable, OutputNamesLoseTheirMiddleCharacterPastTheLimit) {
  const std::string long_a = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // 32 characters
  const std::string long_b = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";   // 31 characters: kept whole
  put_file("acts.csv", "ACT,SUCC,DUR," + long_a + "," + long_b + ",SHORT\nx,y,1,1,1,1\ny,,1,,,\n");
  ASSERT_EQ(run("data=acts resourceout=usage",
                {"activity act", "successor succ", "duration dur", "resource " + long_a + " " + long_b + " short"}),
            EXIT_OK);
  // the limit is 32: 31 characters are kept, the 16th is dropped
  EXPECT_EQ(resource(long_a).out_name, "ABCDEFGHIJKLMNOQRSTUVWXYZ012345");
  EXPECT_EQ(resource(long_b).out_name, long_b);
  EXPECT_EQ(resource("SHORT").out_name, "SHORT");
}

TEST_F(ResourceTable, OutputNamesThatClashEndTheRun) {
  const std::string one = "ABCDEFGHIJKLMNO1QRSTUVWXYZ012345";
  const std::string two = "ABCDEFGHIJKLMNO2QRSTUVWXYZ012345";  // differs only in the dropped character
  put_file("acts.csv", "ACT,SUCC,DUR," + one + "," + two + "\nx,y,1,1,1\ny,,1,,\n");
  EXPECT_EQ(run("data=acts resourceout=usage",
                {"activity act", "successor succ", "duration dur", "resource " + one + " " + two}),
            EXIT_BAD_DATA);
  EXPECT_EQ(messages(149), Strings{one + "|" + two});
  EXPECT_EQ(status_, "STATUS=ERROR_EXIT REASON=BADDATA_ERROR ");
}

TEST_F(ResourceTable, WithoutRESOURCEINEveryResourceIsUnlimited) {
  put_activities();
  ASSERT_EQ(run("data=acts resourceout=usage", {"activity act", "successor succ", "duration dur", "resource a b c"}),
            EXIT_OK);
  for (const ResourceView& r : snapshot_.resources) {
    EXPECT_EQ(r.flags & RES_TYPE_MASK, RES_REPLENISHABLE_UNLIMITED) << r.name;
  }
  EXPECT_EQ(snapshot_.facts.resource_scheduling, 0);
  EXPECT_EQ(requirement_names("y"), (Strings{"A", "C"}));
}

}  // namespace
}  // namespace zep::test
