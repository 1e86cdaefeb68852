// Tests of the project document on a small project run as a PROC ZQ step (zq_step_fixture.h):
// load, first schedule, reschedules after edits (progress kept from pass to pass, and saved),
// link edits and the undo of a failed schedule.
#include "interactive/core/project_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "interactive/core/task_list.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

// A -> B, A -> C, B -> D, C -> D; activities are numbered in the order of the rows.
constexpr const char* kDiamond =
    "ACT,SUCC1,SUCC2,DUR\n"
    "A,B,C,3\n"
    "B,D,,2\n"
    "C,D,,4\n"
    "D,,,1\n";
enum { A = 1, B, C, D };

using test::activity;

class ProjectDocumentTest : public test::ZqStep {
 protected:
  ProjectDocumentTest() { write_data("acts", kDiamond); }

  // Runs the diamond project with `body` on its document.
  int32_t run(std::function<void(ProjectDocument*)> body) {
    return ZqStep::run("data=acts out=sched nodisplay", {"activity act", "successor succ1 succ2", "duration dur"},
                       std::move(body));
  }

  // The early starts of A to D.
  static std::vector<double> early_starts(ProjectDocument* document) {
    std::vector<double> starts;
    for (int32_t i = A; i <= D; ++i) starts.push_back(activity(document, i)->early_start);
    return starts;
  }

  // Saves the project as closing its window does, the task list writing the rows.
  static void save(ProjectDocument* document) {
    TaskList* tasks = nullptr;
    auto* prototype = prototype_of<TaskList>(document->class_record->registry, RegistryWord::task_list);
    ASSERT_EQ(clone_object(prototype, &tasks), 0);
    TaskListClass* ops = class_of<TaskListClass>(tasks);
    ASSERT_EQ(ops->init(tasks, document), 0);
    tasks->document = document;
    ASSERT_EQ(document_ops(document)->write_output(document), 0);
    ASSERT_EQ(ops->write_project_data(tasks), 0);
  }

  // Row `number` (from 1) of the saved data set SCHED, by variable name.
  static std::map<std::string, std::string> saved_row(int number) {
    std::ifstream in(qor::runtime::session().work_directory + "/sched.csv");
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::stringstream text(line + ",");
      for (std::string field; std::getline(text, field, ',');) fields.push_back(field);
      lines.push_back(fields);
    }
    std::map<std::string, std::string> row;
    if (lines.size() <= static_cast<size_t>(number)) return row;
    for (size_t i = 0; i < lines[0].size() && i < lines[number].size(); ++i) row[lines[0][i]] = lines[number][i];
    return row;
  }

  // What an editor does before it changes an activity: keep its record for the undo.
  static void begin_activity_edit(ProjectDocument* document, int32_t index) {
    const auto bytes = static_cast<size_t>(document->activity_record_size);
    std::memcpy(document->saved_activity, activity(document, index), bytes);
    document->edited_activity = index;
    document->last_edit = LAST_EDIT_CHANGE_ACTIVITY;
  }
};

TEST_F(ProjectDocumentTest, LoadsAndSchedulesTheProject) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              EXPECT_EQ(d->activity_count, 4);
              EXPECT_EQ(d->link_count, 4);
              EXPECT_EQ(d->no_window, 1);
              EXPECT_EQ(early_starts(d), (std::vector<double>{0, 3, 3, 7}));
              EXPECT_EQ(d->range_start, 0);
              EXPECT_EQ(d->range_end, 8);
            }),
            zep::EXIT_OK);
  EXPECT_EQ(host_.macro("_QXZEP_"), "STATUS=SUCCESSFUL ");
  EXPECT_EQ(host_.macro("TIMENOW"), "");
}

TEST_F(ProjectDocumentTest, ReschedulesAChangedDuration) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              begin_activity_edit(d, B);
              activity(d, B)->duration_given = 6;  // B now outlasts C
              EXPECT_EQ(document_ops(d)->reschedule(d), 0);
              EXPECT_EQ(early_starts(d), (std::vector<double>{0, 3, 3, 9}));
              EXPECT_EQ(d->range_end, 10);
              begin_activity_edit(d, C);
              activity(d, C)->duration_given = -5;  // a negative duration is scheduled as 0
              EXPECT_EQ(document_ops(d)->reschedule(d), 0);
              EXPECT_EQ(activity(d, C)->duration_given, 0);
              EXPECT_EQ(early_starts(d), (std::vector<double>{0, 3, 3, 9}));
            }),
            zep::EXIT_OK);
}

