// Small projects through the host's real parser and data library: a PROC ZEP step's text, CSV
// data sets in a fresh WORK directory, and the driver's phases up to the network checks (1 to
// 10, 13 to 15). What the network became, the log messages, the completion status and the code
// are checked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "calendar/calendar_data.h"
#include "calendar/calendar_setup.h"
#include "calendar/holiday_reader.h"
#include "engine/network_checks.h"
#include "host/data/data_library_resolver.h"
#include "host/runtime/session.h"
#include "input/activity_record.h"
#include "input/network_input.h"
#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "qor/host_calls.h"
#include "tests/host/data/temp_directory.h"
#include "tests/input/network_run.h"
#include "tests/support/fake_host.h"
#include "zep/procedure_start.h"
#include "zep/statements_bind.h"
#include "zep/time_units.h"
#include "zep/work_storage.h"
#include "zep/zep_driver.h"

namespace zep::test {
namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh temporary WORK directory; a data= option such as "data=acts" names a CSV
// file that put_file wrote there.
class NetworkEndToEnd : public ::testing::Test {
 protected:
  // Installs the data-library resolver and points the session's WORK at the temporary directory,
  // so the step reads the files the test wrote.
  NetworkEndToEnd() {
    qor::data::install_data_library_resolver();
    qor::runtime::session().work_directory = work_.path().string();
  }

  // The temporary stream closes at the end of the statement, so the file is complete before run
  // reads it.
  void put_file(const std::string& name, const std::string& text) { std::ofstream(work_.path() / name) << text; }

  // Runs "PROC ZEP <options>" with these statements; gives the completion code.
  int32_t run(const std::string& proc_options, const Strings& statements) {
    // current_ lets the static entry hand its activities back to this fixture. activities_ is
    // cleared first, so a run that exits before entry's end leaves it empty. The completion status
    // is read from the _QXZEP_ macro once the step ends.
    qor::runtime::StepSource step = qor::test::step_source("ZEP", proc_options, statements);
    current_ = this;
    activities_.clear();
    int32_t code = host_.run(&entry, step);
    status_ = host_.macro("_QXZEP_");
    return code;
  }

  // Linear search by name; an unknown name throws, which fails the calling test.
  const ActivityView& activity(const std::string& name) const {
    for (const ActivityView& a : activities_) {
      if (a.name == name) return a;
    }
    throw std::out_of_range(name);
  }

  Strings names() const {
    Strings all;
    for (const ActivityView& a : activities_) all.push_back(a.name);
    return all;
  }

  static Strings successors(const ActivityView& a) {
    Strings names;
    for (const LinkView& l : a.successors) names.push_back(l.successor);
    return names;
  }

  qor::test::FakeHost host_;
  std::vector<ActivityView> activities_;
  std::string status_;

 private:
  static void check(ProjectContext* context, int32_t rc) {
    if (rc != EXIT_OK) zep_exit(context, rc);
  }

