// Tests of the document's activity edits on small projects run as PROC ZQ steps
// (zq_step_fixture.h): inserting tasks with their WBS codes, deleting tasks and supertasks, the
// undo of a deletion, copies and the end of a supertask under USEPROJDUR, and alignments turned
// into bounds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

using test::activity;

std::string wbs(ProjectDocument* d, int32_t index) {
  const zep::WbsCodeBlock& code = activity(d, index)->wbs_block;
  return code.text == nullptr ? "" : std::string(code.text, static_cast<size_t>(code.length));
}

class DocumentActivitiesTest : public test::ZqStep {
 protected:
  DocumentActivitiesTest() {
    host_.hooks.host_message_box = [this](int32_t, const char*, const char*, char*, int32_t* length, int32_t) {
      ++message_boxes_;
      *length = 0;
      return 0;
    };
  }

  // R over A and B; A -> B. Activities numbered R 1, A 2, B 3.
  int32_t run_tree(std::function<void(ProjectDocument*)> body) {
    write_data("acts", "ACT,SUCC,PAR,DUR\nR,,,5\nA,B,R,2\nB,,R,3\n");
    return run("data=acts out=sched nodisplay", {"activity act", "successor succ", "duration dur", "project par"},
               std::move(body));
  }

  int message_boxes_ = 0;
};

TEST_F(DocumentActivitiesTest, InsertedTasksTakeTheNextWbsNumber) {
  ASSERT_EQ(run_tree([](ProjectDocument* d) {
              ProjectDocumentClass* ops = document_ops(d);
              EXPECT_EQ(wbs(d, 1), "0");
              EXPECT_EQ(wbs(d, 3), "0.1");
              ASSERT_EQ(ops->insert_activity(d, 1, 1), 0);  // a subtask of the root
              EXPECT_EQ(d->inserted_activity, 4);
              EXPECT_EQ(wbs(d, 4), "0.2");
              EXPECT_EQ(activity(d, 4)->tree_block.parent, 1);
              EXPECT_EQ(activity(d, 4)->duration_given, 1);
              ASSERT_EQ(ops->insert_activity(d, 2, 1), 0);  // A's first subtask: A becomes a supertask
              EXPECT_EQ(wbs(d, 5), "0.0.0");
              EXPECT_NE(activity(d, 2)->flags & zep::ACT_SUMMARY, 0u);
              EXPECT_EQ(activity(d, 5)->duration_given, 2);  // it takes A's duration
              ASSERT_EQ(ops->insert_activity(d, 5, 0), 0);   // a sibling of that subtask
              EXPECT_EQ(wbs(d, 6), "0.0.1");
              EXPECT_EQ(activity(d, 2)->tree_block.child_count, 2);
              EXPECT_EQ(ops->reschedule(d), 0);
              EXPECT_EQ(d->activity_count, 6);
            }),
            zep::EXIT_OK);
}

TEST_F(DocumentActivitiesTest, InsertedTaskInAFlatProjectHasNoLinks) {
  write_data("acts", "ACT,SUCC,DUR\nA,B,2\nB,,3\n");
  ASSERT_EQ(run("data=acts out=sched nodisplay", {"activity act", "successor succ", "duration dur"},
                [](ProjectDocument* d) {
                  ASSERT_EQ(document_ops(d)->insert_activity(d, 0, 2), 0);
                  EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                  zep::ActivityRecord* added = activity(d, 3);
                  EXPECT_EQ(added->early_start, 0);
                  EXPECT_EQ(added->early_finish, 1);
                  EXPECT_EQ(added->first_predecessor_link, 0);
                  EXPECT_EQ(d->range_end, 5);
                }),
            zep::EXIT_OK);
}