// Every pass updates the progress again from what the last update left: a zero-duration task
// reported from Thursday 4 to Monday 8 March (Monday-to-Friday work) keeps its three work days
// and its finish, the end of Monday (exclusive, as all finishes: Tuesday 9), through the first
// schedule and the reschedules after it. Its successor, started on Tuesday 9, follows it
// directly: no float. The table, which shows the finishes of a task with a working duration one
// day before the stored ones, and the project saved after the reschedules show Monday 8.
TEST_F(ProjectDocumentTest, ProgressKeepsItsDatesFromPassToPass) {
  static constexpr double kThursday4March = 24534;
  static constexpr double kMonday8March = 24538;
  write_data("prog", "ACT,DUR,SUCC,AS,AF\nms,0,b,2027-03-04,2027-03-08\nb,2,,2027-03-09,\n");
  auto expect_progress = [](ProjectDocument* d, const char* when) {
    SCOPED_TRACE(when);
    const zep::ActivityRecord* ms = activity(d, 1);
    EXPECT_EQ(ms->progress_block.actual_start, kThursday4March);
    EXPECT_EQ(ms->progress_block.actual_duration, 3);
    EXPECT_EQ(ms->duration, 3);
    for (double finish : {ms->progress_block.actual_finish, ms->early_finish, ms->late_finish})
      EXPECT_EQ(finish - 1, kMonday8March);
    EXPECT_EQ(activity(d, 2)->early_start, kMonday8March + 1);
  };
  ASSERT_EQ(ZqStep::run("data=prog out=sched date='01MAR2027'd interval=weekday nodisplay",
                        {"activity act", "successor succ", "duration dur",
                         "actual / timenow='10MAR2027'd a_start=as a_finish=af"},
                        [&](ProjectDocument* d) {
                          expect_progress(d, "first schedule");
                          for (const char* when : {"first reschedule", "second reschedule"}) {
                            EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                            expect_progress(d, when);
                          }
                          save(d);
                        }),
            zep::EXIT_OK);
  std::map<std::string, std::string> ms = saved_row(1);
  for (const char* finish : {"A_FINISH", "E_FINISH", "L_FINISH"}) EXPECT_EQ(ms[finish], "2027-03-08") << finish;
  EXPECT_EQ(ms["A_DUR"], "3");
  EXPECT_EQ(ms["T_FLOAT"], "0");
}

// The remaining work and percentage a task in progress shows are those the save writes: of the
// duration its progress gives (a percentage or remaining work shortens the four days given to
// three and to two), in whole seconds of work (0.3 of 2.9 ten-hour days worked leave 2.6).
TEST_F(ProjectDocumentTest, ProgressShowsTheRemainingWorkAndPercentageTheSaveWrites) {
  struct Case {
    const char* row;
    double percent;
    double remaining;
  };
  const Case cases[] = {{"half done by percentage", 50, 1.5},
                        {"half a day left", 75, 0.5},
                        {"started Tuesday 9:00", 10800.0 * 100 / 104400, 2.6}};
  write_data("prog",
             "ACT,DUR,AS,PCT,REM\n"
             "a,4,2027-03-01T07:00:00,50,\n"
             "b,4,2027-03-01T07:00:00,,0.5\n"
             "c,2.9,2027-03-02T09:00:00,,\n");
  ASSERT_EQ(ZqStep::run("data=prog out=sched date='01MAR2027'd interval=workday daystart='07:00't "
                        "daylength='10:00't nodisplay",
                        {"activity act", "duration dur",
                         "actual / timenow='02MAR2027:12:00'dt a_start=as pctcomp=pct remdur=rem"},
                        [&](ProjectDocument* d) {
                          for (int32_t i = 1; i <= 3; ++i) {
                            SCOPED_TRACE(cases[i - 1].row);
                            const zep::ProgressBlock& p = activity(d, i)->progress_block;
                            EXPECT_EQ(p.percent_complete, cases[i - 1].percent);
                            EXPECT_EQ(p.remaining_duration, cases[i - 1].remaining);
                          }
                          save(d);
                        }),
            zep::EXIT_OK);
  const char* saved_remaining[] = {"1.5", "0.5", "2.6"};
  const char* saved_percent[] = {"50", "75", "10.344827586206897"};
  for (int32_t i = 1; i <= 3; ++i) {
    std::map<std::string, std::string> row = saved_row(i);
    EXPECT_EQ(row["REM_DUR"], saved_remaining[i - 1]) << cases[i - 1].row;
    EXPECT_EQ(row["PCT_COMP"], saved_percent[i - 1]) << cases[i - 1].row;
  }
}

