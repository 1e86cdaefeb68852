// Tests of resource-constrained scheduling in the interactive procedure, on small projects run
// as PROC ZQ steps: every pass starts from the availability read at load, edits of durations
// and requirement values move the scheduled dates, a rejected edit is undone, and a pass that
// split an activity leaves nothing behind for the next edit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "input/carried_vars.h"
#include "input/requirements.h"
#include "interactive/core/availability_restore.h"
#include "interactive/core/column_record.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

using test::activity;
using Offsets = std::vector<double>;

// Two crews from day 0. Design needs both for three days, so survey (one crew) waits for it;
// build needs both and follows both: scheduled starts design 0, survey 3, build 5 (interval DAY,
// one unit a day). Activities are numbered as the input names them: build is named second.
constexpr const char* kCrews = "per,crew\n2027-03-01,2\n";
constexpr const char* kTasks =
    "act,succ,dur,crew\n"
    "design,build,3,2\n"
    "survey,build,2,1\n"
    "build,,4,2\n";
enum { DESIGN = 1, BUILD, SURVEY };

// One painter, away on days 4 and 5; painting (ten days) may be split, so it runs days 0 to 3
// and 6 to 11, and the inspection follows on day 12.
constexpr const char* kPainter = "per,crew\n2027-03-01,1\n2027-03-05,0\n2027-03-07,1\n";
constexpr const char* kPainting =
    "act,succ,dur,crew\n"
    "paint,inspect,10,1\n"
    "inspect,,1,1\n";
enum { PAINT = 1, INSPECT };

// One crane and one hoist, the hoist standing in for the crane: frame takes the crane, so walls
// run at the same time on the hoist, and roof follows both on the crane.
constexpr const char* kCranes = "obs,per,rid,crane,hoist\naltprty,,crane,,1\nreslevel,2027-03-01,,1,1\n";
constexpr const char* kFraming =
    "act,succ,dur,crane,hoist\n"
    "frame,roof,3,1,\n"
    "walls,roof,2,1,\n"
    "roof,,2,1,\n";
enum { FRAME = 1, ROOF, WALLS };

class DocumentResourcesTest : public test::ZqStep {
 protected:
  int32_t run_crews(std::function<void(ProjectDocument*)> body) {
    write_data("crews", kCrews);
    write_data("tasks", kTasks);
    return run("data=tasks resourcein=crews date='01MAR2027'd interval=day nodisplay",
               {"activity act", "duration dur", "successor succ", "resource crew / period=per"}, std::move(body));
  }

  int32_t run_painting(std::function<void(ProjectDocument*)> body) {
    write_data("crews", kPainter);
    write_data("tasks", kPainting);
    return run("data=tasks resourcein=crews date='01MAR2027'd interval=day nodisplay",
               {"activity act", "duration dur", "successor succ", "resource crew / period=per splitflag"},
               std::move(body));
  }

  int32_t run_framing(std::function<void(ProjectDocument*)> body) {
    write_data("cranes", kCranes);
    write_data("tasks", kFraming);
    return run(
        "data=tasks resourcein=cranes date='01MAR2027'd interval=day nodisplay",
        {"activity act", "duration dur", "successor succ", "resource crane hoist / period=per obstype=obs resid=rid"},
        std::move(body));
  }

  // The scheduled starts (S_START) of activities 1..n, as days from the project's start.
  static Offsets scheduled_starts(ProjectDocument* d) {
    Offsets starts;
    for (int32_t i = 1; i <= d->activity_count; ++i)
      starts.push_back(activity(d, i)->ressched_block.rcs_start - d->context->start_bound);
    return starts;
  }

  static Offsets scheduled_finishes(ProjectDocument* d) {
    Offsets finishes;
    for (int32_t i = 1; i <= d->activity_count; ++i)
      finishes.push_back(activity(d, i)->ressched_block.rcs_finish - d->context->start_bound);
    return finishes;
  }

  // What the table does before it writes a cell: keep the record for the undo.
  static void begin_edit(ProjectDocument* d, int32_t index) {
    std::memcpy(d->saved_activity, activity(d, index), static_cast<size_t>(d->activity_record_size));
    d->edited_activity = index;
    d->last_edit = LAST_EDIT_CHANGE_ACTIVITY;
  }