TEST_F(DocumentActivitiesTest, SupertasksAndTheSummaryAreNotDeletedAsTasks) {
  ASSERT_EQ(run_tree([](ProjectDocument* d) {
              ProjectDocumentClass* ops = document_ops(d);
              EXPECT_EQ(ops->delete_activity(d, 1), 1);  // the summary, a supertask
              ASSERT_EQ(ops->delete_activity(d, 2), 0);  // A
              EXPECT_EQ(d->last_edit, LAST_EDIT_DELETE_ACTIVITY);
              EXPECT_EQ(activity(d, 1)->tree_block.child_count, 1);
              EXPECT_EQ(activity(d, 1)->tree_block.first_child, 3);
              EXPECT_EQ(activity(d, 3)->first_predecessor_link, 0);  // A -> B went with A
              EXPECT_EQ(activity(d, 2)->duration_given, 0);
              EXPECT_EQ(d->activity_count, 3);            // A's index stays, as an empty task
              EXPECT_EQ(ops->delete_supertask(d, 1), 0);  // every subtask goes, the summary stays
              EXPECT_EQ(activity(d, 1)->tree_block.child_count, 0);
              EXPECT_EQ(activity(d, 1)->flags & zep::ACT_SUMMARY, 0u);
            }),
            zep::EXIT_OK);
  EXPECT_EQ(message_boxes_, 1);
}

TEST_F(DocumentActivitiesTest, AFailedScheduleBringsADeletedTaskBack) {
  ASSERT_EQ(run_tree([](ProjectDocument* d) {
              ProjectDocumentClass* ops = document_ops(d);
              ASSERT_EQ(ops->delete_activity(d, 3), 0);  // B
              d->context->run_state = zep::RUN_RES_INFEASIBLE;
              EXPECT_EQ(ops->undo_last_edit(d), 0);
              ASSERT_EQ(d->activity_count, 4);
              EXPECT_EQ(activity(d, 4)->duration_given, 3);
              EXPECT_EQ(activity(d, 4)->tree_block.parent, 1);
              EXPECT_EQ(activity(d, 1)->tree_block.child_count, 2);
              EXPECT_EQ(ops->reschedule(d), 0);
            }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 44), 1);
}

TEST_F(DocumentActivitiesTest, CopyingASupertaskCopiesItsSubtasksAndTheLinksAmongThem) {
  // R over S and X; S over U and V; U -> V inside S, V -> X out of it.
  write_data("acts", "ACT,SUCC,PAR,DUR\nR,,,1\nS,,R,1\nU,V,S,2\nV,X,S,3\nX,,R,1\n");
  enum { R = 1, S, U, V, X };
  ASSERT_EQ(run("data=acts out=sched nodisplay", {"activity act", "successor succ", "duration dur", "project par"},
                [](ProjectDocument* d) {
                  int32_t links_before = d->link_count;
                  int32_t copy = 0;
                  ASSERT_EQ(document_ops(d)->copy_activity(d, S, &copy, R), 0);
                  ASSERT_EQ(copy, 6);
                  int32_t u = activity(d, U)->tree_block.work_link;  // the copies, until the next schedule
                  int32_t v = activity(d, V)->tree_block.work_link;
                  ASSERT_GT(u, copy);
                  ASSERT_GT(v, copy);
                  EXPECT_EQ(wbs(d, copy), "0.2");
                  EXPECT_EQ(activity(d, u)->tree_block.parent, copy);
                  EXPECT_EQ(activity(d, v)->duration_given, 3);
                  EXPECT_EQ(d->link_count, links_before + 1);  // only U -> V is copied
                  int32_t copied_link = activity(d, u)->first_successor_link;
                  ASSERT_NE(copied_link, 0);
                  EXPECT_EQ(zep::link_at(d->context->links, copied_link, zep::RECORD_READ)->successor, v);
                  EXPECT_EQ(activity(d, v)->first_successor_link, 0);  // not V' -> X
                  EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                  EXPECT_EQ(activity(d, v)->early_start, activity(d, u)->early_finish);
                }),
            zep::EXIT_OK);
}

