// Tests of working time on resource calendars in the interactive procedure: an activity on the
// seven-day DEFAULT calendar whose welder works Monday to Friday works on the welder's days, in
// engine_work_between and in the progress values that the document derives from it (remaining
// duration and percent complete, and the duration an edited percentage implies).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "interactive/core/engine_bridge.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

using test::activity;
using zep::MISSING_VALUE;

// Calendar 1 has no weekend. The welder works on calendar 1, the crane on the activity's. The
// project starts on Saturday 6 March 2027; weld and lift are on DEFAULT (seven days), shop is
// on calendar 1 like its welder, and plan needs nothing.
constexpr const char* kCalendars = "_CAL_,_SAT_,_SUN_\n1,HOLIDAY,HOLIDAY\n";
constexpr const char* kAvailability =
    "obstype,per,welder,crane\n"
    "restype,,1,1\n"
    "calendar,,1,\n"
    "reslevel,2027-03-06,2,1\n";
constexpr const char* kTasks =
    "act,dur,welder,crane,_cal_\n"
    "weld,3,1,,\n"
    "lift,3,,1,\n"
    "plan,3,,,\n"
    "shop,3,1,,1\n";
enum { WELD = 1, LIFT, PLAN, SHOP };

class ResourceCalendarWorkTest : public test::ZqStep {
 protected:
  int32_t run_workshop(std::function<void(ProjectDocument*)> body) {
    write_data("cals", kCalendars);
    write_data("avail", kAvailability);
    write_data("tasks", kTasks);
    return run("data=tasks resourcein=avail calendar=cals date='06MAR2027'd interval=day nodisplay",
               {"activity act", "duration dur", "calid _cal_", "resource welder crane / obstype=obstype period=per"},
               std::move(body));
  }

  // Progress mode with the date line on Tuesday 9 March (the welder has worked Monday) and weld
  // started on the project's first day.
  static void weld_started(ProjectDocument* d) {
    ASSERT_EQ(document_ops(d)->enter_progress_mode(d), 0);
    zep::ProjectContext* c = d->context;
    c->timenow = d->date_line = c->project_start + 3;
    zep::ActivityRecord* a = activity(d, WELD);
    a->progress_block = {c->project_start, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
    a->flags |= zep::ACT_STARTED;
    a->flags &= ~zep::ACT_FINISHED;
  }
};

TEST_F(ResourceCalendarWorkTest, WorkIsCountedOnTheCalendarsTheRequirementsRunOn) {
  struct Case {
    const char* name;
    int32_t task;
    double days;            // from the project start
    bool forced_schedules;  // the activity's requirements are marked as scheduled on their own
    double work;
  } cases[] = {
      {"a welder on weekdays works five days of seven", WELD, 7, false, 5},
      {"a weekend alone falls back to the activity's calendar", WELD, 2, false, 2},
      {"a crane on the activity's calendar", LIFT, 7, false, 7},
      {"a crane without a calendar of its own, requirement scheduled apart", LIFT, 7, true, 7},
      {"no requirement", PLAN, 7, false, 7},
      {"activity and welder on the same weekday calendar", SHOP, 7, false, 5},
  };
  ASSERT_EQ(run_workshop([&](ProjectDocument* d) {
              zep::ProjectContext* c = d->context;
              ASSERT_TRUE(c->req_schedules);
              EXPECT_NE(activity(d, WELD)->flags & zep::ACT_REQ_SCHEDULES, 0u);
              EXPECT_EQ(activity(d, SHOP)->flags & zep::ACT_REQ_SCHEDULES, 0u);
              for (const Case& k : cases) {
                SCOPED_TRACE(k.name);
                zep::ActivityRecord* a = activity(d, k.task);
                const auto flags = a->flags;
                if (k.forced_schedules) a->flags |= zep::ACT_REQ_SCHEDULES;
                const double from = c->project_start;
                EXPECT_DOUBLE_EQ(engine_work_between(c, a, from, from + k.days * c->unit_length), k.work);
                a->flags = flags;
              }
            }),
            zep::EXIT_OK);
}

TEST_F(ResourceCalendarWorkTest, ProgressCountsOnlyTheWelderDaysWorked) {
  ASSERT_EQ(run_workshop([](ProjectDocument* d) {
              weld_started(d);
              ASSERT_EQ(document_ops(d)->compute_time_range(d), 0);
              const zep::ProgressBlock& p = activity(d, WELD)->progress_block;
              EXPECT_EQ(activity(d, WELD)->flags & zep::ACT_FINISHED, 0u);
              EXPECT_DOUBLE_EQ(p.remaining_duration, 2);
              EXPECT_NEAR(p.percent_complete, 100.0 / 3, 1e-9);
            }),
            zep::EXIT_OK);
}

TEST_F(ResourceCalendarWorkTest, EditedProgressSetsTheDurationFromWelderDays) {
  struct Case {
    const char* name;
    bool percent;  // else the remaining duration is edited
    double value;
    double duration;
  } cases[] = {
      {"one welder day is half of the work", true, 50, 2},
      {"one welder day done and four to go", false, 4, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(run_workshop([&](ProjectDocument* d) {
                weld_started(d);
                zep::ActivityRecord* a = activity(d, WELD);
                std::memcpy(d->saved_activity, a, sizeof *a);
                zep::ObsProgressValues& slots = d->context->obs_progress_values;
                if (k.percent)
                  a->progress_block.percent_complete = slots.percent_complete = k.value;
                else
                  a->progress_block.remaining_duration = slots.remaining_duration = k.value;
                ASSERT_EQ(document_ops(d)->apply_activity_edit(d, WELD), 0);
                EXPECT_EQ(activity(d, WELD)->duration_given, k.duration);
              }),
              zep::EXIT_OK);
  }
}

}  // namespace
}  // namespace zq