  // The carried value of the crew variable (the task table's requirement cell) of activity
  // `index`; carried values are packed, so they are copied.
  static char* crew_cell_at(ProjectDocument* d, int32_t index) {
    const zep::CarriedVarDesc& crew = d->context->carried_layout[d->carried_resource_slot - 1];
    return reinterpret_cast<char*>(activity(d, index)) + crew.record_position;
  }
  static void set_crews(ProjectDocument* d, int32_t index, double crews) {
    std::memcpy(crew_cell_at(d, index), &crews, sizeof crews);
  }
  static double crews(ProjectDocument* d, int32_t index) {
    double value = 0;
    std::memcpy(&value, crew_cell_at(d, index), sizeof value);
    return value;
  }
};

TEST_F(DocumentResourcesTest, ScheduledDatesFollowTheCrewsAndRepeatOnEveryPass) {
  ASSERT_EQ(run_crews([](ProjectDocument* d) {
              EXPECT_EQ(d->resource_schedule, 1);
              EXPECT_EQ(scheduled_starts(d), (Offsets{0, 5, 3}));
              EXPECT_EQ(scheduled_finishes(d), (Offsets{3, 9, 5}));
              EXPECT_EQ(d->range_end - d->context->start_bound, 9);
              for (int pass = 0; pass < 2; ++pass) {
                ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                EXPECT_EQ(scheduled_starts(d), (Offsets{0, 5, 3}));
              }
              zep::ProjectContext* c = d->context;
              availability_restore(c);
              EXPECT_EQ(zep::windowed_array_count(c->avail_points), zep::windowed_array_count(c->avail_snapshot));
            }),
            zep::EXIT_OK);
  EXPECT_EQ(host_.macro("_QXZEP_"), "STATUS=SUCCESSFUL ");
}

// The baseline commands of the resource-constrained schedule take its dates: the survey's
// baseline is where the crews let it run, not where the network alone would.
TEST_F(DocumentResourcesTest, TheBaselineCanComeFromTheResourceConstrainedSchedule) {
  ASSERT_EQ(run_crews([](ProjectDocument* d) {
              for (int32_t command : {7080, 7111}) {
                SCOPED_TRACE(command);
                EXPECT_EQ(document_ops(d)->baseline_off(d), 0);
                EXPECT_EQ(document_ops(d)->set_baseline(d, 1, command), 0);
                const zep::BaselineBlock& b = activity(d, SURVEY)->baseline_block;
                EXPECT_EQ(b.baseline_start - d->context->start_bound, 3);
                EXPECT_EQ(b.baseline_finish - d->context->start_bound, 5);
              }
            }),
            zep::EXIT_OK);
}

TEST_F(DocumentResourcesTest, ALongerDurationMovesTheTasksThatWaitForItsCrews) {
  ASSERT_EQ(run_crews([](ProjectDocument* d) {
              begin_edit(d, DESIGN);
              activity(d, DESIGN)->duration_given = 5;
              EXPECT_EQ(document_ops(d)->apply_activity_edit(d, DESIGN), 0);
              ASSERT_EQ(document_ops(d)->reschedule(d), 0);
              EXPECT_EQ(scheduled_starts(d), (Offsets{0, 7, 5}));
            }),
            zep::EXIT_OK);
}