  // The driver's stages from the start to the final calendars, without the resources.
  static void entry() {
    procedure_start();
    auto* c = static_cast<ProjectContext*>(
        host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
    project_context_set_defaults(c);
    statements_bind(c, run_options_edit(*c));
    calendars_read(c);
    work_storage_create(c);
    network_read_input(c);
    // Names are collected right after the input is read, before it is finished and before the name
    // stores close, and are used afterwards to label the activities.
    Strings names = network_names(c);
    network_finish_input(c);
    network_close_name_stores(c);
    time_unit_finalise(c);
    current_->activities_ = network_activities(c, names);
    c->run_state = RUN_DONE;
    zep_exit(c, EXIT_OK);
  }

  // Static because entry is a static function given to the host; run sets it before each step.
  static inline NetworkEndToEnd* current_ = nullptr;
  qor::data::TempDirectory work_;
};

TEST_F(NetworkEndToEnd, CharacterIdsWithRepeatedRowsAndMissingDurations) {
  put_file("acts.csv",
           "ACT,S1,S2,DUR\n"
           "design,build,test,3\n"
           "build,ship,,\n"
           "design,review,,5\n"
           "test,ship,,2\n");
  ASSERT_EQ(run("data=acts", {"activity act", "successor s1 s2", "duration dur"}), EXIT_OK);
  EXPECT_EQ(status_, "STATUS=SUCCESSFUL ");
  EXPECT_EQ(names(), (Strings{"design", "build", "test", "ship", "review"}));
  // Links come newest first: the second "design" row's review comes before test and build from the
  // first row, and s2 (test) before s1 (build) within that row.
  EXPECT_EQ(successors(activity("design")), (Strings{"review", "test", "build"}));
  EXPECT_EQ(activity("design").duration, 3.0);
  // "build" has an empty DUR cell and is read with duration 0.
  EXPECT_EQ(activity("build").duration, 0.0);
  EXPECT_EQ(messages_of(host_, 224, 44), Strings{"3"});
  EXPECT_EQ(messages_of(host_, 224, 37), Strings{"2"});
  EXPECT_EQ(messages_of(host_, 573, 20), (Strings{"build", "ship", "review"}));
  EXPECT_EQ(messages_of(host_, 573, 3), Strings{"end activities"});
}

TEST_F(NetworkEndToEnd, NumericIdsAndLags) {
  put_file("acts.csv",
           "ID,NEXT,LAG,DUR\n"
           "10,20,ss_2,4\n"
           "20,30,FF_1,3\n"
           "30,,,1\n");
  ASSERT_EQ(run("data=acts", {"activity id", "successor next / lag=lag", "duration dur"}), EXIT_OK);
  EXPECT_EQ(names(), (Strings{"10", "20", "30"}));
  // Numeric ids are shown as text. The lower-case "ss" is accepted, and with no calendar data set
  // each link's lag calendar index is -1.
  EXPECT_EQ(activity("10").successors, (std::vector<LinkView>{{"20", LAG_PRESENT | LAG_SS, 2.0, -1}}));
  EXPECT_EQ(activity("20").successors, (std::vector<LinkView>{{"30", LAG_PRESENT | LAG_FF, 1.0, -1}}));
  EXPECT_NE(activity("10").flags & ACT_HAS_LAGS, 0u);
  EXPECT_TRUE(host_.has_message(224, 62));
}

TEST_F(NetworkEndToEnd, LagCalendarsOfACalendarDataSet) {
  put_file("acts.csv",
           "ACT,SUCC,LAG,DUR,_CAL_\n"
           "A,B,SS_1_NIGHT,2,NIGHT\n"
           "B,C,FF_1_NOSUCH,1,\n"
           "C,,,1,\n");
  put_file("cals.csv", "_CAL_,_SAT_\nNIGHT,WORKDAY\n");
  ASSERT_EQ(run("data=acts calendar=cals date='01mar2027'd interval=day",
                {"activity act", "successor succ / lag=lag", "duration dur"}),
            EXIT_OK);
  // NIGHT from the calendar data set takes index 1, and an activity with an empty _CAL_ stays on
  // index 0.
  EXPECT_EQ(activity("A").calendar_index, 1);
  EXPECT_EQ(activity("B").calendar_index, 0);
  EXPECT_EQ(activity("A").successors[0].lag_calendar_index, 1);
  EXPECT_EQ(activity("B").successors[0].lag_calendar_index, 0);  // unknown: DEFAULT
  // The message names observation 2 and the calendar text that was not found, and the lag falls
  // back to index 0.
  EXPECT_EQ(messages_of(host_, 187, 20), Strings{"2|NOSUCH"});
}

TEST_F(NetworkEndToEnd, CycleIsNamedAndEndsTheRun) {
  put_file("acts.csv",
           "ACT,SUCC,DUR\n"
           "A,B,1\n"
           "B,C,1\n"
           "C,A,1\n"
           "D,D,1\n");
  // Two cycles are present, A-B-C and D on itself, but only the one through A is reported.
  EXPECT_EQ(run("data=acts", {"activity act", "successor succ", "duration dur"}), EXIT_BAD_DATA);
  EXPECT_EQ(status_, "STATUS=ERROR_EXIT REASON=CYCLE ");
  EXPECT_TRUE(host_.has_message(573, 10));
  EXPECT_EQ(messages_of(host_, 573, 13), Strings{"A"});
  EXPECT_EQ(messages_of(host_, 573, 14), (Strings{"B|,", "C|,", "A|."}));
}

// Two separate pieces, A to B and C to D. D's only link is to itself, so the self-link is the
// reported cycle.
TEST_F(NetworkEndToEnd, SelfLinkAndDisconnectedPieces) {
  put_file("acts.csv",
           "ACT,SUCC,DUR\n"
           "A,B,1\n"
           "C,D,1\n"
           "D,D,1\n");
  EXPECT_EQ(run("data=acts", {"activity act", "successor succ", "duration dur"}), EXIT_BAD_DATA);
  EXPECT_EQ(messages_of(host_, 573, 2), Strings{"start activities"});  // D has a successor: itself
  EXPECT_EQ(messages_of(host_, 573, 13), Strings{"D"});
  EXPECT_EQ(messages_of(host_, 573, 14), Strings{"D|."});
}

TEST_F(NetworkEndToEnd, AlignmentDatesAreReadWithTheObservations) {
  put_file("all.csv", "ACT,SUCC,DUR,ADATE,ATYPE\nA,B,1,2027-03-01,SGE\nB,,1,2027-03-02,SGE\n");
  put_file("some.csv", "ACT,SUCC,DUR,ADATE,ATYPE\nA,B,1,2027-03-01,SGE\nB,,1,,\n");
  Strings statements{"activity act", "successor succ", "duration dur", "aligndate adate", "aligntype atype"};
  ASSERT_EQ(run("data=all date='01mar2027'd", statements), EXIT_OK);
  // With alignment values in every observation, message 224/40 is written once rather than once
  // per observation; when some observations lack them it is not written at all.
  EXPECT_EQ(messages_of(host_, 224, 40).size(), 1u);  // every observation is aligned
  host_.messages.clear();
  ASSERT_EQ(run("data=some date='01mar2027'd", statements), EXIT_OK);
  EXPECT_TRUE(messages_of(host_, 224, 40).empty());
}

// Each row is an arc named "tail-head". An arc's successors are the arcs leaving its head node, so
// 1-2 precedes 2-3 and 2-4.
TEST_F(NetworkEndToEnd, ActivityOnArc) {
  put_file("arcs.csv",
           "FROM,TO,DUR\n"
           "1,2,3\n"
           "2,3,1\n"
           "2,4,2\n"
           "3,4,1\n");
  ASSERT_EQ(run("data=arcs", {"tailnode from", "headnode to", "duration dur"}), EXIT_OK);
  EXPECT_EQ(names(), (Strings{"1-2", "2-3", "2-4", "3-4"}));
  EXPECT_EQ(successors(activity("1-2")), (Strings{"2-3", "2-4"}));
  EXPECT_EQ(successors(activity("2-3")), Strings{"3-4"});
}

}  // namespace
}  // namespace zep::test