// With USEPROJDUR a supertask given no duration is measured by its span at every schedule:
// R over S (none given) and X (9 days); S over U (2) -> V (3). Its copy, given none either,
// follows its own subtasks when they grow; a supertask that is a task again keeps the span as
// its duration, which counts as given once it has a subtask again.
TEST_F(DocumentActivitiesTest, UnderUseprojdurASupertaskGivenNoDurationFollowsItsSpan) {
  write_data("acts", "ACT,SUCC,PAR,DUR\nR,,,\nS,,R,\nU,V,S,2\nV,,S,3\nX,,R,9\n");
  enum { R = 1, S, U, V, X };
  ASSERT_EQ(run("data=acts out=sched nodisplay",
                {"activity act", "successor succ", "duration dur", "project par / useprojdur"},
                [](ProjectDocument* d) {
                  ProjectDocumentClass* ops = document_ops(d);
                  int32_t copy = 0;
                  ASSERT_EQ(ops->copy_activity(d, S, &copy, R), 0);
                  int32_t u = activity(d, U)->tree_block.work_link;
                  ASSERT_EQ(ops->reschedule(d), 0);
                  EXPECT_EQ(activity(d, copy)->duration_given, 5);
                  activity(d, u)->duration_given = 4;
                  ASSERT_EQ(ops->reschedule(d), 0);
                  EXPECT_EQ(activity(d, copy)->duration_given, 7);
                  EXPECT_EQ(activity(d, copy)->late_finish, 7);
                  EXPECT_EQ(activity(d, u)->late_start, 0);
                  ASSERT_EQ(ops->delete_activity(d, U), 0);
                  ASSERT_EQ(ops->delete_activity(d, V), 0);  // S's last subtask: S is a task again
                  ASSERT_EQ(ops->reschedule(d), 0);
                  EXPECT_EQ(activity(d, S)->early_finish, 5);
                  ASSERT_EQ(ops->insert_activity(d, S, 1), 0);  // S's subtask takes its 5 days
                  int32_t w = d->inserted_activity;
                  activity(d, w)->duration_given = 6;
                  ASSERT_EQ(ops->reschedule(d), 0);
                  EXPECT_EQ(activity(d, S)->early_finish, 6);
                  EXPECT_EQ(activity(d, S)->late_finish, 5);  // from the 5 days given
                }),
            zep::EXIT_OK);
}

TEST_F(DocumentActivitiesTest, TheCalendarChoiceChangesTheTasksCalendar) {
  write_data("calendars", "_cal_,_sun_,_sat_\nSEVEN,workday,workday\n");
  write_data("acts", "ACT,SUCC,DUR\nA,B,2\nB,,3\n");
  ASSERT_EQ(run("data=acts out=sched date='03MAR2027'd interval=weekday calendar=calendars nodisplay",
                {"activity act", "successor succ", "duration dur"},
                [](ProjectDocument* d) {
                  zep::CalendarContext& calendars = d->context->calendar;
                  ASSERT_EQ(activity(d, 2)->calendar_index, 0);
                  std::memcpy(calendars.lookup_text, "SEVEN   ", 8);
                  ASSERT_EQ(document_ops(d)->set_activity_calendar(d, 2), 0);
                  EXPECT_EQ(activity(d, 2)->calendar_index, 1);
                  EXPECT_EQ(std::string(activity(d, 2)->calendar_id.text, 8), "SEVEN   ");
                  EXPECT_EQ(std::string(calendars.lookup_text, 8), "        ");  // the slot is emptied
                  EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                }),
            zep::EXIT_OK);
}

