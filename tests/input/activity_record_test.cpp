// Tests of the activity record: its initialisation as a new element of the activity array and
// the rule for an activity described by a second observation.
#include "input/activity_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "calendar/calendar_context.h"
#include "input/network_reader.h"
#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "tests/base/step_pools.h"

namespace zep {
namespace {

class ActivityRecordTest : public test::StepPools {
 protected:
  // Fixture giving each test a fresh ProjectContext with defaults and an activity array budgeted
  // at eight records. The reader is wired to that array, and element 0 is reserved so that new
  // activities are numbered from 1.
  void SetUp() override {
    // The base SetUp runs first, so the step pools exist before any context is built on top of
    // them.
    StepPools::SetUp();
    context = std::make_unique<ProjectContext>();
    project_context_set_defaults(context.get());
    int64_t budget = 8 * ACTIVITY_RECORD_SIZE;
    ASSERT_EQ(windowed_array_create(&context->activities, &budget, ACTIVITY_RECORD_SIZE), EXIT_OK);
    reader().context = context.get();
    // windowed_array_create has just stored the array in context->activities, so this copy must
    // come after it; taken earlier, the reader would keep the old, empty pointer.
    reader().activities = context->activities;
    // The reserved element is not an activity, so after the first new_activity the test expects
    // activity_count to be 1, not 2.
    ASSERT_NE(windowed_array_append(context->activities, WA_READ | WA_MODIFY),
              nullptr);  // reserved
  }
  // Teardown runs in the reverse order of SetUp: the array goes before the base pools.
  void TearDown() override {
    windowed_array_destroy(&context->activities);
    StepPools::TearDown();
  }

  NetworkReader& reader() { return context->reader; }

  // Appends a record and initialises it as the reader's init_activity slot does.
  ActivityRecord* new_activity() {
    // When the append gives no element, initialisation is skipped and nullptr is returned, which
    // the tests catch with ASSERT_NE.
    auto* record = static_cast<ActivityRecord*>(windowed_array_append(context->activities, WA_READ | WA_MODIFY));
    if (record != nullptr) activity_record_init(&reader(), record);
    return record;
  }

