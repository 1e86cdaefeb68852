// Tests of the saved schedule data set of the interactive procedure: SCHEDULE rows in the task
// table's display order, LOGIC rows per link with their lag texts, the row keys and the carried
// values, on a small project run as a PROC ZQ step.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "input/link_lags.h"
#include "interactive/core/task_list.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

// A -> B (SS lag of 2.5), A -> C (plain), B -> D (SF lag of 1), C -> D (FF without lag); early
// starts A 0, B 2.5, C 3, D 6.
constexpr const char* kProject =
    "ACT,SUCC,LAG,DUR,CLR\n"
    "A,B,SS_2.5,3,red\n"
    "A,C,,3,red\n"
    "B,D,SF_1,2,green\n"
    "C,D,FF,4,blue\n"
    "D,,,1,gold\n";
enum { A = 1, B, C, D };

constexpr int32_t kSortEarlyStartDescending = 7012;

using Row = std::map<std::string, std::string>;

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

class TaskListOutputTest : public test::ZqStep {
 protected:
  TaskListOutputTest() { write_data("acts", kProject); }

  // Runs the project, lets `arrange` sort or filter the task list, and saves it.
  void save(std::function<void(TaskList*)> arrange, const std::string& options = "data=acts out=sched nodisplay",
            const std::vector<std::string>& statements = {"activity act", "successor succ / lag=lag", "duration dur",
                                                          "id clr"}) {
    int32_t code = run(options, statements, [&](ProjectDocument* d) {
      TaskList* tasks = nullptr;
      auto* prototype = prototype_of<TaskList>(d->class_record->registry, RegistryWord::task_list);
      ASSERT_EQ(clone_object(prototype, &tasks), 0);
      TaskListClass* ops = class_of<TaskListClass>(tasks);
      ASSERT_EQ(ops->init(tasks, d), 0);
      tasks->document = d;
      arrange(tasks);
      ASSERT_EQ(document_ops(d)->write_output(d), 0);
      ASSERT_EQ(ops->write_project_data(tasks), 0);
    });
    ASSERT_EQ(code, zep::EXIT_OK);
    read_output();
  }

  std::vector<std::string> rows_of(const std::string& type, const std::string& column) const {
    std::vector<std::string> values;
    for (const Row& r : rows_)
      if (r.at("OBS_TYPE") == type) values.push_back(r.at(column));
    return values;
  }