TEST_F(DocumentResourcesTest, AnEditedRequirementIsReadAgainAndRescheduled) {
  struct Case {
    const char* name;
    int32_t task;
    double crews;
    Offsets starts;        // design, build, survey
    int32_t requirements;  // of the edited task afterwards
  } cases[] = {
      {"design leaves a crew to survey", DESIGN, 1, {0, 3, 0}, 1},
      {"survey needs no crew", SURVEY, zep::MISSING_VALUE, {0, 3, 0}, 0},
      {"survey needs both crews", SURVEY, 2, {0, 5, 3}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(run_crews([&](ProjectDocument* d) {
                begin_edit(d, k.task);
                set_crews(d, k.task, k.crews);
                EXPECT_EQ(document_ops(d)->update_requirements(d, k.task), 0);
                ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                EXPECT_EQ(scheduled_starts(d), k.starts);
                EXPECT_EQ(activity(d, k.task)->ressched_block.requirement_count, k.requirements);
                ASSERT_EQ(document_ops(d)->load_requirements(d, k.task), 0);
                double shown = d->requirement_amounts[1];
                EXPECT_TRUE(zep::is_missing(k.crews) ? zep::is_missing(shown) : shown == k.crews);
              }),
              zep::EXIT_OK);
  }
}

// Cement (consumable) is drawn by the bag for each week of work, while durations of one and a
// half weeks make the scheduler count in days: its amounts are taken into days once, whatever
// the number of passes, and an edited amount joins the others in the same unit. Ten bags carry
// the footing (2 a week, 1.5 weeks) and the wall (4 a week, 1.5 weeks) one after the other.
TEST_F(DocumentResourcesTest, ConsumableAmountsAreInUsageUnitsOnEveryPass) {
  write_data("cement", "obs,per,cement\nrestype,,2\nreslevel,2027-03-01,10\n");
  write_data("tasks", "act,succ,dur,cement\nfooting,wall,1.5,2\nwall,,1.5,4\n");
  auto amount = [](ProjectDocument* d, int32_t index) {
    return zep::requirement_fetch(d->context, activity(d, index)->ressched_block.requested, zep::RECORD_READ)->amount;
  };
  ASSERT_EQ(run("data=tasks resourcein=cement date='01MAR2027'd interval=week nodisplay",
                {"activity act", "duration dur", "successor succ", "resource cement / period=per obstype=obs"},
                [&](ProjectDocument* d) {
                  const double unit = d->context->usage_unit_length;
                  ASSERT_NE(unit, 1.0);
                  const Offsets finishes = scheduled_finishes(d);
                  for (int pass = 0; pass < 2; ++pass) {
                    SCOPED_TRACE(pass);
                    ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                    EXPECT_EQ(amount(d, 1), 2 / unit);
                    EXPECT_EQ(amount(d, 2), 4 / unit);
                    EXPECT_EQ(scheduled_finishes(d), finishes);
                  }
                  begin_edit(d, 2);
                  set_crews(d, 2, 3);
                  EXPECT_EQ(document_ops(d)->update_requirements(d, 2), 0);
                  ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                  EXPECT_EQ(amount(d, 1), 2 / unit);
                  EXPECT_EQ(amount(d, 2), 3 / unit);
                }),
            zep::EXIT_OK);
}

TEST_F(DocumentResourcesTest, ARequirementNoScheduleCanMeetIsUndoneWithANotice) {
  ASSERT_EQ(run_crews([](ProjectDocument* d) {
              begin_edit(d, SURVEY);
              set_crews(d, SURVEY, 3);  // more crews than there are
              EXPECT_EQ(document_ops(d)->update_requirements(d, SURVEY), 0);
              EXPECT_EQ(document_ops(d)->reschedule(d), 0);
              EXPECT_EQ(crews(d, SURVEY), 1);
              EXPECT_EQ(scheduled_starts(d), (Offsets{0, 5, 3}));
              EXPECT_EQ(d->context->run_state, zep::RUN_DONE);
            }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 42), 1);
}

TEST_F(DocumentResourcesTest, TheNextEditFindsTheSplitActivityWholeAgain) {
  ASSERT_EQ(run_painting([](ProjectDocument* d) {
              zep::ProjectContext* c = d->context;
              EXPECT_EQ(d->segments_present, 1);
              EXPECT_GT(zep::windowed_array_count(c->activities), INSPECT);
              EXPECT_EQ(scheduled_starts(d), (Offsets{0, 12}));
              ASSERT_EQ(document_ops(d)->reschedule(d), 0);
              EXPECT_EQ(scheduled_starts(d), (Offsets{0, 12}));
              document_network_settle(d);
              EXPECT_EQ(zep::windowed_array_count(c->activities), INSPECT);
              EXPECT_EQ(zep::windowed_array_count(c->links), d->link_count);
              const zep::ActivityRecord* paint = activity(d, PAINT);
              EXPECT_EQ(paint->split_block.last_segment, 0);
              EXPECT_EQ(paint->flags & zep::ACT_SPLIT, 0u);
              ASSERT_EQ(paint->successor_count, 1);
              const zep::PrecedenceLink* link = zep::link_at(c->links, paint->first_successor_link, zep::RECORD_READ);
              EXPECT_EQ(link->predecessor, PAINT);
              EXPECT_EQ(link->successor, INSPECT);
              EXPECT_EQ(activity(d, INSPECT)->pending_predecessors, 1);
            }),
            zep::EXIT_OK);
}

// Each pass allocates the alternate anew (the allocations of the last pass go back to the free
// list first), and the task table's Usage columns show what each task was given.
TEST_F(DocumentResourcesTest, UsageColumnsShowTheAllocatedAlternate) {
  ASSERT_EQ(
      run_framing([](ProjectDocument* d) {
        EXPECT_EQ(scheduled_starts(d), (Offsets{0, 3, 0}));
        for (int pass = 0; pass < 3; ++pass) ASSERT_EQ(document_ops(d)->reschedule(d), 0);
        EXPECT_EQ(scheduled_starts(d), (Offsets{0, 3, 0}));
        TaskList* tasks = nullptr;
        auto* prototype = prototype_of<TaskList>(d->class_record->registry, RegistryWord::task_list);
        ASSERT_EQ(clone_object(prototype, &tasks), 0);
        ASSERT_EQ(class_of<TaskListClass>(tasks)->init(tasks, d), 0);
        ASSERT_GT(tasks->first_usage_column, 0);
        const ColumnRecord& crane = tasks->columns[tasks->first_usage_column];
        const ColumnRecord& hoist = tasks->columns[tasks->first_usage_column + 1];
        EXPECT_EQ(std::string(crane.heading1, 8), "Usage   ");
        EXPECT_EQ(std::string(hoist.name, hoist.name_length), "hoist");
        EXPECT_EQ(hoist.flags & COL_EDITABLE, 0u);
        struct Shown {
          int32_t task;
          double crane, hoist;
        } shown[] = {{FRAME, 1, zep::MISSING_VALUE}, {WALLS, zep::MISSING_VALUE, 1}, {ROOF, 1, zep::MISSING_VALUE}};
        for (const Shown& s : shown) {
          SCOPED_TRACE(s.task);
          double amount = 0;
          ASSERT_TRUE(tasklist_usage_amount(tasks, crane, s.task, &amount));
          EXPECT_TRUE(zep::is_missing(s.crane) ? zep::is_missing(amount) : amount == s.crane);
          ASSERT_TRUE(tasklist_usage_amount(tasks, hoist, s.task, &amount));
          EXPECT_TRUE(zep::is_missing(s.hoist) ? zep::is_missing(amount) : amount == s.hoist);
        }
        double amount = 0;
        EXPECT_FALSE(tasklist_usage_amount(tasks, tasks->columns[tasks->duration_column], FRAME, &amount));
      }),
      zep::EXIT_OK);
}

// Walls' edit asks for more cranes than there are, and is undone. The record then keeps the
// allocations of the failed pass, not the saved ones: those went back to the free list before
// that pass and may serve a requirement by now, which must never be freed while in use.
TEST_F(DocumentResourcesTest, AnUndoneEditFreesNoNodeInUse) {
  ASSERT_EQ(run_framing([](ProjectDocument* d) {
              zep::ProjectContext* c = d->context;
              begin_edit(d, WALLS);
              const zep::CarriedVarDesc& crane = c->carried_layout[d->carried_resource_slot - 1];
              double cranes = 5;
              std::memcpy(reinterpret_cast<char*>(activity(d, WALLS)) + crane.record_position, &cranes, sizeof cranes);
              EXPECT_EQ(document_ops(d)->update_requirements(d, WALLS), 0);
              EXPECT_EQ(document_ops(d)->reschedule(d), 0);
              for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(document_ops(d)->reschedule(d), 0);
              EXPECT_EQ(scheduled_starts(d), (Offsets{0, 3, 0}));
              const int32_t nodes = zep::windowed_array_count(c->requirements);
              std::set<int32_t> free_nodes;
              for (int32_t n = c->req_free_list; n > 0 && free_nodes.insert(n).second;)
                n = zep::requirement_fetch(c, n, zep::RECORD_READ)->next;
              EXPECT_LE(static_cast<int32_t>(free_nodes.size()), nodes);
              for (int32_t i = FRAME; i <= WALLS; ++i) {
                for (int32_t n = activity(d, i)->ressched_block.requested; n > 0;
                     n = zep::requirement_fetch(c, n, zep::RECORD_READ)->next)
                  EXPECT_EQ(free_nodes.count(n), 0u) << "activity " << i << " node " << n;
              }
            }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 42), 1);
}

// Crews driven by work (RESRCDUR 1): with work, design's requirement gets a duration of its own.
constexpr const char* kDrivenCrews = "obs,per,crew\nresrcdur,,1\nreslevel,2027-03-01,2\n";

// Requirements with durations of their own are scheduled against a time-now date too: progress
// mode is entered, and work typed for design in it is kept and scheduled, not undone.
TEST_F(DocumentResourcesTest, ProgressModeSchedulesRequirementsOfTheirOwn) {
  write_data("crews", kDrivenCrews);
  write_data("tasks", "act,succ,dur,crew,work\ndesign,build,4,2,\nbuild,,3,2,\n");
  ASSERT_EQ(run("data=tasks resourcein=crews date='01MAR2027'd interval=day nodisplay",
                {"activity act", "duration dur", "successor succ", "resource crew / period=per obstype=obs work=work"},
                [](ProjectDocument* d) {
                  ASSERT_EQ(document_ops(d)->enter_progress_mode(d), 0);
                  EXPECT_EQ(d->progress, 1);
                  ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                  begin_edit(d, DESIGN);
                  activity(d, DESIGN)->ressched_block.work = 4;
                  EXPECT_EQ(document_ops(d)->update_requirements(d, DESIGN), 0);
                  EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                  EXPECT_EQ(activity(d, DESIGN)->ressched_block.work, 4);
                  EXPECT_NE(activity(d, DESIGN)->flags & zep::ACT_REQ_SCHEDULES, 0u);
                  // build needs both crews, which design holds until its requirement ends
                  EXPECT_GE(scheduled_starts(d)[BUILD - 1], scheduled_finishes(d)[DESIGN - 1]);
                }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 43), 0);
}

// Under INDEPENDENTALLOC, a summary that comes to hold a resource of its own over its children
// is scheduled with its holding: the edit that gives the wing its van stays (no notice 43), and
// the wing holds the van from frame's start to paint's finish.
TEST_F(DocumentResourcesTest, ASummaryHoldingUnderIndependentAllocationIsKept) {
  enum { WING = 1, FRAME = 2, PAINT = 3 };
  write_data("avail", "obs,per,welder,crane,van\nreslevel,2027-03-01,1,1,1\n");
  write_data("tasks", "act,parent,dur,welder,crane,van\nwing,,,,,\nframe,wing,3,1,1,\npaint,wing,1,1,,\n");
  ASSERT_EQ(run("data=tasks resourcein=avail date='01MAR2027'd interval=day nodisplay",
                {"activity act", "duration dur", "project parent",
                 "resource welder crane van / period=per obstype=obs independentalloc"},
                [](ProjectDocument* d) {
                  ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                  const Offsets before = scheduled_starts(d);
                  begin_edit(d, WING);
                  const zep::CarriedVarDesc& van = d->context->carried_layout[d->carried_resource_slot + 1];
                  double vans = 1;
                  std::memcpy(reinterpret_cast<char*>(activity(d, WING)) + van.record_position, &vans, sizeof vans);
                  EXPECT_EQ(document_ops(d)->update_requirements(d, WING), 0);
                  EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                  EXPECT_NE(activity(d, WING)->ressched_block.requested, -1);
                  EXPECT_EQ(scheduled_starts(d), before);
                  EXPECT_EQ(scheduled_starts(d)[WING - 1], scheduled_starts(d)[FRAME - 1]);
                  EXPECT_EQ(scheduled_finishes(d)[WING - 1], scheduled_finishes(d)[PAINT - 1]);
                }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 43), 0);
}

}  // namespace
}  // namespace zq
