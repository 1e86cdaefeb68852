// Tests the batch output loop: one row per DATA= observation with that observation's own
// values, COLLAPSE, the rows ADDALLACT adds, and that OUT= is never cut short: a read error or a
// second reading with fewer observations fails the run instead.
#include "output/schedule_write_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/paged_record_store.h"
#include "host/runtime/services.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "output/schedule_define_out.h"
#include "tests/output/output_step.h"

namespace zep::test {
namespace {

class ScheduleWriteOut : public OutputStep {
 protected:
  // Three observations: activity A twice, activity B once; B names C as its successor.
  ScheduleWriteOut() {
    put_data({"ACT:$8", "SUCC:$8", "DUR", "NOTE:$12"}, {"A,,2,first", "B,C,1,second", "A,,2,third"});
  }

  // Activities A (1), B (2) and C (3, named only as a successor), their names in the store.
  static void network(ProjectContext* c) {
    c->activity_var_count = 1;
    c->activity_vars = variables(c, {"ACT"});
    c->successor_var_count = 1;
    c->successor_vars = variables(c, {"SUCC"});
    c->duration_var_count = 1;
    c->duration_vars = variables(c, {"DUR"});
    c->id_var_count = 1;
    c->id_vars = variables(c, {"NOTE"});
    add_activities(c, 3, [](int32_t i, ActivityRecord& r) {
      r.duration_given = r.duration = r.effective_duration = 4 - i;
      r.early_start = r.ind_early_start = r.late_start = r.ind_late_start = 10 * i;
      r.early_finish = r.ind_early_finish = r.late_finish = r.ind_late_finish = 10 * i + 4 - i;
    });
    set_activity_index(c, {1, 2, 1});
    name_activities(c, {"A", "B", "C"});
  }

  static void name_activities(ProjectContext* c, const std::vector<const char*>& names) {
    ReadLayout& layout = c->read_layout;
    layout.activity_id_type = QOR_VAR_CHARACTER;
    layout.activity_key_length = 8;
    uint8_t* page = nullptr;
    MemoryPool* pool = nullptr;
    ASSERT_EQ(paged_store_init(&c->activity_names, &page, &pool, 16, 40, 8, NAME_KEY_OFFSET), 0);
    for (const char* name : names) {
      uint8_t record[40];
      std::memset(record, ' ', sizeof record);
      std::memcpy(record + NAME_KEY_OFFSET, name, std::strlen(name));
      uint8_t* stored = nullptr;
      ASSERT_EQ(paged_store_insert_or_find(&c->activity_names, record, &stored), 1);
      name_record_set_number(stored, ++c->reader.names_added);
    }
  }