  std::string metadata() const {
    std::ifstream in(qor::runtime::session().work_directory + "/sched.csv-metadata.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::string> header_;
  std::vector<Row> rows_;

 private:
  void read_output() {
    std::ifstream in(qor::runtime::session().work_directory + "/sched.csv");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    header_ = split(line);
    while (std::getline(in, line)) {
      std::vector<std::string> fields = split(line);
      ASSERT_EQ(fields.size(), header_.size()) << line;
      Row row;
      for (size_t i = 0; i < fields.size(); ++i) row[header_[i]] = fields[i];
      rows_.push_back(row);
    }
  }
};

TEST_F(TaskListOutputTest, DefinesTheRowKindAndKeysFirst) {
  save([](TaskList*) {});
  ASSERT_GE(header_.size(), 4u);
  EXPECT_EQ(header_[0], "OBS_TYPE");
  EXPECT_EQ(header_[1], "ACTID");
  EXPECT_EQ(header_[2], "SUCCID");
  for (const char* name : {"ACT", "SUCC", "LAG", "ALGNDATE", "ALGNTYPE", "CLR"})
    EXPECT_NE(std::find(header_.begin(), header_.end(), name), header_.end()) << name;
  std::string labels = metadata();
  for (const char* label :
       {"Observation Type", "Activity Variable", "Successor Variable", "Target Date", "Target Type"})
    EXPECT_NE(labels.find(label), std::string::npos) << label;
}

TEST_F(TaskListOutputTest, WritesTasksInInputOrderThenOneLogicRowPerLink) {
  save([](TaskList*) {});
  ASSERT_EQ(rows_.size(), 8u);
  EXPECT_EQ(rows_of("SCHEDULE", "ACT"), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(rows_of("SCHEDULE", "ACTID"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(rows_of("SCHEDULE", "SUCCID"), (std::vector<std::string>(4, "")));
  EXPECT_EQ(rows_of("SCHEDULE", "CLR"), (std::vector<std::string>{"red", "green", "blue", "gold"}));
  EXPECT_EQ(rows_of("SCHEDULE", "E_START"), (std::vector<std::string>{"0", "2.5", "3", "6"}));
}

TEST_F(TaskListOutputTest, LogicRowsNameBothEndsAndTheLag) {
  save([](TaskList*) {});
  struct Link {
    const char* actid;
    const char* succid;
    const char* act;
    const char* succ;
    const char* lag;
    const char* dur;
  };
  const Link expected[] = {{"1", "2", "A", "B", "SS_2.50", "3"},
                           {"1", "3", "A", "C", "", "3"},
                           {"2", "4", "B", "D", "SF_1", "2"},
                           {"3", "4", "C", "D", "FF", "4"}};
  std::vector<Row> logic;
  for (const Row& r : rows_)
    if (r.at("OBS_TYPE") == "LOGIC") logic.push_back(r);
  ASSERT_EQ(logic.size(), std::size(expected));
  for (size_t i = 0; i < logic.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(logic[i].at("ACTID"), expected[i].actid);
    EXPECT_EQ(logic[i].at("SUCCID"), expected[i].succid);
    EXPECT_EQ(logic[i].at("ACT"), expected[i].act);
    EXPECT_EQ(logic[i].at("SUCC"), expected[i].succ);
    EXPECT_EQ(logic[i].at("LAG"), expected[i].lag);
    EXPECT_EQ(logic[i].at("DUR"), expected[i].dur);
    // A link carries no task values.
    EXPECT_EQ(logic[i].at("CLR"), "");
    EXPECT_EQ(logic[i].at("E_START"), "");
    EXPECT_EQ(logic[i].at("T_FLOAT"), "");
  }
}

TEST_F(TaskListOutputTest, RowsFollowTheDisplayOrderAfterASort) {
  save([](TaskList* tasks) {
    TaskListClass* ops = class_of<TaskListClass>(tasks);
    ASSERT_EQ(ops->sort(tasks, kSortEarlyStartDescending), 0);
    ASSERT_EQ(ops->renumber(tasks), 0);
  });
  EXPECT_EQ(rows_of("SCHEDULE", "ACT"), (std::vector<std::string>{"D", "C", "B", "A"}));
  EXPECT_EQ(rows_of("SCHEDULE", "ACTID"), (std::vector<std::string>{"1", "2", "3", "4"}));
  // Links keep their order but name the tasks by their new numbers.
  EXPECT_EQ(rows_of("LOGIC", "ACTID"), (std::vector<std::string>{"4", "4", "3", "2"}));
  EXPECT_EQ(rows_of("LOGIC", "SUCCID"), (std::vector<std::string>{"3", "2", "1", "1"}));
}

TEST_F(TaskListOutputTest, HiddenRowsAreStillSaved) {
  save([](TaskList* tasks) {
    TaskListClass* ops = class_of<TaskListClass>(tasks);
    ASSERT_EQ(ops->sort(tasks, kSortEarlyStartDescending), 0);
    ASSERT_EQ(ops->renumber(tasks), 0);
    ASSERT_EQ(ops->set_row_shown(tasks, B, 0), 0);
    ASSERT_EQ(ops->set_row_shown(tasks, D, 0), 0);
  });
  EXPECT_EQ(rows_of("SCHEDULE", "ACT"), (std::vector<std::string>{"D", "C", "B", "A"}));
}

TEST_F(TaskListOutputTest, CalendarsOfLagsAndTasksAreNamed) {
  write_data("cals", "_CAL_,_SUN_,_SAT_\nNIGHT,workday,workday\n");
  write_data("acts", "ACT,SUCC,LAG,DUR,_CAL_\nA,B,SS_2.5_NIGHT,3,NIGHT\nB,C,FS_2,1,\nC,,,1,NIGHT\n");
  save([](TaskList*) {}, "data=acts out=sched calendar=cals date='01MAR2027'd interval=weekday nodisplay",
       {"activity act", "successor succ / lag=lag", "duration dur"});
  // A lag without a calendar of its own lies on the default lag calendar, which is named too.
  EXPECT_EQ(rows_of("LOGIC", "LAG"), (std::vector<std::string>{"SS_2.50_NIGHT", "FS_2_DEFAULT"}));
  // Each task keeps its calendar (DEFAULT without an id stays without one); a link has none.
  EXPECT_EQ(rows_of("SCHEDULE", "_CAL_"), (std::vector<std::string>{"NIGHT", "", "NIGHT"}));
  EXPECT_EQ(rows_of("LOGIC", "_CAL_"), (std::vector<std::string>{"", ""}));
}

// A link as a read-back compares it: its flags, its lag in interval units and its calendar.
struct SavedLink {
  int32_t flags;
  double lag;
  int32_t calendar_index;
};

std::vector<SavedLink> links_of(ProjectDocument* d) {
  std::vector<SavedLink> links;
  for (int32_t l = 1; l <= d->link_count; ++l) {
    const zep::PrecedenceLink* link = zep::link_at(d->context->links, l, zep::RECORD_READ);
    bool lagged = (link->lag_flags & zep::LAG_PRESENT) != 0;
    const zep::LagSpec lag = zep::link_lag(d->context, *link);
    links.push_back({link->lag_flags, lagged ? lag.lag : 0.0, lagged ? lag.calendar_index : -1});
  }
  return links;
}

// Lag texts longer than 16 characters, read or edited, are saved whole, and a fraction keeps
// the decimals it needs; reading the saved project back gives every link its lag again.
TEST_F(TaskListOutputTest, LongLagTextsAreSavedWholeAndReadBack) {
  write_data("cals", "_CAL_,_SUN_,_SAT_\nOVERTIME,workday,workday\n");
  write_data("acts",
             "ACT,SUCC,LAG,DUR\n"
             "A,B,SS_12.5_OVERTIME,3\n"
             "A,C,ff_-12.75_overtime,3\n"
             "A,D,SF_0.3333333,3\n"
             "A,E,SS_2,3\n"
             "B,,,1\nC,,,1\nD,,,1\nE,,,1\n");
  const std::string options = "out=sched calendar=cals date='01MAR2027'd interval=weekday nodisplay";
  std::vector<SavedLink> before;
  save(
      [&](TaskList* tasks) {
        ProjectDocument* d = tasks->document;
        // An edit whose text is longer than any LAG value of DATA=: the fourth link becomes an
        // SS lag of 123456.125 units on the calendar of the first.
        const zep::PrecedenceLink* first = zep::link_at(d->context->links, 1, zep::RECORD_READ);
        const zep::LagSpec first_lag = zep::link_lag(d->context, *first);
        zep::CalendarDefinition* overtime = first_lag.calendar;
        int32_t index = first_lag.calendar_index;
        ASSERT_EQ(document_set_lag(d, 4, zep::LAG_SS, 123456.125, index, overtime), 0);
        before = links_of(d);
      },
      "data=acts " + options, {"activity act", "successor succ / lag=lag", "duration dur"});
  EXPECT_EQ(rows_of("LOGIC", "LAG"), (std::vector<std::string>{"SS_12.50_OVERTIME", "FF_-12.75_OVERTIME",
                                                               "SF_0.3333333_DEFAULT", "SS_123456.125_OVERTIME"}));
  EXPECT_NE(metadata().find("\"qor:length\": 22"), std::string::npos) << metadata();

  std::vector<SavedLink> after;
  int32_t code = run("data=sched " + options, {"activity actid", "successor succid / lag=lag", "duration dur"},
                     [&](ProjectDocument* d) { after = links_of(d); });
  ASSERT_EQ(code, zep::EXIT_OK);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].flags, before[i].flags);
    EXPECT_DOUBLE_EQ(after[i].lag, before[i].lag);
    EXPECT_EQ(after[i].calendar_index, before[i].calendar_index);
  }
}

// With a project tree the summary is row 0 and each task names its parent's row.
TEST_F(TaskListOutputTest, TreeRowsNameTheirParents) {
  write_data("acts", "ACT,PARENT,DUR,SUCC\nphase,,,\nspec,phase,3,code\ncode,phase,5,\n");
  save([](TaskList*) {}, "data=acts out=sched nodisplay",
       {"activity act", "successor succ", "duration dur", "project parent"});
  std::map<std::string, std::string> actid_of;
  for (const Row& r : rows_)
    if (r.at("OBS_TYPE") == "SCHEDULE") actid_of[r.at("ACT")] = r.at("ACTID");
  for (const Row& r : rows_) {
    if (r.at("OBS_TYPE") != "SCHEDULE") continue;
    SCOPED_TRACE(r.at("ACT"));
    if (r.at("ACTID") == "0") {
      EXPECT_EQ(r.at("PNTID"), "");
    } else {
      EXPECT_EQ(r.at("PNTID"), actid_of.at(r.at("PARENT")));
    }
  }
  EXPECT_EQ(actid_of.at("phase"), "0");
  EXPECT_EQ(rows_of("LOGIC", "ACTID"), (std::vector<std::string>{actid_of.at("spec")}));
  EXPECT_EQ(rows_of("LOGIC", "PNTID"), (std::vector<std::string>{""}));
}

TEST_F(TaskListOutputTest, ARemovedLinkWritesNoLogicRow) {
  save([](TaskList* tasks) { ASSERT_EQ(class_of<TaskListClass>(tasks)->remove_link(tasks, 2), 0); });
  EXPECT_EQ(rows_of("LOGIC", "SUCC"), (std::vector<std::string>{"B", "D", "D"}));
}

// The painter is away on days 4 and 5, so painting (ten days, SPLITFLAG) is split and its link
// to the inspection leaves its last segment; the saved project still names the task: one
// SCHEDULE row for it and one per segment, all with its number, and the LOGIC row from it.
TEST_F(TaskListOutputTest, ASplitTasksLinkIsSavedFromTheTask) {
  write_data("crews", "per,crew\n2027-03-01,1\n2027-03-05,0\n2027-03-07,1\n");
  write_data("acts", "act,succ,dur,crew\npaint,inspect,10,1\ninspect,,1,1\n");
  save([](TaskList*) {}, "data=acts out=sched resourcein=crews date='01MAR2027'd interval=day nodisplay",
       {"activity act", "duration dur", "successor succ", "resource crew / period=per splitflag"});
  EXPECT_EQ(rows_of("SCHEDULE", "ACTID"), (std::vector<std::string>{"1", "1", "1", "2"}));
  EXPECT_EQ(rows_of("SCHEDULE", "SEGMT_NO"), (std::vector<std::string>{"", "1", "2", ""}));
  EXPECT_EQ(rows_of("LOGIC", "ACTID"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows_of("LOGIC", "SUCCID"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(rows_of("LOGIC", "act"), (std::vector<std::string>{"paint"}));
  EXPECT_EQ(rows_of("LOGIC", "dur"), (std::vector<std::string>{"10"}));
}

// Read back, the saved split task's segment rows (SEGMT_NO 1 and 2, durations 4 and 6) belong
// to the task whose row comes first: it keeps its ten days, and no row is taken for a second
// duration of it.
TEST_F(TaskListOutputTest, ASavedSplitTaskReadsBackWithoutDurationWarnings) {
  write_data("crews", "per,crew\n2027-03-01,1\n2027-03-05,0\n2027-03-07,1\n");
  write_data("acts", "act,succ,dur,crew\npaint,inspect,10,1\ninspect,,1,1\n");
  const std::string options = "resourcein=crews date='01MAR2027'd interval=day nodisplay";
  save([](TaskList*) {}, "data=acts out=sched " + options,
       {"activity act", "duration dur", "successor succ", "resource crew / period=per splitflag"});
  ASSERT_EQ(rows_of("SCHEDULE", "SEGMT_NO"), (std::vector<std::string>{"", "1", "2", ""}));
  host_.messages.clear();
  std::vector<double> durations;
  int32_t code =
      run("data=sched " + options,
          {"activity actid", "duration dur", "successor succid / lag=lag", "resource crew / period=per splitflag"},
          [&](ProjectDocument* d) {
            for (int32_t i = 1; i <= d->activity_count; ++i) durations.push_back(test::activity(d, i)->duration_given);
          });
  ASSERT_EQ(code, zep::EXIT_OK);
  EXPECT_EQ(durations, (std::vector<double>{10, 1}));
  for (const auto& m : host_.messages) EXPECT_FALSE(m.catalogue == 224 && m.number == 44) << m.args[0];
}

// Crews are driven by work (RESRCDUR 1), the inspector is not: design's 2 crews do its 4 days of
// work in 2 days, which gives one WORK row (crew 2, WORK 4, every other requirement missing);
// survey has no work and gives none. Without WORK variables no WORK row is written.
TEST_F(TaskListOutputTest, WorkRowsNameEachWorkDrivenRequirement) {
  write_data("crews", "obs,per,crew,inspector\nresrcdur,,1,0\nreslevel,2027-03-01,2,1\n");
  write_data("acts", "act,succ,dur,crew,inspector,work\ndesign,build,4,2,1,4\nsurvey,build,2,1,,\nbuild,,3,2,1,\n");
  const std::vector<std::string> statements = {"activity act", "duration dur", "successor succ",
                                               "resource crew inspector / period=per obstype=obs work=work"};
  save([](TaskList*) {}, "data=acts out=sched resourcein=crews date='01MAR2027'd interval=day nodisplay", statements);
  EXPECT_EQ(rows_of("WORK", "ACTID"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows_of("WORK", "act"), (std::vector<std::string>{"design"}));
  EXPECT_EQ(rows_of("WORK", "crew"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(rows_of("WORK", "inspector"), (std::vector<std::string>{""}));
  EXPECT_EQ(rows_of("WORK", "work"), (std::vector<std::string>{"4"}));
  EXPECT_EQ(rows_of("WORK", "SUCCID"), (std::vector<std::string>{""}));
  EXPECT_EQ(rows_of("WORK", "dur"), (std::vector<std::string>{""}));
  EXPECT_EQ(rows_of("SCHEDULE", "crew"), (std::vector<std::string>{"2", "2", "1"}));

  rows_.clear();
  write_data("acts", "act,succ,dur,crew,inspector\ndesign,build,4,2,1\nsurvey,build,2,1,\nbuild,,3,2,1\n");
  save([](TaskList*) {}, "data=acts out=sched resourcein=crews date='01MAR2027'd interval=day nodisplay",
       {"activity act", "duration dur", "successor succ", "resource crew inspector / period=per obstype=obs"});
  EXPECT_TRUE(rows_of("WORK", "ACTID").empty());
  EXPECT_EQ(rows_of("SCHEDULE", "ACTID").size(), 3u);
}

// Durations and lags are saved as the data give them, whatever INTPER= (and the unit length of
// weeks when durations come out fractional) multiplies them by: read back with the same
// options, every task has its durations and every link its lag again.
struct SavedUnitsCase {
  const char* name;
  const char* options;
};

class SavedUnitsTest : public TaskListOutputTest, public ::testing::WithParamInterface<SavedUnitsCase> {};

struct SavedTask {
  double duration_given;
  double duration;
  double early_start;
};

std::vector<SavedTask> tasks_of(ProjectDocument* d) {
  std::vector<SavedTask> tasks;
  for (int32_t i = 1; i <= d->activity_count; ++i) {
    const zep::ActivityRecord* a = test::activity(d, i);
    tasks.push_back({a->duration_given, a->duration, a->early_start});
  }
  return tasks;
}

TEST_P(SavedUnitsTest, SavedDurationsAndLagsReadBackUnchanged) {
  write_data("acts", "ACT,SUCC,LAG,DUR\nA,B,SS_2.5,3\nA,C,,3\nB,D,SF_1,1.5\nC,D,FF_0.75,4\nD,,,1\n");
  const std::string options = GetParam().options;
  std::vector<SavedTask> tasks_before;
  std::vector<SavedLink> links_before;
  save(
      [&](TaskList* tasks) {
        tasks_before = tasks_of(tasks->document);
        links_before = links_of(tasks->document);
      },
      "data=acts out=sched nodisplay " + options, {"activity act", "successor succ / lag=lag", "duration dur"});
  EXPECT_EQ(rows_of("SCHEDULE", "DUR"), (std::vector<std::string>{"3", "1.5", "4", "1"}));
  EXPECT_EQ(rows_of("LOGIC", "DUR"), (std::vector<std::string>{"3", "3", "1.5", "4"}));
  // The type and length of each lag; with dates the default lag calendar is named after them.
  std::vector<std::string> lags = rows_of("LOGIC", "LAG");
  for (std::string& lag : lags) lag = lag.substr(0, lag.find('_', 3));
  EXPECT_EQ(lags, (std::vector<std::string>{"SS_2.50", "", "SF_1", "FF_0.75"}));

  std::vector<SavedTask> tasks_after;
  std::vector<SavedLink> links_after;
  const std::vector<std::string> by_number = {"activity actid", "successor succid / lag=lag", "duration dur"};
  int32_t code = run("data=sched nodisplay " + options, by_number, [&](ProjectDocument* d) {
    tasks_after = tasks_of(d);
    links_after = links_of(d);
  });
  ASSERT_EQ(code, zep::EXIT_OK);
  ASSERT_EQ(tasks_after.size(), tasks_before.size());
  for (size_t i = 0; i < tasks_after.size(); ++i) {
    SCOPED_TRACE("task " + std::to_string(i + 1));
    EXPECT_NEAR(tasks_after[i].duration_given, tasks_before[i].duration_given, zep::TIME_TOLERANCE);
    EXPECT_NEAR(tasks_after[i].duration, tasks_before[i].duration, zep::TIME_TOLERANCE);
    EXPECT_NEAR(tasks_after[i].early_start, tasks_before[i].early_start, zep::TIME_TOLERANCE);
  }
  ASSERT_EQ(links_after.size(), links_before.size());
  for (size_t i = 0; i < links_after.size(); ++i) {
    SCOPED_TRACE("link " + std::to_string(i + 1));
    EXPECT_EQ(links_after[i].flags, links_before[i].flags);
    EXPECT_NEAR(links_after[i].lag, links_before[i].lag, zep::TIME_TOLERANCE);
    EXPECT_EQ(links_after[i].calendar_index, links_before[i].calendar_index);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, SavedUnitsTest,
    ::testing::Values(SavedUnitsCase{"TwoPeriodsPerUnit", "intper=2"},
                      SavedUnitsCase{"HalfAPeriodPerUnit", "intper=0.5"},
                      SavedUnitsCase{"ThreeWeekdaysPerUnit", "date='01MAR2027'd interval=weekday intper=3"},
                      SavedUnitsCase{"FractionalWeeks", "date='01MAR2027'd interval=week intper=0.5"}),
    [](const ::testing::TestParamInfo<SavedUnitsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zq