// An edit whose schedule puts a date beyond 31 December 9999, the last date a data set can
// store as a date, is undone with the notice that names the range, like an edit the schedule
// cannot take; a long duration that keeps every date inside the range stays. The years 10000
// to 19999, which the host's date formats still show, are refused as well.
TEST_F(ProjectDocumentTest, AnEditThatPutsADateOutOfRangeIsUndone) {
  long notices = 0;
  for (double refused : {2.94e6, 6e6, 1e9}) {  // B would end in the year 10009, 18387, far beyond
    SCOPED_TRACE(refused);
    ASSERT_EQ(run([refused](ProjectDocument* d) {
                begin_activity_edit(d, B);
                activity(d, B)->duration_given = 2.9e6;  // B ends in the year 9899
                EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                EXPECT_EQ(d->last_edit, LAST_EDIT_CHANGE_ACTIVITY);
                EXPECT_EQ(early_starts(d), (std::vector<double>{0, 3, 3, 2.9e6 + 3}));
                begin_activity_edit(d, B);
                activity(d, B)->duration_given = refused;
                EXPECT_EQ(document_ops(d)->reschedule(d), 0);  // repaired by the undo
                EXPECT_EQ(d->last_edit, 0);
                EXPECT_EQ(activity(d, B)->duration_given, 2.9e6);
                EXPECT_EQ(early_starts(d), (std::vector<double>{0, 3, 3, 2.9e6 + 3}));
              }),
              zep::EXIT_OK);
    EXPECT_EQ(texts_asked(443, 61), ++notices);
    EXPECT_EQ(texts_asked(443, 43), 0);
  }
}

TEST_F(ProjectDocumentTest, ALinkClosingACycleIsUndone) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              ASSERT_EQ(document_ops(d)->add_link(d, D, A, 0), 0);
              EXPECT_EQ(d->link_count, 5);
              EXPECT_EQ(document_ops(d)->reschedule(d), 0);  // repaired by the undo
              EXPECT_EQ(d->context->run_state, zep::RUN_DONE);
              EXPECT_EQ(d->last_edit, 0);
              EXPECT_EQ(activity(d, D)->successor_count, 0);
              EXPECT_EQ(activity(d, D)->first_successor_link, 0);
              EXPECT_EQ(activity(d, A)->first_predecessor_link, 0);
              EXPECT_EQ(early_starts(d), (std::vector<double>{0, 3, 3, 7}));
            }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 38), 1);
  EXPECT_EQ(host_.macro("_QXZEP_"), "STATUS=SUCCESSFUL ");
}

TEST_F(ProjectDocumentTest, RefusesSelfAndDuplicateLinks) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              EXPECT_EQ(document_ops(d)->add_link(d, B, B, 0), 1);
              EXPECT_EQ(document_ops(d)->add_link(d, A, B, 0), 1);            // A -> B is there
              EXPECT_EQ(document_ops(d)->add_link(d, A, B, zep::LAG_FS), 1);  // the same plain link
              EXPECT_EQ(document_ops(d)->add_link(d, A, B, zep::LAG_SS), 0);  // another type
              EXPECT_EQ(d->link_count, 5);
              EXPECT_EQ(activity(d, A)->successor_count, 3);
            }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 35), 2);
}

TEST_F(ProjectDocumentTest, ADeletedLinkComesBackWhenTheScheduleFails) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              int32_t b_to_d = activity(d, B)->first_successor_link;
              ASSERT_EQ(document_ops(d)->delete_link(d, b_to_d), 0);
              EXPECT_EQ(activity(d, B)->successor_count, 0);
              d->context->run_state = zep::RUN_RES_INFEASIBLE;  // as a failed pass leaves it
              EXPECT_EQ(document_ops(d)->undo_last_edit(d), 0);
              EXPECT_EQ(activity(d, B)->successor_count, 1);
              EXPECT_EQ(d->link_count, 5);                       // a new element; the old one stays unlinked
              EXPECT_EQ(document_ops(d)->undo_last_edit(d), 1);  // nothing more to undo
              EXPECT_EQ(document_ops(d)->reschedule(d), 0);
              EXPECT_EQ(early_starts(d), (std::vector<double>{0, 3, 3, 7}));
            }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 41), 1);
}

