// Tests of activity_fix_durations after a task's duration was cleared in the table of a project
// with resources: the task gets its effective duration back, and a task of the input is named
// in the log as the input names tasks without a duration, unless warnings are suppressed or
// the task was added in the window (it has no input name to give).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

using test::activity;

constexpr const char* kCrews = "per,crew\n2027-03-01,2\n";
constexpr const char* kTasks =
    "act,succ,dur,crew\n"
    "design,build,3,2\n"
    "survey,build,2,1\n"
    "build,,4,2\n";
enum { SURVEY = 3, ADDED = 4 };

// The activity named by (573, 20), the line that lists a character-named activity.
constexpr int32_t kReportCatalogue = 573;
constexpr int32_t kListedByName = 20;

class RequirementEditsTest : public test::ZqStep {
 protected:
  std::vector<std::string> listed_names() const {
    std::vector<std::string> names;
    for (const qor::test::RecordedMessage& m : host_.messages)
      if (m.catalogue == kReportCatalogue && m.number == kListedByName && !m.args.empty()) names.push_back(m.args[0]);
    return names;
  }
};

TEST_F(RequirementEditsTest, AClearedDurationIsRestoredAndItsInputTaskNamed) {
  struct Case {
    const char* name;
    const char* options;
    bool added;  // the task edited was inserted in the window
    std::vector<std::string> listed;
    double duration;  // given afterwards
  } cases[] = {
      {"a task of the input is named", "", false, {"survey"}, 2},
      {"warnings suppressed", " suppressobswarn", false, {}, 2},
      {"a task added in the window has no input name", "", true, {}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    host_.messages.clear();
    write_data("crews", kCrews);
    write_data("tasks", kTasks);
    ASSERT_EQ(run(std::string("data=tasks resourcein=crews date='01MAR2027'd interval=day nodisplay") + k.options,
                  {"activity act", "duration dur", "successor succ", "resource crew / period=per"},
                  [&](ProjectDocument* d) {
                    int32_t task = SURVEY;
                    if (k.added) {
                      ASSERT_EQ(document_ops(d)->insert_activity(d, 0, 2), 0);
                      task = ADDED;
                    }
                    activity(d, task)->duration_given = zep::MISSING_VALUE;
                    ASSERT_EQ(document_ops(d)->apply_activity_edit(d, task), 0);
                    EXPECT_EQ(activity(d, task)->duration_given, k.duration);
                    EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                  }),
              zep::EXIT_OK);
    EXPECT_EQ(listed_names(), k.listed);
  }
}

}  // namespace
}  // namespace zq