// The progress the window derived on a task's old calendar is derived again on the new one, as
// reading the tasks afresh on that calendar would; the progress the data gave stays. Tasks A to
// D started on Friday 5 March and move from the weekday calendar to SEVEN (all week); E, which
// follows A, was taken to have started when A finished and now starts earlier with it.
TEST_F(DocumentActivitiesTest, ACalendarChangeDerivesAgainWhatTheWindowDerived) {
  struct Case {
    const char* name;
    int32_t row;             // A, then E as A's successor, then B to D
    double start;            // days after the project start (Monday 1 March)
    double finish;           // the same, exclusive; -1: none
    double remaining;        // -1: none
    double actual_duration;  // -1: none
  };
  const Case cases[] = {
      {"finish derived from the duration", 1, 4, 7, 0, 3},            // Fri, Sat, Sun
      {"finish given", 3, 4, 9, 0, 5},                                // Fri to Tue
      {"remaining work given", 4, 4, -1, 4, -1},                      // kept
      {"remaining work derived from the duration", 5, 4, -1, 3, -1},  // 7 of 10 days by the 12th
      {"start derived from the schedule", 2, 7, -1, 1, -1},           // Mon 8 after A, on weekdays
  };
  write_data("calendars", "_cal_,_sun_,_sat_\nSEVEN,workday,workday\n");
  write_data("acts",
             "ACT,SUCC,DUR,A_START,A_FINISH,REM_DUR\nA,E,3,2027-03-05,,\nB,,3,2027-03-05,2027-03-09,\n"
             "C,,10,2027-03-05,,4\nD,,10,2027-03-05,,\nE,,5,,,\n");
  ASSERT_EQ(run("data=acts out=sched date='01MAR2027'd interval=weekday calendar=calendars nodisplay",
                {"activity act", "successor succ", "duration dur", "actual / timenow='12MAR2027'd"},
                [&](ProjectDocument* d) {
                  zep::CalendarContext& calendars = d->context->calendar;
                  const double start = d->context->project_start;
                  EXPECT_EQ(activity(d, 1)->progress_block.actual_finish, start + 9);  // Fri, Mon, Tue
                  EXPECT_EQ(activity(d, 2)->progress_block.actual_start, start + 9);
                  for (int32_t row : {1, 3, 4, 5}) {
                    std::memcpy(calendars.lookup_text, "SEVEN   ", 8);
                    ASSERT_EQ(document_ops(d)->set_activity_calendar(d, row), 0);
                  }
                  ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                  auto expect_value = [](double value, double expected, double origin) {
                    if (expected < 0) {
                      EXPECT_TRUE(zep::is_missing(value)) << value;
                    } else {
                      EXPECT_EQ(value, origin + expected);
                    }
                  };
                  for (const Case& k : cases) {
                    SCOPED_TRACE(k.name);
                    const zep::ProgressBlock& p = activity(d, k.row)->progress_block;
                    expect_value(p.actual_start, k.start, start);
                    expect_value(p.actual_finish, k.finish, start);
                    expect_value(p.remaining_duration, k.remaining, 0);
                    expect_value(p.actual_duration, k.actual_duration, 0);
                  }
                }),
            zep::EXIT_OK);
}

TEST_F(DocumentActivitiesTest, AlignmentsBecomeBounds) {
  struct Case {
    const char* name;
    int32_t code;  // the alignment column's choice
    double date;   // the edited alignment date
    double start_bound;
    double finish_bound;
    bool fixed;
  };
  const Case cases[] = {
      {"start not earlier", zep::ALIGN_SGE, 10, 10, DBL_MAX, false},
      {"finish not later", zep::ALIGN_FLE, 10, -DBL_MAX, 10, false},
      {"mandatory start", zep::ALIGN_MS, 10, 10, 12, true},
      {"a date without a type", -1, 10, 10, DBL_MAX, false},
      {"removed", 512, 10, -DBL_MAX, DBL_MAX, false},
  };
  write_data("acts", "ACT,SUCC,DUR\nA,B,2\nB,,3\n");
  ASSERT_EQ(run("data=acts out=sched nodisplay", {"activity act", "successor succ", "duration dur"},
                [&](ProjectDocument* d) {
                  for (const Case& c : cases) {
                    SCOPED_TRACE(c.name);
                    zep::ActivityRecord* a = activity(d, 1);
                    a->align_block.align_type = 0;
                    a->align_block.align_date = c.date;
                    d->context->obs_align_code = c.code;
                    ASSERT_EQ(document_ops(d)->apply_alignment(d, 1), 0);
                    a = activity(d, 1);
                    EXPECT_EQ(a->align_block.start_bound, c.start_bound);
                    EXPECT_EQ(a->align_block.finish_bound, c.finish_bound);
                    EXPECT_EQ((a->flags & zep::ACT_FIXED_ALIGNMENT) != 0, c.fixed);
                    EXPECT_EQ(d->context->obs_align_code, -1);
                  }
                }),
            zep::EXIT_OK);
}