  std::unique_ptr<ProjectContext> context;
};

// With no calendar list, a new record has missing durations, late finishes at DBL_MAX, early start
// 0, exactly the eligible and children-done flags, and no calendar (index -1). Each new record
// raises activity_count by one.
TEST_F(ActivityRecordTest, NewActivityWithoutCalendars) {
  ActivityRecord* activity = new_activity();
  ASSERT_NE(activity, nullptr);
  EXPECT_EQ(context->activity_count, 1);
  EXPECT_TRUE(is_missing(activity->duration_given));
  EXPECT_TRUE(is_missing(activity->duration));
  EXPECT_TRUE(is_missing(activity->effective_duration));
  EXPECT_EQ(activity->late_finish, DBL_MAX);
  EXPECT_EQ(activity->ind_late_finish, DBL_MAX);
  EXPECT_EQ(activity->early_start, 0.0);
  EXPECT_EQ(activity->flags, ACT_ELIGIBLE | ACT_CHILDREN_DONE);
  EXPECT_EQ(activity->calendar, nullptr);
  EXPECT_EQ(activity->calendar_index, -1);
  EXPECT_TRUE(is_missing(activity->calendar_id.number));
  EXPECT_EQ(activity->flags & ACT_SEEN_IN_INPUT, 0u);
  ASSERT_NE(new_activity(), nullptr);
  EXPECT_EQ(context->activity_count, 2);
}

// With a list whose head entry holds the default definition, a new activity points at that
// definition with index 0. The id type decides the id: with type 1 the numeric id stays missing,
// with type 2 the text id is filled with eight blanks.
TEST_F(ActivityRecordTest, NewActivityStartsOnDefault) {
  CalendarDefinition standard{};
  CalendarEntry default_calendar{};
  default_calendar.definition = &standard;
  context->calendar.calendar_list = &default_calendar;
  context->calendar.id_type = 1;
  ActivityRecord* activity = new_activity();
  EXPECT_EQ(activity->calendar, &standard);
  EXPECT_EQ(activity->calendar_index, 0);
  EXPECT_TRUE(is_missing(activity->calendar_id.number));
  context->calendar.id_type = 2;
  activity = new_activity();
  EXPECT_EQ(std::string(activity->calendar_id.text, 8), "        ");
}

// Each template is copied only while its feature is in use. The first record, made with every
// feature off, gets zeros even though every template holds other values. The second, made with all
// five switches set, gets the templates.
TEST_F(ActivityRecordTest, TemplatesAreCopiedForTheFeaturesInUse) {
  context->new_activity_blocks.new_align_block = {-DBL_MAX, DBL_MAX, MISSING_VALUE, 0, {' ', ' ', ' '}};
  context->new_activity_blocks.new_progress_block = {MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE,
                                                     MISSING_VALUE};
  context->obs_resource_values.new_ressched_block.requested = -1;
  context->obs_resource_values.new_split_block.splits_left = -1;
  context->new_baseline_block = {MISSING_VALUE, MISSING_VALUE};

  ActivityRecord* plain = new_activity();
  // 0 rather than the template's -DBL_MAX shows that the alignment block was left alone.
  EXPECT_EQ(plain->align_block.start_bound, 0.0);
  EXPECT_EQ(plain->progress_block.actual_start, 0.0);
  EXPECT_EQ(plain->ressched_block.requested, 0);
  EXPECT_EQ(plain->split_block.splits_left, 0);
  EXPECT_EQ(plain->baseline_block.baseline_start, 0.0);

  context->aligndate_var_count = 1;
  context->progress_mode = 1;
  context->resources_present = 1;
  context->splitting = 1;
  context->baseline_active = 1;
  ActivityRecord* full = new_activity();
  EXPECT_EQ(full->align_block.start_bound, -DBL_MAX);
  EXPECT_EQ(full->align_block.finish_bound, DBL_MAX);
  EXPECT_EQ(std::string(full->align_block.align_text, 3), "   ");
  EXPECT_TRUE(is_missing(full->progress_block.percent_complete));
  EXPECT_EQ(full->ressched_block.requested, -1);
  EXPECT_EQ(full->split_block.splits_left, -1);
  EXPECT_TRUE(is_missing(full->baseline_block.baseline_finish));
}

// In embedded mode the alignment, progress and baseline templates are copied even though the
// feature switches keep their defaults.
TEST_F(ActivityRecordTest, InteractiveModeAlwaysCopiesAlignmentProgressAndBaseline) {
  zep::run_options_edit(*context).embedded_mode = 1;
  context->new_activity_blocks.new_align_block.finish_bound = DBL_MAX;
  context->new_activity_blocks.new_progress_block.actual_start = MISSING_VALUE;
  context->new_baseline_block.baseline_start = MISSING_VALUE;
  ActivityRecord* activity = new_activity();
  EXPECT_EQ(activity->align_block.finish_bound, DBL_MAX);
  EXPECT_TRUE(is_missing(activity->progress_block.actual_start));
  EXPECT_TRUE(is_missing(activity->baseline_block.baseline_start));
}

// Two observations of one activity with durations 3 and 5: the first one wins.
TEST_F(ActivityRecordTest, RepeatedActivityKeepsTheFirstDuration) {
  // stored is the record's duration before the call and observed the new observation's
  // cur_duration. expected is cur_duration after the call; message says whether message 224/44 is
  // issued, and warning_seen gives the expected obs_warning_seen.
  struct Case {
    const char* name;
    double stored;
    double observed;
    bool suppress;
    double expected;
    bool message;
    bool warning_seen;
    double segment_no = MISSING_VALUE;  // SEGMT_NO of the observation
  };
  const Case cases[] = {
      {"durations differ", 3.0, 5.0, false, 3.0, true, true},
      {"durations differ, warnings suppressed", 3.0, 5.0, true, 3.0, false, true},
      {"durations agree", 3.0, 3.0, false, 3.0, false, false},
      {"nothing stored yet", MISSING_VALUE, 5.0, false, 5.0, false, false},
      {"observation without a duration", 3.0, MISSING_VALUE, false, MISSING_VALUE, false, false},
      // A saved schedule follows a split activity's row with one row per segment, each with
      // the segment's own duration: no conflict, and nothing to warn about.
      {"a segment row of a saved schedule", 10.0, 4.0, false, 10.0, false, false, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host's messages, the warning flag and the suppression option carry over between
    // iterations, so each case resets them before making its own record.
    host.messages.clear();
    context->read_layout.obs_warning_seen = 0;
    zep::run_options_edit(*context).suppressobswarn = c.suppress ? 1 : 0;
    ActivityRecord* activity = new_activity();
    activity->duration = c.stored;
    // The record just appended has the index activity_count, so the reader is pointed at it.
    reader().current_activity = context->activity_count;
    // Observation 7 is the one the warning names: it appears as the message's only argument, "7".
    reader().observation_number = 7;
    context->cur_duration = c.observed;
    // A segment-number variable of 0 means the layout has none. Any other value marks it as
    // present, which makes the observation a segment row.
    context->read_layout.segment_no_var = is_missing(c.segment_no) ? 0 : 9;
    context->read_layout.segment_no = c.segment_no;
    // For "durations differ": stored 3 and observed 5 set cur_duration back to 3, set
    // obs_warning_seen and issue 224/44. With suppression, the flag is still set but no message
    // appears.
    reader_repeated_activity(&reader());
    if (is_missing(c.expected)) {
      EXPECT_TRUE(is_missing(context->cur_duration));
    } else {
      EXPECT_EQ(context->cur_duration, c.expected);
    }
    EXPECT_EQ(context->read_layout.obs_warning_seen, c.warning_seen ? 1 : 0);
    // ASSERT rather than EXPECT, so messages[0] is never read when no message was recorded.
    ASSERT_EQ(host.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(host.messages[0].catalogue, 224);
      EXPECT_EQ(host.messages[0].number, 44);
      EXPECT_EQ(host.messages[0].args, std::vector<std::string>{"7"});
    }
  }
}

TEST_F(ActivityRecordTest, RepeatedActivityOutOfRangeStopsTheBuilder) {
  // Only the reserved element 0 exists, so index 5 is beyond the array.
  reader().current_activity = 5;  // no such element
  reader_repeated_activity(&reader());
  // The failure is reported through callback_status, not through a return value.
  EXPECT_EQ(reader().callback_status, EXIT_INTERNAL);
}

}  // namespace
}  // namespace zep