// A fractional duration makes the run count a finer interval (minutes for DTHOUR, days for
// WEEK); the document keeps the interval the durations are given in, which names the unit of the
// duration column and of the Task Information dialog.
TEST_F(ProjectDocumentTest, KeepsTheIntervalDurationsAreGivenIn) {
  write_data("half", "ACT,SUCC,DUR\nA,B,1.5\nB,,2\n");
  write_data("whole", "ACT,SUCC,DUR\nA,B,1\nB,,2\n");
  struct Case {
    const char* options;
    int32_t run_interval;       // what the engine counts
    int32_t document_interval;  // what a duration means
  } cases[] = {
      {"data=half interval=dthour date='01MAR2027:08:00'dt", zep::INTERVAL_DTMINUTE, zep::INTERVAL_DTHOUR},
      {"data=half interval=dtminute date='01MAR2027:08:00'dt", zep::INTERVAL_DTSECOND, zep::INTERVAL_DTMINUTE},
      {"data=half interval=hour date='08:00't", zep::INTERVAL_MINUTE, zep::INTERVAL_HOUR},
      {"data=half interval=week date='01MAR2027'd", zep::INTERVAL_DAY, zep::INTERVAL_WEEK},
      {"data=half interval=qtr date='01MAR2027'd", zep::INTERVAL_DAY, zep::INTERVAL_QTR},
      {"data=half interval=dtmonth date='01MAR2027:08:00'dt", zep::INTERVAL_DTDAY, zep::INTERVAL_DTMONTH},
      // days and weekdays only move to seconds: a duration still counts days or weekdays
      {"data=half interval=weekday date='01MAR2027'd", zep::INTERVAL_WORKDAY, zep::INTERVAL_WORKDAY},
      {"data=whole interval=dthour date='01MAR2027:08:00'dt", zep::INTERVAL_DTHOUR, zep::INTERVAL_DTHOUR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(
        ZqStep::run(std::string(c.options) + " out=sched nodisplay", {"activity act", "successor succ", "duration dur"},
                    [&](ProjectDocument* d) {
                      EXPECT_EQ(d->context->calendar.interval_code, c.run_interval);
                      EXPECT_EQ(d->interval_option_code, c.document_interval);
                    }),
        zep::EXIT_OK);
  }
}

// The table shows each task's calendar from the load on: its id (none for a task on DEFAULT
// without one) and, with numeric ids, the calendar's name.
TEST_F(ProjectDocumentTest, TasksNameTheirCalendarsFromTheLoad) {
  write_data("named", "_CAL_,_SAT_,CALNAME\n7,workday,Seven days\n");
  write_data("bynumber", "ACT,SUCC,DUR,_CAL_\nA,B,1,7\nB,,2,\n");
  ASSERT_EQ(ZqStep::run("data=bynumber calendar=named out=sched nodisplay date='01MAR2027'd",
                        {"activity act", "successor succ", "duration dur"},
                        [](ProjectDocument* d) {
                          EXPECT_EQ(activity(d, A)->calendar_id.number, 7);
                          ASSERT_NE(activity(d, A)->calendar_name, nullptr);
                          EXPECT_EQ(std::string(activity(d, A)->calendar_name, 10), "Seven days");
                          EXPECT_TRUE(zep::is_missing(activity(d, B)->calendar_id.number));
                        }),
            zep::EXIT_OK);
  write_data("shop", "_CAL_,_SAT_\nshop,workday\n");
  write_data("bytext", "ACT,SUCC,DUR,_CAL_\nA,B,1,shop\nB,,2,\n");
  ASSERT_EQ(ZqStep::run("data=bytext calendar=shop out=sched nodisplay date='01MAR2027'd",
                        {"activity act", "successor succ", "duration dur"},
                        [](ProjectDocument* d) {
                          EXPECT_EQ(std::string(activity(d, A)->calendar_id.text, 8), "SHOP    ");
                          EXPECT_EQ(std::string(activity(d, B)->calendar_id.text, 8), "        ");
                        }),
            zep::EXIT_OK);
}

// A -> B with a start-to-start lag of 2, A -> C, B -> D, C -> D.
constexpr const char* kLagged =
    "ACT,SUCC1,SUCC2,LAG1,DUR\n"
    "A,B,C,SS_2,3\n"
    "B,D,,,2\n"
    "C,D,,,4\n"
    "D,,,,1\n";

// The link from A to `successor` on A's successor list, 0 when there is none.
int32_t link_from_a(ProjectDocument* d, int32_t successor) {
  for (int32_t l = activity(d, A)->first_successor_link; l != 0;) {
    const zep::PrecedenceLink* link = zep::link_at(d->context->links, l, zep::RECORD_READ);
    if (link->successor == successor) return l;
    l = link->next_successor_link;
  }
  return 0;
}

// The lag flags and lag value of the link from A to `successor`.
std::pair<int32_t, double> lag_from_a(ProjectDocument* d, int32_t successor) {
  const zep::PrecedenceLink link = *zep::link_at(d->context->links, link_from_a(d, successor), zep::RECORD_READ);
  return {link.lag_flags, zep::link_lag(d->context, link).lag};
}

// A link's lag lies in the lag array beside the link: the undo of a failed schedule gives an
// edited or deleted link its lag back, and an edit of one link's lag leaves the other links'.
TEST_F(ProjectDocumentTest, UndoneLinkEditsGiveTheLinksTheirLags) {
  enum class Edit { set_lag, remove };
  struct Case {
    const char* name;
    int32_t successor;  // the link from A edited
    Edit edit;
  } cases[] = {
      {"a lag changed", B, Edit::set_lag},
      {"a plain link given a lag", C, Edit::set_lag},
      {"a lagged link deleted", B, Edit::remove},
  };
  const std::pair<int32_t, double> lagged{zep::LAG_PRESENT | zep::LAG_SS, 2.0}, plain{0, 0.0};
  write_data("lagged", kLagged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ZqStep::run("data=lagged out=sched nodisplay",
                          {"activity act", "successor succ1 succ2 / lag=(lag1)", "duration dur"},
                          [&](ProjectDocument* d) {
                            ASSERT_EQ(lag_from_a(d, B), lagged);
                            ASSERT_EQ(lag_from_a(d, C), plain);
                            int32_t edited = link_from_a(d, c.successor);
                            if (c.edit == Edit::set_lag) {
                              ASSERT_EQ(document_ops(d)->set_lag(d, edited, zep::LAG_FF, 5.0, 0, nullptr), 0);
                              EXPECT_EQ(lag_from_a(d, c.successor),
                                        std::make_pair(zep::LAG_PRESENT | zep::LAG_FF, 5.0));
                              EXPECT_EQ(lag_from_a(d, c.successor == B ? C : B), c.successor == B ? plain : lagged);
                            } else {
                              ASSERT_EQ(document_ops(d)->delete_link(d, edited), 0);
                              EXPECT_EQ(link_from_a(d, c.successor), 0);
                            }
                            d->context->run_state = zep::RUN_RES_INFEASIBLE;  // as a failed pass leaves it
                            EXPECT_EQ(document_ops(d)->undo_last_edit(d), 0);
                            EXPECT_EQ(lag_from_a(d, B), lagged);
                            EXPECT_EQ(lag_from_a(d, C), plain);
                          }),
              zep::EXIT_OK);
  }
}

TEST_F(ProjectDocumentTest, SetLagKeepsAPlainLinkPlain) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              int32_t a_link = activity(d, A)->first_successor_link;
              document_ops(d)->set_lag(d, a_link, zep::LAG_FS, 0, 0, nullptr);
              EXPECT_EQ(zep::link_at(d->context->links, a_link, zep::RECORD_READ)->lag_flags, zep::LAG_FS);
              document_ops(d)->set_lag(d, a_link, zep::LAG_SS, 0, 0, nullptr);
              EXPECT_EQ(zep::link_at(d->context->links, a_link, zep::RECORD_READ)->lag_flags,
                        zep::LAG_SS | zep::LAG_PRESENT);
              EXPECT_EQ(d->last_edit, LAST_EDIT_CHANGE_LAG);
            }),
            zep::EXIT_OK);
}

}  // namespace
}  // namespace zq