// In a run counted in seconds (part days of DAY) a finish target given as a date names the end of
// its day; the document keeps it as that instant, the midnight after, and an edit that carries
// the alignment into the bounds again (a new duration of a task with a finish target) keeps the
// bounds the reader gave. A datetime typed as a target names the instant by which the work ends,
// as it does for the reader. Both once moved: to a second after the start of the day, a day
// earlier than the reader's bound, and a second after the typed instant.
TEST_F(DocumentActivitiesTest, FinishTargetsOfARunInSecondsKeepTheReadersBounds) {
  constexpr double kDay = 86400;
  constexpr double kMarch5 = 24535 * kDay;  // 5 March 2027, 00:00
  write_data("acts", "ACT,SUCC,DUR,ADATE,ATYPE\nA,B,1.5,,\nB,,2,2027-03-04,FLE\n");
  ASSERT_EQ(run("data=acts out=sched date='01MAR2027'd interval=day nodisplay",
                {"activity act", "successor succ", "duration dur", "aligndate adate", "aligntype atype"},
                [&](ProjectDocument* d) {
                  zep::ActivityRecord* b = activity(d, 2);
                  EXPECT_EQ(b->align_block.align_date, kMarch5);
                  EXPECT_EQ(b->align_block.finish_bound, kMarch5);
                  ASSERT_EQ(document_ops(d)->apply_alignment(d, 2), 0);
                  b = activity(d, 2);
                  EXPECT_EQ(b->align_block.finish_bound, kMarch5);
                  EXPECT_EQ(b->align_block.start_bound, -DBL_MAX);
                  b->align_block.align_date = kMarch5 - kDay / 2;  // 4 March, 12:00
                  ASSERT_EQ(document_ops(d)->apply_alignment(d, 2), 0);
                  EXPECT_EQ(activity(d, 2)->align_block.finish_bound, kMarch5 - kDay / 2);
                }),
            zep::EXIT_OK);
}

// A finish target of a run in days names the end of its day for a task that takes time and the
// start of it for a milestone: a new duration that turns one into the other moves the date by a
// day so that it names the same instant, which the reader then gives as the same bound. A
// duration that keeps the kind, a start target and a run in seconds (whose targets are instants)
// keep the date. The date once stayed, naming a day later or earlier than the bound it had.
TEST_F(DocumentActivitiesTest, AFinishTargetKeepsItsInstantWhenATaskBecomesAMilestoneOrBack) {
  constexpr double kMarch4 = 24534;
  struct Case {
    const char* name;
    bool in_seconds;  // a run in seconds: its first task takes part of a day
    int32_t type;
    double duration_before;
    double duration_after;
    double date_before;  // in the run's unit
    double date_after;
  };
  const Case cases[] = {
      {"milestone by 5 March typed 2 days", false, zep::ALIGN_FLE, 0, 2, kMarch4 + 1, kMarch4},
      {"milestone on 5 March typed 2 days", false, zep::ALIGN_FEQ, 0, 2, kMarch4 + 1, kMarch4},
      {"mandatory finish milestone typed 1 day", false, zep::ALIGN_MF, 0, 1, kMarch4 + 1, kMarch4},
      {"task by 4 March typed 0", false, zep::ALIGN_FLE, 2, 0, kMarch4, kMarch4 + 1},
      {"task not before 4 March typed 0", false, zep::ALIGN_FGE, 2, 0, kMarch4, kMarch4 + 1},
      {"task typed another duration", false, zep::ALIGN_FLE, 2, 3, kMarch4, kMarch4},
      {"milestone typed 0 again", false, zep::ALIGN_FEQ, 0, 0, kMarch4, kMarch4},
      {"start target", false, zep::ALIGN_SEQ, 0, 2, kMarch4, kMarch4},
      {"instant of a run in seconds", true, zep::ALIGN_FLE, 0, 2, (kMarch4 + 1) * 86400, (kMarch4 + 1) * 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_data("acts", c.in_seconds ? "ACT,SUCC,DUR\nA,B,1.5\nB,,2\n" : "ACT,SUCC,DUR\nA,B,1\nB,,2\n");
    ASSERT_EQ(run("data=acts out=sched date='01MAR2027'd interval=day nodisplay",
                  {"activity act", "successor succ", "duration dur"},
                  [&](ProjectDocument* d) {
                    zep::ActivityRecord* b = activity(d, 2);
                    b->align_block.align_type = c.type;
                    b->align_block.align_date = c.date_before;
                    b->duration_given = c.duration_before;
                    const bool took_time = document_task_takes_time(*d->context, *b);
                    EXPECT_EQ(took_time, c.duration_before > 0);
                    b->duration_given = c.duration_after;
                    document_keep_target_instant(*d->context, *b, took_time);
                    EXPECT_EQ(b->align_block.align_date, c.date_after);
                  }),
              zep::EXIT_OK);
  }
}

}  // namespace
}  // namespace zq