  int32_t write_all(const std::function<void(ProjectContext*)>& configure) {
    return run([&](ProjectContext* c) {
      network(c);
      configure(c);
      schedule_define_out(c);
      schedule_write_out(c);
    });
  }
};

TEST_F(ScheduleWriteOut, EachObservationGetsTheRowOfItsActivity) {
  ASSERT_EQ(write_all([](ProjectContext*) {}), 0);
  ReadDataSet out = read_out();
  ASSERT_EQ(out.texts.size(), 3u);
  const char* acts[] = {"A", "B", "A"};
  const char* notes[] = {"first", "second", "third"};
  const double starts[] = {10, 20, 10};
  for (size_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(out.text(row, "ACT"), acts[row]);
    EXPECT_EQ(out.text(row, "NOTE"), notes[row]);
    EXPECT_EQ(out.number(row, "E_START"), starts[row]);
  }
  EXPECT_EQ(out.text(1, "SUCC"), "C");
}

TEST_F(ScheduleWriteOut, CollapseKeepsTheFirstRowOfAnActivity) {
  ASSERT_EQ(write_all([](ProjectContext* c) { zep::run_options_edit(*c).collapse = 1; }), 0);
  ReadDataSet out = read_out();
  ASSERT_EQ(out.texts.size(), 2u);
  EXPECT_EQ(out.text(0, "NOTE"), "first");
  EXPECT_EQ(out.text(1, "NOTE"), "second");
}

TEST_F(ScheduleWriteOut, AddallactAddsActivitiesNamedOnlyAsSuccessors) {
  ASSERT_EQ(write_all([](ProjectContext* c) { c->addallact = 1; }), 0);
  ReadDataSet out = read_out();
  ASSERT_EQ(out.texts.size(), 4u);
  EXPECT_EQ(out.text(3, "ACT"), "C");
  EXPECT_EQ(out.text(3, "NOTE"), "");
  EXPECT_EQ(out.text(3, "SUCC"), "");
  EXPECT_EQ(out.number(3, "DUR"), 1);
  EXPECT_EQ(out.number(3, "E_START"), 30);
  EXPECT_EQ(out.text(2, "ACT"), "A");  // observed rows keep their ids
}

// A read error during the second reading used to end the loop like the end of the data, so OUT=
// lost its last rows while the run reported success.
TEST_F(ScheduleWriteOut, ReadErrorOnRereadingEndsWith1020AndKeepsNoOutput) {
  int reads = 0;
  host.hooks.host_ds_read = [&reads](QorDataSet* ds) {
    return ++reads == 2 ? QOR_DS_READ_ERROR : qor::svc::host_ds_read(ds);
  };
  EXPECT_EQ(write_all([](ProjectContext*) {}), 1020);
  host.hooks.host_ds_read = nullptr;
  EXPECT_FALSE(read_out().exists);
}

TEST_F(ScheduleWriteOut, RereadingFewerObservationsEndsWith1020) {
  int reads = 0;
  host.hooks.host_ds_read = [&reads](QorDataSet* ds) {
    return ++reads == 2 ? QOR_DS_END_OF_DATA : qor::svc::host_ds_read(ds);
  };
  EXPECT_EQ(write_all([](ProjectContext*) {}), 1020);
  ASSERT_TRUE(host.has_message(224, 320));
  EXPECT_EQ(host.messages.back().args, (std::vector<std::string>{"1", "3"}));
  host.hooks.host_ds_read = nullptr;
  EXPECT_FALSE(read_out().exists);
}

// A failed rewind of DATA= is a failure of the file, as a failed read is, not an internal fault.
TEST_F(ScheduleWriteOut, RewindFailureEndsWith1020) {
  host.hooks.host_ds_rewind = [](QorDataSet*) { return -1; };
  EXPECT_EQ(write_all([](ProjectContext*) {}), 1020);
  EXPECT_NE(std::find(host.log_lines.begin(), host.log_lines.end(), "Problem with rewinding data set"),
            host.log_lines.end());
}

TEST_F(ScheduleWriteOut, AppendFailureEndsWith1020) {
  host.hooks.host_ds_append = [](QorDataSet*) { return -1; };
  EXPECT_EQ(write_all([](ProjectContext*) {}), 1020);
}

// The loop starts the loads of rows ahead of the writer (records, links, successors); the rows
// must still be those of their activities, in observation order, wherever the activities lie and
// whether their links carry lags or not.
TEST_F(ScheduleWriteOut, RowsOfAShuffledNetworkWithLagsFollowTheirActivities) {
  constexpr int32_t kActivities = 12;
  const std::vector<int32_t> activity_of_row = {7, 2, 11, 5, 12, 1, 9, 3, 10, 6, 4, 8};
  std::vector<std::string> rows;
  for (int32_t a : activity_of_row) rows.push_back(std::to_string(a) + ",1");
  put_data({"ACT", "DUR"}, rows);
  ASSERT_EQ(run([&](ProjectContext* c) {
              c->duration_var_count = 1;
              c->duration_vars = variables(c, {"DUR"});
              // Activity i: one day from day 2i, successors i + 1 (plain) and i + 2 (three days of
              // finish-to-start lag), so its free float is 1 by the plain link and 0 by the
              // lagged one.
              add_activities(c, kActivities, [](int32_t i, ActivityRecord& r) {
                r.duration_given = r.duration = r.effective_duration = 1;
                r.early_start = r.ind_early_start = r.late_start = r.ind_late_start = 2.0 * i;
                r.early_finish = r.ind_early_finish = 2.0 * i + 1;
                r.late_finish = r.ind_late_finish = 100;
              });
              for (int32_t i = 1; i <= kActivities; ++i) {
                if (i + 2 <= kActivities) add_link(c, i, i + 2, LAG_PRESENT | LAG_FS, 3);
                if (i + 1 <= kActivities) add_link(c, i, i + 1);
              }
              set_activity_index(c, activity_of_row);
              schedule_define_out(c);
              schedule_write_out(c);
            }),
            0);
  ReadDataSet out = read_out();
  ASSERT_EQ(out.numbers.size(), activity_of_row.size());
  for (size_t row = 0; row < activity_of_row.size(); ++row) {
    int32_t a = activity_of_row[row];
    SCOPED_TRACE(::testing::Message() << "row " << row << ", activity " << a);
    EXPECT_EQ(out.number(row, "E_START"), 2.0 * a);
    double free_float = a < kActivities - 1 ? 0 : a == kActivities - 1 ? 1 : 100 - (2.0 * a + 1);
    EXPECT_EQ(out.number(row, "F_FLOAT"), free_float);
  }
}

// An activity described by many observations (one successor per row) used to walk all of its
// successor links again for each of its rows. The bound is worked out on an activity's first row:
// once every activity has had a row, the links are taken away and the later rows still give the
// same floats.
TEST_F(ScheduleWriteOut, FreeFloatIsWorkedOutOncePerActivity) {
  constexpr int32_t kSuccessors = 3;  // activities 3..5 follow both 1 and 2
  const std::vector<int32_t> activity_of_row = {1, 2, 1, 2, 1, 2};
  std::vector<std::string> rows;
  for (int32_t a : activity_of_row) rows.push_back(std::to_string(a) + ",1");
  put_data({"ACT", "DUR"}, rows);
  ProjectContext* context = nullptr;
  int reads = 0;
  host.hooks.host_ds_read = [&](QorDataSet* ds) {
    if (++reads == 3) context->links = nullptr;
    return qor::svc::host_ds_read(ds);
  };
  ASSERT_EQ(run([&](ProjectContext* c) {
              context = c;
              c->duration_var_count = 1;
              c->duration_vars = variables(c, {"DUR"});
              // Activity 1 ends on day 2 and 2 on day 4; the successors start on days 10, 11, 12.
              add_activities(c, 2 + kSuccessors, [](int32_t i, ActivityRecord& r) {
                r.duration_given = r.duration = r.effective_duration = 1;
                r.early_start = r.ind_early_start = r.late_start = r.ind_late_start = i <= 2 ? 2.0 * i - 1 : 7.0 + i;
                r.early_finish = r.ind_early_finish = r.early_start + 1;
                r.late_finish = r.ind_late_finish = 100;
              });
              for (int32_t s = 3; s <= 2 + kSuccessors; ++s) {
                add_link(c, 1, s);
                add_link(c, 2, s);
              }
              set_activity_index(c, activity_of_row);
              schedule_define_out(c);
              schedule_write_out(c);
            }),
            0);
  host.hooks.host_ds_read = nullptr;
  ReadDataSet out = read_out();
  ASSERT_EQ(out.numbers.size(), activity_of_row.size());
  for (size_t row = 0; row < activity_of_row.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(out.number(row, "F_FLOAT"), activity_of_row[row] == 1 ? 8 : 6);
  }
}

}  // namespace
}  // namespace zep::test
